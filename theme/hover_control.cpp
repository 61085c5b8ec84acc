/*
 * Turns raw mouse and key events into hover and pressed states and a single command event. Derived
 * buttons read the states while painting, and state changes from the mouse trigger a repaint here.
 * A press captures the mouse, and the release decides whether it was a click.
 */
#include "theme/hover_control.h"

namespace theme {

HoverControl::HoverControl(wxWindow* parent, wxWindowID id, wxEventType clickType, const wxPoint& pos,
                           const wxSize& size, long style)
    : wxControl(parent, id, pos, size, style | wxBORDER_NONE), clickType_(clickType) {
    // Painted whole through an off-screen bitmap; nothing is erased first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_ENTER_WINDOW, &HoverControl::OnMouse, this);
    Bind(wxEVT_LEAVE_WINDOW, &HoverControl::OnMouse, this);
    Bind(wxEVT_LEFT_DOWN, &HoverControl::OnMouse, this);
    Bind(wxEVT_LEFT_UP, &HoverControl::OnMouse, this);
    // Once the capture is taken away the release may never arrive, so the press is dropped and a
    // later release cannot click.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
        pressed_ = false;
        Refresh();
    });
    Bind(wxEVT_KEY_UP, &HoverControl::OnKey, this);
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) { Refresh(), e.Skip(); });
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) { Refresh(), e.Skip(); });
}

HoverControl::~HoverControl() {
    // A window must not be destroyed while it still holds the mouse capture.
    if (HasCapture()) ReleaseMouse();
}

void HoverControl::OnMouse(wxMouseEvent& event) {
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_ENTER_WINDOW) {
        hover_ = true;
    } else if (type == wxEVT_LEAVE_WINDOW) {
        hover_ = false;
    } else if (type == wxEVT_LEFT_DOWN) {
        pressed_ = true;
        // The capture delivers the release even when the pointer has left the control.
        if (!HasCapture()) CaptureMouse();
        SetFocus();
    } else if (type == wxEVT_LEFT_UP) {
        if (HasCapture()) ReleaseMouse();
        const bool wasPressed = pressed_;
        pressed_ = false;
        // Taken from the release position, since enter and leave events may not have kept up
        // during the capture. Releasing outside therefore cancels the click.
        hover_ = wxRect(GetClientSize()).Contains(event.GetPosition());
        if (wasPressed && hover_) Click();
    }
    Refresh();
    event.Skip();
}

void HoverControl::OnKey(wxKeyEvent& event) {
    // Returning without Skip() consumes the key.
    if (event.GetKeyCode() == WXK_SPACE || event.GetKeyCode() == WXK_RETURN) return Click();
    event.Skip();
}

void HoverControl::Click() {
    if (!IsEnabled()) return;
    wxCommandEvent click(clickType_, GetId());
    click.SetEventObject(this);
    ProcessWindowEvent(click);
}

}  // namespace theme
