// A toolbar button with its caption under the icon, tuned for the blue look:
// on the blue theme the caption is white and turns accent blue on a white
// face while hovered or pressed.
#pragma once

#include <wx/bitmap.h>

#include <optional>

#include "theme/hover_control.h"
#include "theme/theme_colors.h"

namespace theme {

class CFunnyToolButton : public HoverControl {
public:
    // `bar` owns the button; a click sends wxEVT_TOOL with `commandId`. The
    // icon's colours are shifted by `adjustment` (-1..1) unless it is below -1.
    CFunnyToolButton(wxWindow* bar, wxWindowID commandId, const wxString& caption, double adjustment);

    // Copies a valid icon in; an invalid one leaves the icon as it was.
    void SetIcon(const wxBitmap& icon);
    const wxBitmap& GetIcon() const { return icon_; }

    // Compact: the height grows by the caption's height only, not the probe's.
    void SetCompact(bool compact);
    // Moves the caption down by `pixels`.
    void SetCaptionOffset(int pixels);
    // The caption colour while hovered or pressed; nullopt: the theme's.
    void SetCaptionColor(std::optional<ColorRef> color);

    // Works out the layout numbers and the button's size in the current font.
    ToolButtonLayout CalculateLayout() const;
    const ToolButtonLayout& Layout() const { return layout_; }
    // The caption colour for the state painted now.
    ColorRef CaptionColor() const;

protected:
    wxSize DoGetBestClientSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
    void PaintCompound(wxDC& dc);
    wxFont CaptionFont() const;
    bool BlueLook() const;
    void Relayout();

    wxString caption_;
    ToolButtonLayout layout_;
    double adjustment_;
    int captionOffset_ = 0;
    std::optional<ColorRef> captionColor_;
    bool compact_ = false;
    wxBitmap icon_;
};

}  // namespace theme
