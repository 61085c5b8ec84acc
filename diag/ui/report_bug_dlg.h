// The bug-report dialog: an introduction, the note, the e-mail address and
// the box for the log and crash dumps, with Send and Cancel. Its texts come
// made from the text table (ReportDialogTexts); it keeps what was entered
// when Send closes it.
#pragma once

#include <wx/dialog.h>

#include <string>

#include "diag/report_texts.h"

class wxCheckBox;
class wxTextCtrl;

namespace diag {

namespace report_ids {
inline constexpr int kNote = 201;
inline constexpr int kEmail = 202;
inline constexpr int kIncludeDiagnostics = 203;
}  // namespace report_ids

class CReportBugDlg : public wxDialog {
public:
    CReportBugDlg(wxWindow* parent, const ReportDialogTexts& texts);

    // wxID_OK after Send, wxID_CANCEL otherwise.
    int RunModal();

    const std::wstring& note() const { return note_; }
    const std::wstring& email() const { return email_; }
    bool includeDiagnostics() const { return include_; }

private:
    void OnSend(wxCommandEvent& event);

    wxTextCtrl* noteCtrl_ = nullptr;
    wxTextCtrl* emailCtrl_ = nullptr;
    wxCheckBox* includeBox_ = nullptr;
    std::wstring note_;
    std::wstring email_;
    bool include_ = true;
};

}  // namespace diag
