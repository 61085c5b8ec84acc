/*
 * Draws a flat push button and works out its smallest comfortable size. Each paint fills the
 * client area with CurrentFace(), which combines the hover state kept by HoverControl with
 * highlight_, and then passes the caption and its states to the current paint manager. With no
 * manager the button draws its own frame and caption from system colours. Mouse and keyboard
 * handling stay in the base class.
 */
#include "theme/ext_button_my.h"

#include <wx/dcbuffer.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include "theme/ext_paint_manager_kestovan.h"
#include "theme/theme_state.h"
#include "theme/wx_color.h"

namespace theme {

CExtButtonMy::CExtButtonMy(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                           const wxSize& size, long style)
    : HoverControl(parent, id, wxEVT_BUTTON, pos, size, style) {
    SetLabel(label);
    // Comes after SetLabel because a default width or height is filled in from the best size,
    // which measures the label.
    SetInitialSize(size);
    Bind(wxEVT_PAINT, &CExtButtonMy::OnPaint, this);
}

void CExtButtonMy::SetHighlight(bool on) {
    if (highlight_ == on) return;
    highlight_ = on;
    Refresh();
}

wxSize CExtButtonMy::DoGetBestClientSize() const {
    wxClientDC dc(const_cast<CExtButtonMy*>(this));
    const CExtPaintManagerKestovan* manager = Current();
    // PaintButton leaves the caption's font unset, so the manager draws with its default font too;
    // measuring in another one could clip the text.
    dc.SetFont(manager ? manager->GetDefaultFont() : GetFont());
    const wxSize text = dc.GetMultiLineTextExtent(GetLabelText());
    // A caption of 40 by 15 gives 64 by 27, and the minimum width raises that to 75 by 27.
    return wxSize(std::max(text.x + 24, 75), std::max(text.y + 12, 25));
}

void CExtButtonMy::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    PaintButton(dc);
}

void CExtButtonMy::PaintButton(wxDC& dc) {
    const wxRect rect(GetClientSize());
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(ToWx(CurrentFace())));
    dc.DrawRectangle(rect);

    PushButtonText text;
    text.rect = wxRect(rect).Deflate(4, 2);
    text.text = GetLabelText();
    text.pushed = IsPressed();
    text.hot = IsHovered();
    text.enabled = IsEnabled();
    text.rightToLeft = GetLayoutDirection() == wxLayout_RightToLeft;
    if (const CExtPaintManagerKestovan* manager = Current()) {
        manager->PaintFrameRect(dc, rect);
        manager->PaintPushButtonText(dc, text);
    } else {
        // The desktop's look: a shadow-coloured frame and the window's own font and colours.
        dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(rect);
        dc.SetFont(GetFont());
        dc.SetTextForeground(IsEnabled() ? GetForegroundColour()
                                         : wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
        wxRect caption = text.rect;
        if (text.pushed) caption.Offset(1, 1);
        dc.DrawLabel(text.text, caption, wxALIGN_CENTER);
    }

    // Drawn last, or the face and the caption would cover it.
    if (HasFocus()) wxRendererNative::Get().DrawFocusRect(this, dc, wxRect(rect).Deflate(3), 0);
}

}  // namespace theme
