/*
 * Builds the themes' colour tables in layers and does the arithmetic behind them. BaseColorTable
 * copies the palette and derives the translated ids; ApplyLightColors or ApplyBlueColors then
 * overwrites part of that table in place. The base has to be built first, because the later layers
 * read kColorFrameBase back from it. The table passed by reference carries everything from one
 * layer to the next. The remaining functions turn plain numbers into gradient colours, a button
 * face and a tool-button layout.
 */
#include "theme/theme_colors.h"

#include <algorithm>
#include <cmath>

namespace theme {
namespace {

using app::BlueOf;
using app::GreenOf;
using app::RedOf;
using app::Rgb;

// tPercent of the way from a to b.
ColorRef Mix(ColorRef a, ColorRef b, int tPercent) {
    // Worked in int, so a falling channel comes out right too: from 240 to 160 at 50 percent is
    // 240 + (-80 * 50) / 100 = 200. With tPercent in 0..100 the result lies between x and y and
    // fits the byte.
    auto channel = [tPercent](int x, int y) { return std::uint8_t(x + (y - x) * tPercent / 100); };
    return Rgb(channel(RedOf(a), RedOf(b)), channel(GreenOf(a), GreenOf(b)), channel(BlueOf(a), BlueOf(b)));
}

// Both layers ask this same test, so the blue colours cannot go on where the light ones beneath
// them were skipped.
bool TablesApply(const ScreenInfo& screen) { return screen.bitsPerPixel > 8 && screen.visualStyles; }

double Shift(double value, double share) {
    if (share > 0) return value + (1.0 - value) * std::min(share, 1.0);
    if (share < 0) return value + value * std::max(share, -1.0);
    return value;
}

// Gives one channel for a hue h counted in full turns. HlsAdjust passes its hue plus or minus a
// third, so a single wrap by 1 is enough.
double HueToChannel(double m1, double m2, double h) {
    if (h < 0) h += 1;
    if (h > 1) h -= 1;
    if (6 * h < 1) return m1 + (m2 - m1) * 6 * h;
    if (2 * h < 1) return m2;
    if (3 * h < 2) return m1 + (m2 - m1) * (2.0 / 3 - h) * 6;
    return m1;
}

// Clamping comes first because a value slightly above 1 would otherwise wrap round to a dark byte.
std::uint8_t ToByte(double v) { return std::uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

}  // namespace

SystemPalette SystemPalette::Classic() {
    SystemPalette p;
    // The position in the list is the colour's id, so entry 15 is the button face and 16 its
    // shadow. An entry added or dropped in the middle would shift all the ids after it.
    p.colors = {Rgb(200, 200, 200), Rgb(58, 110, 165),  Rgb(153, 180, 209),
                Rgb(191, 205, 219), Rgb(240, 240, 240), kWhite,
                Rgb(100, 100, 100), Rgb(0, 0, 0),       Rgb(0, 0, 0),
                Rgb(0, 0, 0),       Rgb(180, 180, 180), Rgb(244, 247, 252),
                Rgb(171, 171, 171), Rgb(0, 120, 215),   kWhite,
                Rgb(240, 240, 240), Rgb(160, 160, 160), Rgb(109, 109, 109),
                Rgb(0, 0, 0),       Rgb(67, 78, 84),    kWhite,
                Rgb(105, 105, 105), Rgb(227, 227, 227), Rgb(0, 0, 0),
                Rgb(255, 255, 225), Rgb(180, 180, 180), Rgb(0, 102, 204),
                Rgb(185, 209, 234), Rgb(215, 228, 242), Rgb(0, 120, 215),
                Rgb(240, 240, 240)};
    return p;
}

ColorRef ColorTable::Get(int id) const {
    // Uses find because operator[] would insert the missing id, which a const method cannot do.
    const auto it = colors_.find(id);
    return it == colors_.end() ? 0 : it->second;
}

ColorTable BaseColorTable(const SystemPalette& palette) {
    ColorTable t;
    for (int i = 0; i < kSystemColorCount; ++i) t.Set(i, palette.colors[i]);
    const ColorRef face = palette.colors[kColorButtonFace];
    const ColorRef shadow = palette.colors[kColorButtonShadow];
    const ColorRef window = palette.colors[kColorWindow];
    const ColorRef highlight = palette.colors[kColorHighlight];
    t.Set(kColorFrame, shadow);
    t.Set(1001, Mix(face, window, 50));
    // With the classic palette this mixes 240 and 160 into 200 for each channel.
    t.Set(kColorFrameBase, Mix(face, shadow, 50));
    t.Set(1006, palette.colors[kColorButtonHighlight]);
    t.Set(1009, shadow);
    // The classic highlight (0, 120, 215) moved 80 percent towards white gives (204, 228, 247).
    t.Set(2003, Mix(highlight, window, 80));
    t.Set(kColorGradientDark, face);
    t.Set(kColorGradientLight, window);
    // Fills the whole range, so ids that neither later layer sets, such as 3010 to 3014, still
    // read as the button face.
    for (int id = 3004; id <= 3026; ++id) t.Set(id, face);
    for (int id = 3039; id <= 3041; ++id) t.Set(id, face);
    t.Set(3042, palette.colors[kColorButtonText]);
    return t;
}

void ApplyLightColors(ColorTable& t, const SystemPalette& palette, const ScreenInfo& screen) {
    if (TablesApply(screen)) {
        const ColorRef frameBase = t.Get(kColorFrameBase);
        t.Set(kColorFrame, frameBase);
        t.Set(1001, kLightTint);
        t.Set(2003, kLightTint);
        t.Set(kColorGradientDark, kWhite);
        t.Set(kColorGradientLight, kWhite);
        t.Set(3004, frameBase);
        t.Set(3005, frameBase);
        for (int id = 3006; id <= 3009; ++id) t.Set(id, kLightTint);
        for (int id = 3021; id <= 3026; ++id) t.Set(id, kLightTint);
        // Keeps the hue, goes 95 percent of the way to white and drops a twentieth of the
        // saturation. The classic face, grey 240, becomes grey 254.
        const ColorRef soft = HlsAdjust(palette.colors[kColorButtonFace], 0.0, 0.95, -0.05);
        for (int id = 3039; id <= 3041; ++id) t.Set(id, soft);
    }
    // Stands outside the test, so the button face follows the palette even where the tables do not
    // apply.
    t.Set(kColorButtonFace, palette.colors[kColorButtonFace]);
}

void ApplyBlueColors(ColorTable& t, const SystemPalette& palette, const ScreenInfo& screen) {
    // Ids not set again below, such as 3006 to 3009, keep their light values.
    ApplyLightColors(t, palette, screen);
    if (TablesApply(screen)) {
        t.Set(kColorFrame, t.Get(kColorFrameBase));
        t.Set(1001, kAccent);
        t.Set(2003, kAccent);
        t.Set(kColorGradientDark, kDarkAccent);
        t.Set(kColorGradientLight, kAccent);
        t.Set(3004, kDarkAccent);
        t.Set(3005, kDarkAccent);
        for (int id = 3015; id <= 3020; ++id) t.Set(id, kAccent);
        t.Set(3024, kAccent);
        // The range includes kColorLookProbe (3039), so another colour here would also change the
        // mark of the blue look.
        for (int id = 3039; id <= 3041; ++id) t.Set(id, kAccent);
        t.Set(3042, Rgb(72, 72, 72));
    }
    t.Set(kColorButtonFace, palette.colors[kColorButtonFace]);
}

ColorRef ThemeColor(const ColorTable& table, int id) {
    // Overrides on reading only; the table keeps its own entries for both ids, and Get still
    // returns those.
    if (id == kColorCaptionText || id == kColorInactiveCaptionText) return kLightTint;
    return table.Get(id);
}

ColorRef HlsAdjust(ColorRef color, double hueShare, double lightShare, double saturationShare) {
    const double r = RedOf(color) / 255.0, g = GreenOf(color) / 255.0, b = BlueOf(color) / 255.0;
    const double hi = std::max({r, g, b}), lo = std::min({r, g, b});
    double h = 0, s = 0, l = (hi + lo) / 2;
    // Equal channels mean grey: hue and saturation stay 0, and the divisions by d are avoided.
    if (hi > lo) {
        const double d = hi - lo;
        s = l <= 0.5 ? d / (hi + lo) : d / (2 - hi - lo);
        // Comparing doubles exactly works here because hi is a copy of one of the three.
        if (hi == r)
            h = (g - b) / d / 6;
        else if (hi == g)
            h = (2 + (b - r) / d) / 6;
        else
            h = (4 + (r - g) / d) / 6;
        // Red on top with more blue than green gives a negative hue, which is wrapped into 0..1.
        if (h < 0) h += 1;
    }
    h = Shift(h, hueShare);
    l = Shift(l, lightShare);
    s = Shift(s, saturationShare);
    if (s == 0) return Rgb(ToByte(l), ToByte(l), ToByte(l));
    const double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s;
    const double m1 = 2 * l - m2;
    return Rgb(ToByte(HueToChannel(m1, m2, h + 1.0 / 3)), ToByte(HueToChannel(m1, m2, h)),
               ToByte(HueToChannel(m1, m2, h - 1.0 / 3)));
}

ColorRef MainWindowGradientAt(double f) {
    f = std::clamp(f, 0.0, 1.0);
    return Rgb(0, std::uint8_t(122 - 22 * f), std::uint8_t(217 - 35 * f));
}

// A child from 100 to 300 in a width of 400 gets the colours at 0.25 and 0.75, (0, 116, 208) and
// (0, 105, 190). Neighbours that share an edge get the same colour there, so the gradient runs on
// across them.
std::pair<ColorRef, ColorRef> MainWindowGradientEnds(int left, int right, int width) {
    if (width <= 0) return {MainWindowGradientAt(0), MainWindowGradientAt(0)};
    return {MainWindowGradientAt(double(left) / width), MainWindowGradientAt(double(right) / width)};
}

ColorRef ChooseButtonFace(const ButtonFaceColors& faces, bool hover, bool highlighted) {
    if (hover) return faces.hover;
    return highlighted ? faces.highlighted : faces.normal;
}

ToolButtonLayout LayoutToolButton(Extent base, bool hasCaption, Extent caption, Extent probe, bool compact) {
    ToolButtonLayout out;
    out.size = base;
    if (!hasCaption) return out;
    out.captionWidth6 = caption.width + 6;
    out.captionHeight = caption.height;
    // The width rule compares with the probe's height, not its width: a short
    // caption still gets a button about as wide as two text lines are high.
    out.contentHeight = std::max(probe.height, caption.height);
    out.contentWidth = std::max(probe.height, out.captionWidth6);
    // A 32 by 32 base with a 40 by 13 caption and a probe 26 high becomes 46 wide and 32 + 26 + 4
    // = 62 high, or 49 high when compact.
    out.size.height = base.height + (compact ? out.captionHeight : out.contentHeight) + 4;
    out.size.width = std::max(base.width, out.contentWidth);
    return out;
}

}  // namespace theme
