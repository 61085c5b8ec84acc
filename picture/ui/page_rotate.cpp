/*
 * Edits the rotation, mirror and flip settings in the shared application options and has the host
 * refresh the picture. The button handlers fetch the options at each click and alter one setting,
 * while the free angle is left to its own dialog. Automatic rotation disables these buttons, and
 * OnAutoRotate keeps the box, the option and the buttons in agreement.
 */
#include "picture/ui/page_rotate.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "app/app_options.h"
#include "picture/ui/angle_dlg.h"
#include "picture/ui/dialog_support.h"

namespace picture {

// From 0, repeated left turns give -90, -180, 90 and 0. At -180 a further step would reach -270,
// so 270 is added instead, which is the same direction.
int RotateLeft(int angle) { return angle - 90 <= -270 ? angle + 270 : angle - 90; }
// Likewise 180 turns to -90, not 270.
int RotateRight(int angle) { return angle + 90 >= 270 ? angle - 270 : angle + 90; }

CPageRoate::CPageRoate(wxWindow* parent, PictureHost host) : wxPanel(parent), host_(std::move(host)) {
    app::AppOptions& o = app::AppOptions::Instance();
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(IconButton(this, kIdRotLeft, "object-rotate-left", "Rotate left"), 0, wxRIGHT, 6);
    buttons->Add(IconButton(this, kIdRotRight, "object-rotate-right", "Rotate right"), 0, wxRIGHT, 6);
    buttons->Add(IconButton(this, kIdRotMirror, "object-flip-horizontal", "Mirror"), 0, wxRIGHT, 6);
    buttons->Add(IconButton(this, kIdRotFlip, "object-flip-vertical", "Flip"), 0, wxRIGHT, 6);
    buttons->Add(IconButton(this, kIdRotFree, "view-refresh", Tr(L"ROTATE")), 0);
    top->Add(buttons, 0, wxALL, 10);
    auto* autoRotate = new wxCheckBox(this, kIdRotAuto, Tr(L"IDC_CHECK_AUTO_ROTATE"));
    autoRotate->SetValue(o.m_autoRotate);
    top->Add(autoRotate, 0, wxLEFT | wxRIGHT, 10);
    top->Add(new wxStaticText(this, kIdRotHiddenLabel, wxString()), 0)->Show(false);
    SetSizer(top);

    auto on = [this](int id, std::function<void()> change) {
        // Button events travel up to the panel, so they can be bound here by id. The change
        // function is copied because the handler runs after the constructor has ended.
        Bind(
            wxEVT_BUTTON,
            [this, change](wxCommandEvent&) {
                change();
                host_.Refresh();
            },
            id);
    };
    on(kIdRotLeft, [] {
        auto& a = app::AppOptions::Instance().m_rotateAngle;
        a = RotateLeft(a);
    });
    on(kIdRotRight, [] {
        auto& a = app::AppOptions::Instance().m_rotateAngle;
        a = RotateRight(a);
    });
    on(kIdRotMirror, [] {
        auto& m = app::AppOptions::Instance().m_mirror;
        m = !m;
    });
    on(kIdRotFlip, [] {
        auto& f = app::AppOptions::Instance().m_flip;
        f = !f;
    });
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            CAngleDlg dialog(this);
            if (dialog.ShowModal() == wxID_OK) host_.Refresh();
        },
        kIdRotFree);
    autoRotate->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnAutoRotate(); });
    // Must come after the buttons are made, since it finds them by id to set their initial state.
    OnAutoRotate();
}

void CPageRoate::OnAutoRotate() {
    const bool on = static_cast<wxCheckBox*>(FindWindow(kIdRotAuto))->GetValue();
    app::AppOptions::Instance().m_autoRotate = on;
    for (int id : {kIdRotLeft, kIdRotRight, kIdRotMirror, kIdRotFlip, kIdRotFree})
        FindWindow(id)->Enable(!on);
    host_.Refresh();
}

}  // namespace picture
