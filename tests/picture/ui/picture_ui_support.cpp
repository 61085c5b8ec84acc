/*
 * Drives wxWidgets controls by id from test code and runs dialogs modally. SetValue on a check box
 * or radio button and SetSelection on a choice send no event, so Click and Choose set the value
 * first and then send the command event themselves.
 */
#include "picture_ui_support.h"

#include <wx/radiobut.h>

namespace picture_test {

void Click(wxWindow* parent, int id) {
    wxWindow* w = parent->FindWindow(id);
    ASSERT_NE(w, nullptr) << "no control " << id;
    wxEventType type = wxEVT_BUTTON;
    if (auto* box = dynamic_cast<wxCheckBox*>(w)) {
        box->SetValue(!box->GetValue());
        type = wxEVT_CHECKBOX;
    } else if (auto* radio = dynamic_cast<wxRadioButton*>(w)) {
        radio->SetValue(true);
        type = wxEVT_RADIOBUTTON;
    }
    wxCommandEvent event(type, id);
    event.SetEventObject(w);
    if (type == wxEVT_CHECKBOX) event.SetInt(dynamic_cast<wxCheckBox*>(w)->GetValue() ? 1 : 0);
    w->GetEventHandler()->ProcessEvent(event);
}

void SetCheck(wxWindow* parent, int id, bool on) {
    auto* box = Get<wxCheckBox>(parent, id);
    // Click toggles the box, so it is sent only when the state differs; otherwise it would undo
    // the setting.
    if (box && box->GetValue() != on) Click(parent, id);
}

void Choose(wxWindow* parent, int id, int row) {
    auto* list = Get<wxChoice>(parent, id);
    if (!list) return;
    list->SetSelection(row);
    wxCommandEvent event(wxEVT_CHOICE, id);
    event.SetEventObject(list);
    event.SetInt(row);
    list->GetEventHandler()->ProcessEvent(event);
}

void Type(wxWindow* parent, int id, const wxString& text) {
    auto* edit = Get<wxTextCtrl>(parent, id);
    if (edit) edit->SetValue(text);  // sends the text-changed event
}

int RunModal(wxDialog& dialog, std::function<void(wxDialog*)> driver) {
    // Registered first, because ShowModal does not return until the dialog ends.
    ui_test::ExpectModal(std::move(driver));
    return dialog.ShowModal();
}

void ResetOptions() {
    app::AppOptions& o = app::AppOptions::Instance();
    const app::AppOptions fresh;
    // Assigns into the singleton, so references to it held by fixtures stay valid.
    o = fresh;
}

}  // namespace picture_test
