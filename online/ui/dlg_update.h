// The update dialog: the new version's heading and text, a box that switches
// the daily check off for good, Update (opens the program's page) and Cancel.
#pragma once

#include <wx/dialog.h>

#include <string>

#include "online/browser.h"
#include "online/services.h"

class wxCheckBox;

namespace online {

namespace update_ids {
inline constexpr int kUpdate = 7;
inline constexpr int kDontCheck = 23132;  // 123132 does not fit a window id
inline constexpr int kInfo = 1109;
inline constexpr int kHeading = 1088;
inline constexpr int kIcon = 12131;
}  // namespace update_ids

class CDlgUpdate : public wxDialog {
public:
    CDlgUpdate(wxWindow* parent, const OnlineServices& services, const std::wstring& version);

private:
    void OnUpdate(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    OnlineServices services_;
    wxCheckBox* dontCheck_ = nullptr;
};

// The Check Updates command: asks the server now; a version other than the
// running one opens the dialog (Update opens the program's page), else the
// NOUPDATES message.
void RunCheckUpdatesCommand(wxWindow* parent, const OnlineServices& services, IBrowser& browser);

}  // namespace online
