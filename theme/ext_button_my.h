// A push button with flat face colours: one solid face, hover over
// highlight over normal, and the caption drawn by the theme in use.
#pragma once

#include "theme/hover_control.h"
#include "theme/theme_colors.h"

namespace theme {

class CExtButtonMy : public HoverControl {
public:
    // Sends wxEVT_BUTTON when clicked.
    CExtButtonMy(wxWindow* parent, wxWindowID id, const wxString& label,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0);

    void SetHighlight(bool on);
    bool IsHighlighted() const { return highlight_; }
    // The face colour painted now.
    ColorRef CurrentFace() const { return ChooseButtonFace(faces_, IsHovered(), highlight_); }

protected:
    wxSize DoGetBestClientSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
    // Draws the whole button on `dc`, which covers the client area.
    void PaintButton(wxDC& dc);

    bool highlight_ = false;
    ButtonFaceColors faces_;
};

}  // namespace theme
