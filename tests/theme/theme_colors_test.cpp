/*
 * Checks the theme's colour and layout arithmetic on plain values, without creating a window. The
 * table tests start from the classic palette and a given ScreenInfo, so their expectations don't
 * depend on the desktop they run on. They look at the tables both directly and through the paint
 * managers, which must be initialised with a palette before they are asked for colours. The other
 * tests call one function each with fixed inputs, often in rows whose label is printed on failure.
 */
#include "theme/theme_colors.h"

#include <gtest/gtest.h>

#include "theme/ext_paint_manager_kestovan_new.h"

namespace theme {
namespace {

using app::Rgb;

// GetThemeColor is a layer over GetColor: the two caption text ids answer with the tint, while the
// other ids tested give the table's own value. Both managers go through the same checks, so the
// blue one must not change this rule.
TEST(ThemeColor, CaptionTextIsTheLightTintAndEveryOtherIdPassesThrough) {
    CExtPaintManagerKestovan light;
    CExtPaintManagerKestovanNew blue;
    const SystemPalette palette = SystemPalette::Classic();
    // The cast gives both list elements one pointer type; without it the loop's list type could
    // not be deduced.
    for (CExtPaintManagerKestovan* manager : {&light, static_cast<CExtPaintManagerKestovan*>(&blue)}) {
        manager->InitTranslatedColors(palette, ScreenInfo{});
        EXPECT_EQ(manager->GetThemeColor(kColorCaptionText), kLightTint);
        EXPECT_EQ(manager->GetThemeColor(kColorInactiveCaptionText), kLightTint);
        EXPECT_NE(manager->GetColor(kColorCaptionText), kLightTint);  // the table keeps the system's
        for (int id : {0, 2, 8, 10, 15, 18, 20, 30, 1000, 1001, 2003, 3000, 3001, 3039, 3042, 4242})
            EXPECT_EQ(manager->GetThemeColor(id), manager->GetColor(id)) << "id " << id;
    }
}

// The light and the blue tables over the classic palette.
TEST(ColorTables, LightAndBlueValues) {
    const SystemPalette p = SystemPalette::Classic();
    ColorTable light = BaseColorTable(p);
    // Read before ApplyLightColors changes the table, so the rows below compare with the base
    // value and not with a result of the code under test.
    const ColorRef frameBase = light.Get(kColorFrameBase);
    ApplyLightColors(light, p, ScreenInfo{});
    ColorTable blue = BaseColorTable(p);
    ApplyBlueColors(blue, p, ScreenInfo{});
    struct Row {
        int id;
        ColorRef light, blue;
    };
    // Each row gives the expected value for one id in both tables. Id 3042, for example, follows
    // palette entry 18 in the light table but is a fixed grey of 72 in the blue one, and id 15
    // follows the palette in both.
    const Row rows[] = {
        {1000, frameBase, frameBase},
        {1001, kLightTint, kAccent},
        {2003, kLightTint, kAccent},
        {3000, kWhite, kDarkAccent},
        {3001, kWhite, kAccent},
        {3004, frameBase, kDarkAccent},
        {3005, frameBase, kDarkAccent},
        {3006, kLightTint, kLightTint},
        {3009, kLightTint, kLightTint},
        {3021, kLightTint, kLightTint},
        {3023, kLightTint, kLightTint},
        {3024, kLightTint, kAccent},
        {3025, kLightTint, kLightTint},
        {3026, kLightTint, kLightTint},
        {3042, p.colors[18], Rgb(72, 72, 72)},
        {15, p.colors[15], p.colors[15]},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(light.Get(r.id), r.light) << "light id " << r.id;
        EXPECT_EQ(blue.Get(r.id), r.blue) << "blue id " << r.id;
    }
    for (int id = 3015; id <= 3020; ++id) EXPECT_EQ(blue.Get(id), kAccent) << id;
    for (int id = 3039; id <= 3041; ++id) {
        EXPECT_EQ(blue.Get(id), kAccent) << id;
        // The button face lightened almost to white, its grey hue kept.
        EXPECT_EQ(light.Get(id), HlsAdjust(p.colors[15], 0, 0.95, -0.05)) << id;
        // The same result as a fixed number: the line above calls HlsAdjust for its expectation,
        // so a change in that function could shift both sides unnoticed.
        EXPECT_EQ(light.Get(id), Rgb(254, 254, 254)) << id;
    }
}

TEST(ColorTables, FewColoursOrNoVisualStylesKeepTheBaseColours) {
    const SystemPalette p = SystemPalette::Classic();
    const ColorTable base = BaseColorTable(p);
    // Each screen breaks just one condition: two have too few bits per pixel with visual styles
    // on, the third has 24 bits with them off. Either condition alone must keep the base colours.
    for (const ScreenInfo screen : {ScreenInfo{8, true}, ScreenInfo{4, true}, ScreenInfo{24, false}}) {
        ColorTable light = BaseColorTable(p), blue = BaseColorTable(p);
        ApplyLightColors(light, p, screen);
        ApplyBlueColors(blue, p, screen);
        for (int id : {1000, 1001, 2003, 3000, 3001, 3004, 3015, 3024, 3039, 3042}) {
            EXPECT_EQ(light.Get(id), base.Get(id)) << screen.bitsPerPixel << " id " << id;
            EXPECT_EQ(blue.Get(id), base.Get(id)) << screen.bitsPerPixel << " id " << id;
        }
    }
}

TEST(ColorTables, ButtonFaceFollowsThePalette) {
    SystemPalette p = SystemPalette::Classic();
    // Set before InitTranslatedColors, which takes the palette as input. Three different channel
    // values would also show up a swapped red and blue.
    p.colors[kColorButtonFace] = Rgb(10, 20, 30);
    CExtPaintManagerKestovanNew blue;
    blue.InitTranslatedColors(p, ScreenInfo{32, true});
    EXPECT_EQ(blue.GetThemeColor(kColorButtonFace), Rgb(10, 20, 30));
    // The plain background differs by theme: blue stays white whatever the button face is, light
    // takes the button face.
    EXPECT_EQ(blue.PlainBackground(), kWhite);
    CExtPaintManagerKestovan light;
    light.InitTranslatedColors(p, ScreenInfo{32, true});
    EXPECT_EQ(light.PlainBackground(), Rgb(10, 20, 30));
}

TEST(HlsAdjust, KeepsColoursWithoutShiftsAndMovesTowardsTheEnds) {
    // Zero shifts must give back the exact colour, so a conversion to HLS and back may not lose
    // even one step to rounding.
    for (ColorRef c : {kAccent, kDarkAccent, kLightTint, Rgb(0, 0, 0), kWhite, Rgb(200, 30, 90)})
        EXPECT_EQ(HlsAdjust(c, 0, 0, 0), c);
    // A lightness shift of 1.0 goes all the way to white and -1.0 all the way to black, whatever
    // the starting grey.
    EXPECT_EQ(HlsAdjust(Rgb(100, 100, 100), 0, 1.0, 0), kWhite);
    EXPECT_EQ(HlsAdjust(Rgb(100, 100, 100), 0, -1.0, 0), Rgb(0, 0, 0));
    EXPECT_EQ(HlsAdjust(kAccent, 0, 0, -1.0), Rgb(109, 109, 109));  // no saturation left: its grey
}

TEST(MainWindowGradient, EndsAndMiddleAndJoins) {
    EXPECT_EQ(MainWindowGradientAt(0.0), kAccent);
    EXPECT_EQ(MainWindowGradientAt(0.5), Rgb(0, 111, 199));  // 199.5 truncated
    EXPECT_EQ(MainWindowGradientAt(1.0), kDarkAccent);
    // Positions outside 0 to 1 take the nearer end's colour: -0.5 gives the start and 3.0 the end.
    EXPECT_EQ(MainWindowGradientAt(-0.5), kAccent);
    EXPECT_EQ(MainWindowGradientAt(3.0), kDarkAccent);
    // Two children side by side share the colour at their common edge.
    EXPECT_EQ(MainWindowGradientEnds(0, 300, 600).second, MainWindowGradientEnds(300, 600, 600).first);
    // The arguments are a child's left edge, its right edge and the whole width, so 0, 600, 600
    // spans the full gradient.
    EXPECT_EQ(MainWindowGradientEnds(0, 600, 600), std::make_pair(kAccent, kDarkAccent));
    // With a whole width of 0 there is no position to compute, and both ends get the start colour.
    EXPECT_EQ(MainWindowGradientEnds(0, 100, 0), std::make_pair(kAccent, kAccent));
}

TEST(ButtonFace, HoverOverHighlightOverNormal) {
    const ButtonFaceColors faces;
    EXPECT_EQ(faces.normal, kWhite);
    struct Row {
        bool hover, highlighted;
        ColorRef face;
    };
    // The last row sets both flags and expects the hover colour, which fixes the precedence. On
    // failure the flags print as two digits, such as 10 for hover alone.
    for (const Row& r : {Row{false, false, kWhite}, Row{false, true, Rgb(226, 240, 252)},
                         Row{true, false, Rgb(237, 240, 244)}, Row{true, true, Rgb(237, 240, 244)}})
        EXPECT_EQ(ChooseButtonFace(faces, r.hover, r.highlighted), r.face) << r.hover << r.highlighted;
}

TEST(ToolButtonLayout, EmptyCaptionKeepsTheBaseSize) {
    // The first false means no caption is shown: the base size of 22 by 22 comes back unchanged
    // and the 40 by 30 probe adds nothing.
    const ToolButtonLayout l = LayoutToolButton({22, 22}, false, {}, {40, 30}, false);
    EXPECT_EQ(l.size, (Extent{22, 22}));
    EXPECT_EQ(l.contentWidth, 0);
    EXPECT_EQ(l.contentHeight, 0);
}

// Content width is the larger of the probe's height and the caption's width plus 6: a 10-wide
// caption gives 16, so 30 wins, while an 80-wide one gives 86. Content height is the larger of the
// probe's and the caption's heights. The button adds that height plus 4 to its base, 22 + 30 + 4 =
// 56; compact adds the caption's height instead, 22 + 15 + 4 = 41, and leaves the content height
// at 30. The probe's width of 60 enters no result.
TEST(ToolButtonLayout, HeightAndWidthRules) {
    struct Row {
        const char* what;
        Extent base, caption, probe;
        bool compact;
        Extent size;
        int contentWidth, contentHeight;
    };
    const Row rows[] = {
        // A short caption: the probe's height (30) sets the width and the content height.
        {"short", {22, 22}, {10, 15}, {60, 30}, false, {30, 22 + 30 + 4}, 30, 30},
        {"short compact", {22, 22}, {10, 15}, {60, 30}, true, {30, 22 + 15 + 4}, 30, 30},
        // A long caption: its width plus 6.
        {"long", {22, 22}, {80, 15}, {60, 30}, false, {86, 56}, 86, 30},
        // A caption taller than the probe.
        {"tall", {22, 22}, {20, 45}, {60, 30}, false, {30, 22 + 45 + 4}, 30, 45},
        // A base wider than the content keeps its width.
        {"wide base", {120, 40}, {20, 15}, {60, 30}, false, {120, 74}, 30, 30},
    };
    for (const Row& r : rows) {
        const ToolButtonLayout l = LayoutToolButton(r.base, true, r.caption, r.probe, r.compact);
        EXPECT_EQ(l.size, r.size) << r.what;
        EXPECT_EQ(l.contentWidth, r.contentWidth) << r.what;
        EXPECT_EQ(l.contentHeight, r.contentHeight) << r.what;
        // Holds the caption's width plus 6 even when the content is wider: 16 against 30 in the
        // "short" row.
        EXPECT_EQ(l.captionWidth6, r.caption.width + 6) << r.what;
        EXPECT_EQ(l.captionHeight, r.caption.height) << r.what;
    }
}

}  // namespace
}  // namespace theme
