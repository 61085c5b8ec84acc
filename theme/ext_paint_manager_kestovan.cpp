/*
 * Holds the light theme's colour table and paints frames, backgrounds, labelled frames and button
 * captions from it. The table is usable from construction on, and InitTranslatedColors rebuilds it
 * when a palette is brought in. The painters read colours through the virtual GetThemeColor and
 * set the pen, brush or font they need on the given dc without restoring the old ones.
 * PaintLabeledFrameIn and DrawCaption take their colours as arguments, so a derived theme can
 * reuse the geometry with other colours.
 */
#include "theme/ext_paint_manager_kestovan.h"

#include <wx/brush.h>
#include <wx/pen.h>
#include <wx/settings.h>

#include "theme/wx_color.h"

namespace theme {
std::unique_ptr<CExtPaintManagerKestovan> CExtPaintManagerKestovan::CreateObject() {
    return std::make_unique<CExtPaintManagerKestovan>();
}

CExtPaintManagerKestovan::CExtPaintManagerKestovan() : colors_(BaseColorTable(SystemPalette::Classic())) {
    ApplyLightColors(colors_, SystemPalette::Classic(), ScreenInfo{});
}

CExtPaintManagerKestovan::~CExtPaintManagerKestovan() = default;

void CExtPaintManagerKestovan::InitTranslatedColors(const SystemPalette& palette, const ScreenInfo& screen) {
    // The table is replaced before the theme's colours go on, so nothing from an earlier palette
    // or screen survives a second call.
    colors_ = BaseColorTable(palette);
    ApplyLightColors(colors_, palette, screen);
}

wxFont CExtPaintManagerKestovan::GetDefaultFont() const {
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    return font.IsOk() ? font : wxSystemSettings::GetFont(wxSYS_SYSTEM_FONT);
}

const wxFont& CExtPaintManagerKestovan::ProgramFont() {
    // Never destroyed: a font freed after the toolkit has shut down would
    // reach into a finished library.
    static const wxFont* font = [] {
        wxFont gui = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
        if (!gui.IsOk()) gui = *wxNORMAL_FONT;
        auto* made = new wxFont(gui);
        made->SetWeight(wxFONTWEIGHT_NORMAL);
        // The cast drops the fraction: 10 points become 15, while 9 become 13 rather than 13.5.
        made->SetFractionalPointSize(static_cast<int>(gui.GetFractionalPointSize() * 1.5));
        return made;
    }();
    return *font;
}

void CExtPaintManagerKestovan::PaintFrameRect(wxDC& dc, const wxRect& rect) const {
    dc.SetPen(wxPen(ToWx(GetThemeColor(kColorFrame))));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(rect);
}

void CExtPaintManagerKestovan::PaintGradientBackground(wxDC& dc, const wxRect& rect, bool) const {
    const ColorRef from = GetThemeColor(kColorGradientLight), to = GetThemeColor(kColorGradientDark);
    // With equal ends no gradient is needed. The transparent pen keeps an outline of some earlier
    // colour off the fill.
    if (from == to) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(ToWx(from)));
        dc.DrawRectangle(rect);
        return;
    }
    dc.GradientFillLinear(rect, ToWx(from), ToWx(to), wxDOWN);
}

void CExtPaintManagerKestovan::PaintDockerBackground(wxDC& dc, const wxRect& rect,
                                                     const MainWindowPlace&) const {
    // This theme's gradient runs downwards and ignores both the direction flag and the place in
    // the main window, but an override of PaintGradientBackground receives the flag through this
    // call.
    PaintGradientBackground(dc, rect, dc.GetLayoutDirection() == wxLayout_RightToLeft);
}

void CExtPaintManagerKestovan::PaintMainWindowGradient(wxDC& dc, const wxRect& rect,
                                                       const MainWindowPlace&) const {
    PaintGradientBackground(dc, rect, dc.GetLayoutDirection() == wxLayout_RightToLeft);
}

void CExtPaintManagerKestovan::PaintLabeledFrame(wxDC& dc, const wxRect& frame, const wxString& label,
                                                 bool) const {
    PaintLabeledFrameIn(dc, frame, label, GetThemeColor(kColorButtonShadow), GetThemeColor(kColorButtonText));
}

void CExtPaintManagerKestovan::PaintLabeledFrameIn(wxDC& dc, const wxRect& frame, const wxString& label,
                                                   ColorRef frameColor, ColorRef textColor) const {
    dc.SetFont(GetDefaultFont());
    const wxSize text = label.empty() ? wxSize(0, 0) : dc.GetTextExtent(label);
    // The label box sits 8 pixels in on the top edge; the frame line runs through its middle.
    const wxRect labelBox(frame.x + 8, frame.y, text.x + 4, text.y + 4);
    // With text 16 pixels high the label box is 20 high, so the line starts 10 below frame.y. For
    // a frame 100 high the rectangle below is then 90 high, which keeps its bottom edge on the
    // frame's own bottom.
    const int lineY = label.empty() ? frame.y : frame.y + labelBox.height / 2;
    dc.SetPen(wxPen(ToWx(frameColor)));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(frame.x, lineY, frame.width, frame.GetBottom() - lineY + 1);
    if (label.empty()) return;
    // The box is filled after the frame is drawn so that it covers the line passing behind the
    // label. It has the frame's colour, so the text colour must stand out against that colour and
    // not against the background.
    dc.SetBrush(wxBrush(ToWx(frameColor)));
    dc.DrawRectangle(labelBox);
    dc.SetTextForeground(ToWx(textColor));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.DrawText(label, labelBox.x + 2, labelBox.y + 2);
}

void CExtPaintManagerKestovan::PaintPushButtonText(wxDC& dc, const PushButtonText& button) const {
    ColorRef color = button.enabled ? GetThemeColor(kColorButtonText) : GetThemeColor(kColorGrayText);
    if (button.enabled) {
        // Only the colour of the current state counts, with pushed before hot. A hot button
        // without a hotColor takes the theme's text colour, not normalColor, and a disabled button
        // ignores all three.
        const auto& own = button.pushed ? button.pressedColor
                          : button.hot  ? button.hotColor
                                        : button.normalColor;
        if (own) color = *own;
    }
    DrawCaption(dc, button, color, {0, 0});
}

void CExtPaintManagerKestovan::DrawCaption(wxDC& dc, const PushButtonText& button, ColorRef color,
                                           wxPoint shift) const {
    if (button.text.empty() || button.rect.IsEmpty()) return;
    int alignment = button.alignment;
    // wxALIGN_LEFT is zero and cannot be tested as a bit, so left alignment is recognised by the
    // absence of both the right and the centre flag. Vertical flags pass through unchanged.
    if (button.rightToLeft) {
        // Left and right swap; centred text stays centred.
        if (alignment & wxALIGN_RIGHT)
            alignment = (alignment & ~wxALIGN_RIGHT) | wxALIGN_LEFT;
        else if (!(alignment & wxALIGN_CENTER_HORIZONTAL))
            alignment |= wxALIGN_RIGHT;
    }
    wxRect rect = button.rect;
    // The pushed offset adds to `shift`, so a pushed caption drawn with a shift of {1, 1} lands
    // two pixels down and right.
    if (button.pushed) rect.Offset(1, 1);
    rect.Offset(shift);
    dc.SetFont(button.font.IsOk() ? button.font : GetDefaultFont());
    dc.SetTextForeground(ToWx(color));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.DrawLabel(button.text, rect, alignment);
}

}  // namespace theme
