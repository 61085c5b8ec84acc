// The light theme, and the base of the blue one. With no widget kit under it,
// this class also carries the base look that the blue theme falls back on:
// the colour table, the fonts and the painters that panels and the program's
// own buttons call. Painters draw on a wxDC; native widgets keep their look.
#pragma once

#include <wx/dc.h>
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "theme/theme_colors.h"

namespace theme {

// Where a painted rectangle lies in its main window: its left edge in the main
// window's client coordinates, and that client area's width.
struct MainWindowPlace {
    int left = 0;
    int clientWidth = 0;
};

// One push-button caption to draw.
struct PushButtonText {
    wxRect rect;
    wxString text;
    int alignment = wxALIGN_CENTER;  // wxALIGN_LEFT/RIGHT/CENTER_HORIZONTAL with TOP/BOTTOM/CENTER_VERTICAL
    bool pushed = false;
    bool hot = false;
    bool enabled = true;
    bool rightToLeft = false;
    bool barButton = false;                                       // a button on a bar, not in a dialog
    std::optional<ColorRef> normalColor, hotColor, pressedColor;  // the button's own colours
    wxFont font;                                                  // invalid: the theme's default font
};

class CExtPaintManagerKestovan {
public:
    // The run-time class: its name, schema and factory.
    static constexpr wchar_t kClassName[] = L"CExtPaintManagerKestovan";
    static constexpr std::uint32_t kSchema = 0x80000001;
    static std::unique_ptr<CExtPaintManagerKestovan> CreateObject();

    // Colours start from the classic palette on a full-colour screen;
    // InitTranslatedColors brings in the desktop's own.
    CExtPaintManagerKestovan();
    virtual ~CExtPaintManagerKestovan();
    CExtPaintManagerKestovan(const CExtPaintManagerKestovan&) = delete;
    CExtPaintManagerKestovan& operator=(const CExtPaintManagerKestovan&) = delete;

    virtual const wchar_t* ClassName() const { return kClassName; }

    // Rebuilds the colour table: the base colours, then this theme's.
    virtual void InitTranslatedColors(const SystemPalette& palette, const ScreenInfo& screen);
    // The table's colour of `id`.
    ColorRef GetColor(int id) const { return colors_.Get(id); }
    // The colour painters use: the light tint for caption text, else the table's.
    virtual ColorRef GetThemeColor(int id) const { return ThemeColor(colors_, id); }
    // The plain fill behind windows.
    virtual ColorRef PlainBackground() const { return GetThemeColor(kColorButtonFace); }

    // The system's default GUI font, else the system font.
    virtual wxFont GetDefaultFont() const;
    // The program's own font: the default GUI font at normal weight and one and
    // a half times its size (truncated). Made on first use, once per process.
    static const wxFont& ProgramFont();

    // A one-pixel rectangle in the frame colour.
    virtual void PaintFrameRect(wxDC& dc, const wxRect& rect) const;
    // A top-to-bottom gradient from colour 3001 to 3000, or a plain fill when they are equal.
    virtual void PaintGradientBackground(wxDC& dc, const wxRect& rect, bool rightToLeft) const;
    // The background of a panel.
    virtual void PaintDockerBackground(wxDC& dc, const wxRect& rect, const MainWindowPlace& place) const;
    // The background of a child that shares the main window's gradient.
    virtual void PaintMainWindowGradient(wxDC& dc, const wxRect& rect, const MainWindowPlace& place) const;
    // A frame with its label at the top left; `highlighted` is the frame's hot state.
    virtual void PaintLabeledFrame(wxDC& dc, const wxRect& frame, const wxString& label,
                                   bool highlighted) const;
    virtual void PaintPushButtonText(wxDC& dc, const PushButtonText& button) const;

protected:
    void PaintLabeledFrameIn(wxDC& dc, const wxRect& frame, const wxString& label, ColorRef frameColor,
                             ColorRef textColor) const;
    // Draws the caption aligned in its rectangle, pushed and mirrored as asked.
    void DrawCaption(wxDC& dc, const PushButtonText& button, ColorRef color, wxPoint shift) const;

    ColorTable colors_;
};

}  // namespace theme
