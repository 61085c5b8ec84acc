// The mouse side that the program's own buttons share: hover through enter
// and leave events, press with mouse capture, a click when the button is
// released over the control, and space or return as a click from the keyboard.
#pragma once

#include <wx/control.h>

namespace theme {

class HoverControl : public wxControl {
public:
    // `clickType` is the command event sent with the control's id on a click.
    HoverControl(wxWindow* parent, wxWindowID id, wxEventType clickType, const wxPoint& pos,
                 const wxSize& size, long style);
    ~HoverControl() override;

    bool IsHovered() const { return hover_; }
    bool IsPressed() const { return pressed_ && hover_; }
    bool AcceptsFocus() const override { return true; }

private:
    void OnMouse(wxMouseEvent& event);
    void OnKey(wxKeyEvent& event);
    void Click();

    wxEventType clickType_;
    bool hover_ = false;
    bool pressed_ = false;
};

}  // namespace theme
