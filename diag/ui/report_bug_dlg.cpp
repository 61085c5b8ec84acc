/*
 * Shows the bug report form and keeps what the user entered. The constructor builds the controls
 * from ready texts, RunModal shows the dialog, and OnSend copies the fields into members before
 * closing it. After a cancel those members were not filled from the controls, so the result of
 * RunModal should be looked at first.
 */
#include "diag/ui/report_bug_dlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "ui/core/wx_text.h"

namespace diag {

using ui::FromWx;
using ui::ToWx;

// The dialog is 300 x 190 dialog units; the controls follow each other in
// the order and widths of that layout (286 units wide, the address field
// beside its label, the buttons at the bottom right).
CReportBugDlg::CReportBugDlg(wxWindow* parent, const ReportDialogTexts& texts)
    : wxDialog(parent, wxID_ANY, ToWx(texts.title), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE) {
    // One dialog unit in whole pixels; the sizes below are multiples of it, so the layout follows
    // the dialog's font. Two margins of 7 and the width of 286 make the 300 units.
    const wxSize unit = ConvertDialogToPixels(wxSize(1, 1));
    const int margin = 7 * unit.x;
    const int width = 286 * unit.x;

    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* intro = new wxStaticText(this, wxID_ANY, ToWx(texts.intro));
    // Wrapped before the final fit, so the dialog's height allows for all the lines.
    intro->Wrap(width);
    top->Add(intro, 0, wxLEFT | wxRIGHT | wxTOP, margin);
    top->Add(new wxStaticText(this, wxID_ANY, ToWx(texts.what)), 0, wxLEFT | wxRIGHT | wxTOP, margin);
    // Multi-line with its own Enter: Enter starts a new line, it does not send.
    noteCtrl_ = new wxTextCtrl(this, report_ids::kNote, wxEmptyString, wxDefaultPosition,
                               wxSize(width, 55 * unit.y), wxTE_MULTILINE | wxTE_PROCESS_ENTER | wxVSCROLL);
    top->Add(noteCtrl_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, margin);

    auto* emailRow = new wxBoxSizer(wxHORIZONTAL);
    emailRow->Add(
        new wxStaticText(this, wxID_ANY, ToWx(texts.email), wxDefaultPosition, wxSize(62 * unit.x, -1)), 0,
        wxALIGN_CENTER_VERTICAL);
    // Label 62, gap 3 and field 221 add up to the 286 units of the note above.
    emailCtrl_ =
        new wxTextCtrl(this, report_ids::kEmail, wxEmptyString, wxDefaultPosition, wxSize(221 * unit.x, -1));
    emailRow->Add(emailCtrl_, 1, wxLEFT, 3 * unit.x);
    top->Add(emailRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, margin);

    includeBox_ = new wxCheckBox(this, report_ids::kIncludeDiagnostics, ToWx(texts.diagnose));
    includeBox_->SetValue(true);
    top->Add(includeBox_, 0, wxLEFT | wxRIGHT | wxTOP, margin);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* send = new wxButton(this, wxID_OK, ToWx(texts.send), wxDefaultPosition, wxSize(52 * unit.x, -1));
    send->SetDefault();
    buttons->Add(send, 0, wxRIGHT, 4 * unit.x);
    buttons->Add(
        new wxButton(this, wxID_CANCEL, ToWx(texts.cancel), wxDefaultPosition, wxSize(52 * unit.x, -1)));
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, margin);

    // From here the dialog owns the sizers; the controls belong to it as their parent, so nothing
    // is deleted by hand.
    SetSizerAndFit(top);
    SetMinSize(GetSize());
    CentreOnParent();
    noteCtrl_->SetFocus();
    Bind(wxEVT_BUTTON, &CReportBugDlg::OnSend, this, wxID_OK);
}

// Any way of closing other than Send counts as a cancel.
int CReportBugDlg::RunModal() { return ShowModal() == wxID_OK ? wxID_OK : wxID_CANCEL; }

// The event is not skipped, so wxDialog's own handling of wxID_OK does not run and EndModal must
// be called here.
void CReportBugDlg::OnSend(wxCommandEvent&) {
    note_ = FromWx(noteCtrl_->GetValue());
    email_ = FromWx(emailCtrl_->GetValue());
    include_ = includeBox_->GetValue();
    EndModal(wxID_OK);
}

}  // namespace diag
