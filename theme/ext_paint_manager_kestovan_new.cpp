/*
 * Replaces the light theme's colours and several of its painters with the blue look. Panels are
 * white or a slice of one gradient that spans the main window, depending on their height. Labelled
 * frames and captions choose their colours here and leave the drawing to the base class helpers.
 * PaintFrameRect and the fonts are inherited unchanged, and the frame follows this theme's colour
 * table.
 */
#include "theme/ext_paint_manager_kestovan_new.h"

#include <wx/brush.h>
#include <wx/pen.h>

#include "theme/wx_color.h"

namespace theme {
namespace {

void Fill(wxDC& dc, const wxRect& rect, ColorRef color) {
    // Without a pen the brush alone covers the rectangle, leaving no border line between
    // neighbouring fills.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(ToWx(color)));
    dc.DrawRectangle(rect);
}

}  // namespace

std::unique_ptr<CExtPaintManagerKestovan> CExtPaintManagerKestovanNew::CreateObject() {
    return std::make_unique<CExtPaintManagerKestovanNew>();
}

CExtPaintManagerKestovanNew::CExtPaintManagerKestovanNew() {
    // The base constructor has already filled colors_, so this only lays the blue colours over it.
    ApplyBlueColors(colors_, SystemPalette::Classic(), ScreenInfo{});
}

CExtPaintManagerKestovanNew::~CExtPaintManagerKestovanNew() = default;

void CExtPaintManagerKestovanNew::InitTranslatedColors(const SystemPalette& palette,
                                                       const ScreenInfo& screen) {
    colors_ = BaseColorTable(palette);
    ApplyBlueColors(colors_, palette, screen);
}

void CExtPaintManagerKestovanNew::PaintGradientBackground(wxDC& dc, const wxRect& rect,
                                                          bool rightToLeft) const {
    const ColorRef from = GetThemeColor(kColorGradientLight), to = GetThemeColor(kColorGradientDark);
    if (from == to) return Fill(dc, rect, from);
    dc.GradientFillLinear(rect, ToWx(from), ToWx(to), rightToLeft ? wxLEFT : wxRIGHT);
}

void CExtPaintManagerKestovanNew::PaintDockerBackground(wxDC& dc, const wxRect& rect,
                                                        const MainWindowPlace& place) const {
    // A panel 149 pixels high is still a band; one of 150 is white.
    if (rect.height < kBandHeight) return PaintMainWindowGradient(dc, rect, place);
    Fill(dc, rect, kWhite);
}

void CExtPaintManagerKestovanNew::PaintMainWindowGradient(wxDC& dc, const wxRect& rect,
                                                          const MainWindowPlace& place) const {
    const int left = place.left;
    // The colours depend on `place`, not on rect.x, which is local to the dc. With left 200, width
    // 300 and a client width of 1000 the ends are taken at 200 and 500; a neighbour starting at
    // 500 begins with the same colour. A wrong `place` shows as a visible seam.
    const auto [from, to] = MainWindowGradientEnds(left, left + rect.width, place.clientWidth);
    if (from == to) return Fill(dc, rect, from);
    dc.GradientFillLinear(rect, ToWx(from), ToWx(to), wxRIGHT);
}

void CExtPaintManagerKestovanNew::PaintLabeledFrame(wxDC& dc, const wxRect& frame, const wxString& label,
                                                    bool highlighted) const {
    // This colour serves as both the frame line and the fill of the label box, so the text colour
    // changes together with it.
    const ColorRef area = GetThemeColor(highlighted ? kColorWindow : kColorButtonFace);
    PaintLabeledFrameIn(dc, frame, label, area, highlighted ? kWhite : GetThemeColor(kColorGrayText));
}

void CExtPaintManagerKestovanNew::PaintPushButtonText(wxDC& dc, const PushButtonText& button) const {
    // Unlike in the light theme, a button's own colour for the current state also applies while it
    // is disabled, and it then rules out the engraved look.
    const auto& own = button.pushed ? button.pressedColor : button.hot ? button.hotColor : button.normalColor;
    if (!button.enabled && !button.barButton && !own) {
        // The engraved look: a light copy one pixel down and right, the shadow colour on top.
        DrawCaption(dc, button, GetThemeColor(kColorButtonHighlight), {1, 1});
        DrawCaption(dc, button, GetThemeColor(kColorButtonShadow), {0, 0});
        return;
    }
    // Dialog buttons take the button-text colour: the button-face colour would
    // leave the caption unreadable on the light faces this theme paints.
    DrawCaption(dc, button, own ? *own : GetThemeColor(kColorButtonText), {0, 0});
}

}  // namespace theme
