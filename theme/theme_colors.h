// The colour side of the program's two themes, free of any window: the colour
// table with its ids, the light and blue tables laid over the base colours,
// the caption-text override, the main-window gradient and the colour
// arithmetic they use. The painters (paint_manager.h) read everything here.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <utility>

#include "app/app_options.h"

namespace theme {

using app::ColorRef;

constexpr ColorRef kLightTint = app::Rgb(229, 241, 251);
constexpr ColorRef kAccent = app::Rgb(0, 122, 217);
constexpr ColorRef kDarkAccent = app::Rgb(0, 100, 182);
constexpr ColorRef kWhite = app::Rgb(255, 255, 255);

// Ids below kSystemColorCount are the system colours in their usual numbering
// (the numbering wxSystemColour uses too); the ids from 1000 up are the
// theme's own translated colours.
enum ColorId : int {
    kColorActiveCaption = 2,
    kColorWindow = 5,
    kColorCaptionText = 9,
    kColorHighlight = 13,
    kColorButtonFace = 15,
    kColorButtonShadow = 16,
    kColorGrayText = 17,
    kColorButtonText = 18,
    kColorInactiveCaptionText = 19,
    kColorButtonHighlight = 20,
    kColorFrame = 1000,      // frame rectangles
    kColorFrameBase = 1004,  // the base theme's frame and border tone
    kColorGradientDark = 3000,
    kColorGradientLight = 3001,
    kColorLookProbe = 3039,  // the accent here marks the blue look
};
constexpr int kSystemColorCount = 31;

// The system colours the base table starts from.
struct SystemPalette {
    std::array<ColorRef, kSystemColorCount> colors{};

    // A fixed light palette, for use before (or without) a display.
    static SystemPalette Classic();
};

// What the colour tables depend on: a screen of 8 bits per pixel or less, or
// a desktop without styled widgets, keeps the base colours.
struct ScreenInfo {
    int bitsPerPixel = 24;
    bool visualStyles = true;
};

class ColorTable {
public:
    // An id that was never set reads as black.
    ColorRef Get(int id) const;
    void Set(int id, ColorRef color) { colors_[id] = color; }

private:
    std::map<int, ColorRef> colors_;
};

// The base theme's colours: the palette, and the translated ids derived from it.
ColorTable BaseColorTable(const SystemPalette& palette);
// The light theme's table over the base one; the blue theme's over the light one.
void ApplyLightColors(ColorTable& table, const SystemPalette& palette, const ScreenInfo& screen);
void ApplyBlueColors(ColorTable& table, const SystemPalette& palette, const ScreenInfo& screen);

// Caption text (ids 9 and 19) reads as the light tint; every other id as the table says.
ColorRef ThemeColor(const ColorTable& table, int id);

// Hue, lightness and saturation shifts in -1..1: a positive share moves the
// value that far towards 1, a negative share towards 0.
ColorRef HlsAdjust(ColorRef color, double hueShare, double lightShare, double saturationShare);

// The main window's one left-to-right gradient at fraction f of its client
// width (clamped to 0..1): RGB(0, 122 - 22 f, 217 - 35 f), channels truncated.
ColorRef MainWindowGradientAt(double f);
// The end colours for a child spanning [left, right) of a client area `width`
// wide; a width of 0 or less gives the left end colour twice.
std::pair<ColorRef, ColorRef> MainWindowGradientEnds(int left, int right, int width);

// The flat face of the push button: hover over highlight over normal.
struct ButtonFaceColors {
    ColorRef normal = kWhite;
    ColorRef hover = app::Rgb(237, 240, 244);
    ColorRef highlighted = app::Rgb(226, 240, 252);
};
ColorRef ChooseButtonFace(const ButtonFaceColors& faces, bool hover, bool highlighted);

// Sizes in pixels for the tool-button layout rule.
struct Extent {
    int width = 0;
    int height = 0;
    bool operator==(const Extent&) const = default;
};

// The layout numbers of the tool button with its caption under the icon.
struct ToolButtonLayout {
    Extent size;            // the button's size
    int contentWidth = 0;   // the larger of the probe height and captionWidth6
    int contentHeight = 0;  // the larger of the probe height and captionHeight
    int captionWidth6 = 0;  // the caption's width plus 6
    int captionHeight = 0;
};
// `base` is the button's size without the caption, `caption` the caption's
// extent (an empty caption: {0, 0} and `hasCaption` false) and `probe` the
// extent of the two-line probe text in the same font.
ToolButtonLayout LayoutToolButton(Extent base, bool hasCaption, Extent caption, Extent probe, bool compact);
// The probe text whose height the layout reserves.
constexpr wchar_t kToolButtonProbeText[] = L"AapqWZz\nAapqWZz";

}  // namespace theme
