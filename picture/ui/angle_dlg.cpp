/*
 * Asks for a free rotation angle with its interpolation, overflow method and size choice, and
 * keeps them in the shared options that the transform step can read. The constructor creates the
 * controls without texts and then calls OnInitDialog to fill them. Only OnOK writes to the
 * options, and only after the angle has been accepted.
 */
#include "picture/ui/angle_dlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>
#include <string>

#include "app/app_options.h"
#include "picture/ui/dialog_support.h"

namespace picture {

CAngleDlg::CAngleDlg(wxWindow* parent) : wxDialog(parent, wxID_ANY, "Rotate") {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, wxSize(8, 6));
    grid->AddGrowableCol(1);
    angle_ = new wxTextCtrl(this, kIdAngle);
    interpolation_ = new wxChoice(this, kIdAngleInterpolation);
    overflow_ = new wxChoice(this, kIdAngleOverflow);
    for (auto [label, control] : {std::pair<int, wxWindow*>{kIdAngleLabel, angle_},
                                  {kIdAngleInterpolationLabel, interpolation_},
                                  {kIdAngleOverflowLabel, overflow_}}) {
        grid->Add(new wxStaticText(this, label, wxString()), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(control, 1, wxEXPAND);
    }
    top->Add(grid, 0, wxEXPAND | wxALL, 10);
    keepSize_ = new wxCheckBox(this, kIdAngleKeepSize, wxString());
    top->Add(keepSize_, 0, wxLEFT | wxRIGHT, 10);
    AddOkCancel(this, top);
    // The handler does not skip the event, so OK closes the dialog only through EndModal in OnOK.
    Bind(wxEVT_BUTTON, &CAngleDlg::OnOK, this, wxID_OK);
    // Needs all controls in place, as it looks labels up by id. Fit follows it, so that the dialog
    // is sized for the translated texts.
    OnInitDialog();
    Fit();
    CentreOnParent();
}

void CAngleDlg::OnInitDialog() {
    const app::AppOptions& o = app::AppOptions::Instance();
    SetTitle(Tr(L"ROTATE"));
    FindWindow(kIdAngleLabel)->SetLabel(Tr(L"IDC_STATIC_ANGLE"));
    FindWindow(kIdAngleInterpolationLabel)->SetLabel(Tr(L"IDC_STATIC_INTERPOLATION"));
    FindWindow(kIdAngleOverflowLabel)->SetLabel(Tr(L"IDC_STATIC_OWER_METHOD"));
    keepSize_->SetLabel(Tr(L"IDC_CHECK_KEEP_SIZE"));
    FindWindow(wxID_CANCEL)->SetLabel(Tr(L"IDCANCEL"));
    // Rows follow the table that OnOK uses to turn a row back into a method, so both must keep the
    // same order.
    for (int method : kRotationInterpolationRows)
        interpolation_->Append(Tr(L"INTERPOL" + std::to_wstring(method)));
    // The text numbers start at 1 but the rows at 0: OWERFLOW1 is row 0.
    for (int i = 1; i <= 7; ++i) overflow_->Append(Tr(L"OWERFLOW" + std::to_wstring(i)));
    // Both lists open on their first row, whatever the record holds.
    interpolation_->SetSelection(0);
    overflow_->SetSelection(0);
    // ChangeValue sets the text without sending a text-changed event.
    angle_->ChangeValue(wxString::Format("%d", static_cast<int>(o.m_freeAngle)));
    keepSize_->SetValue(o.m_rotateKeepSize != 0);
}

void CAngleDlg::OnOK(wxCommandEvent&) {
    const auto angle = ReadRealNumber(angle_, 0, 360);
    // Without a usable angle the dialog stays open and no option has been touched.
    if (!angle) return;
    app::AppOptions& o = app::AppOptions::Instance();
    // Whole degrees toward zero; a full turn is no turn.
    const int degrees = static_cast<int>(std::trunc(*angle)) % 360;
    o.m_freeAngle = static_cast<std::uint16_t>(degrees);
    o.m_rotateKeepSize = keepSize_->GetValue() ? 1 : 0;
    const int interpolationRow = interpolation_->GetSelection();
    // With nothing selected the row is -1, and the stored method is kept.
    if (interpolationRow >= 0 && interpolationRow < 7)
        o.m_rotateInterpolation = kRotationInterpolationRows[interpolationRow];
    const int overflowRow = overflow_->GetSelection();
    if (overflowRow >= 0 && overflowRow < 7) {
        // The row number itself is the fill choice: in the transform step 0 takes the colour of
        // pixel (0, 0) and 1 takes black. The table gives the overflow method for the same row, so
        // the two are stored together.
        o.m_rotateFillChoice = overflowRow;
        o.m_rotateOverflow = kRotationOverflowRows[overflowRow];
    }
    EndModal(wxID_OK);
}

}  // namespace picture
