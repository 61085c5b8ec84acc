/*
 * Edits the prefix, suffix and letter case kept in the application options. The constructor builds
 * the controls without labels, OnInitDialog fills in the translated texts and stored values, and
 * OnOK writes the controls back. Leaving the dialog any other way changes no option.
 */
#include "picture/ui/rename_dlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/app_options.h"
#include "picture/ui/dialog_support.h"
#include "ui/core/wx_text.h"

namespace picture {

CRenameDialog::CRenameDialog(wxWindow* parent) : wxDialog(parent, wxID_ANY, "Rename Files") {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, wxSize(8, 6));
    grid->AddGrowableCol(1);
    usePrefix_ = new wxCheckBox(this, kIdRenamePrefixBox, wxString());
    prefix_ = new wxTextCtrl(this, kIdRenamePrefix, wxString(), wxDefaultPosition, wxSize(160, -1));
    useSuffix_ = new wxCheckBox(this, kIdRenameSuffixBox, wxString());
    suffix_ = new wxTextCtrl(this, kIdRenameSuffix, wxString(), wxDefaultPosition, wxSize(160, -1));
    case_ = new wxChoice(this, kIdRenameCase);
    grid->Add(usePrefix_, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(prefix_, 1, wxEXPAND);
    grid->Add(useSuffix_, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(suffix_, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, kIdRenameCaseLabel, wxString()), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(case_, 1, wxEXPAND);
    top->Add(grid, 0, wxEXPAND | wxALL, 10);
    AddOkCancel(this, top, "Cancel");
    Bind(wxEVT_BUTTON, &CRenameDialog::OnOK, this, wxID_OK);
    usePrefix_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnAddPrefix(); });
    useSuffix_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnAddSuffix(); });
    // Runs once all controls exist, and before Fit, because the translated labels decide how wide
    // the dialog must be.
    OnInitDialog();
    Fit();
    CentreOnParent();
}

void CRenameDialog::OnInitDialog() {
    const app::AppOptions& o = app::AppOptions::Instance();
    SetTitle(Tr(L"IDC_STATIC_RENAME"));
    usePrefix_->SetLabel(Tr(L"IDC_CHECK_PREFIX"));
    useSuffix_->SetLabel(Tr(L"IDC_CHECK_SUFFIX"));
    FindWindow(kIdRenameCaseLabel)->SetLabel(Tr(L"IDC_STATIC_CASE"));
    // The position in this list is the stored value: 0 for OLDCASE, 1 for LOWERCASE, 2 for
    // UPPERCASE.
    for (const wchar_t* key : {L"OLDCASE", L"LOWERCASE", L"UPPERCASE"}) case_->Append(Tr(key));
    // A stored value outside the list leaves nothing selected; OnOK then finds -1 and keeps the
    // stored value.
    if (o.m_renameCase >= 0 && o.m_renameCase <= 2) case_->SetSelection(o.m_renameCase);
    usePrefix_->SetValue(o.m_usePrefix != 0);
    useSuffix_->SetValue(o.m_useSuffix != 0);
    prefix_->ChangeValue(ui::ToWx(o.m_prefix));
    suffix_->ChangeValue(ui::ToWx(o.m_suffix));
    // SetValue on a checkbox sends no event, so the fields are enabled or disabled by hand here.
    OnAddPrefix();
    OnAddSuffix();
}

void CRenameDialog::OnAddPrefix() { prefix_->Enable(usePrefix_->GetValue()); }
void CRenameDialog::OnAddSuffix() { suffix_->Enable(useSuffix_->GetValue()); }

void CRenameDialog::OnOK(wxCommandEvent&) {
    app::AppOptions& o = app::AppOptions::Instance();
    // Both texts are stored even when their box is unticked, so they are back when the dialog
    // opens again. Longer input is cut to kMaxAffix characters.
    o.m_suffix = ui::FromWx(suffix_->GetValue()).substr(0, app::AppOptions::kMaxAffix);
    o.m_prefix = ui::FromWx(prefix_->GetValue()).substr(0, app::AppOptions::kMaxAffix);
    if (case_->GetSelection() >= 0) o.m_renameCase = case_->GetSelection();
    o.m_usePrefix = usePrefix_->GetValue() ? 1 : 0;
    o.m_useSuffix = useSuffix_->GetValue() ? 1 : 0;
    EndModal(wxID_OK);
}

}  // namespace picture
