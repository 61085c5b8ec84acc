/*
 * Builds and runs a modal form over the canvas fields of the shared AppOptions record. The
 * constructor creates the controls, binds their events and then calls OnInitDialog, which copies
 * the record into them. From then on the size lives in the two text fields and the colour in
 * colour_, and the spin buttons, presets and swatch only mirror or change those. OnBnClickedOk
 * checks both numbers and writes the record in one go, so closing the dialog any other way leaves
 * it untouched.
 */
#include "picture/ui/canvas_dlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/generic/statbmpg.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "picture/ui/dialog_support.h"
#include "picture/ui/range_check.h"
#include "ui/core/wx_prompt.h"
#include "ui/core/wx_text.h"

namespace picture {
namespace {

// One row of the preset list: the text shown and the size that picking it puts into the two
// fields.
struct CanvasPreset {
    const char* text;
    int width, height;
};
// List row n stands for entry n - 1, because row 0 is the heading. A change in the number of
// entries must also be made in the bound of OnSelchangePresetSize.
constexpr CanvasPreset kCanvasPresets[14] = {
    {"100 x 75", 100, 75},       {"120 x 90", 120, 90},       {"160 x 120", 160, 120},
    {"200 x 150", 200, 150},     {"320 x 240", 320, 240},     {"400 x 300", 400, 300},
    {"640 x 480", 640, 480},     {"800 x 600", 800, 600},     {"1024 x 768", 1024, 768},
    {"1200 x 900", 1200, 900},   {"1280 x 1024", 1280, 1024}, {"1440 x 900", 1440, 900},
    {"1600 x 1200", 1600, 1200}, {"1600 x 1050", 1600, 1050},
};
constexpr int kSwatchWidth = 48;
constexpr int kSwatchHeight = 22;

// The edit follows its spin button, and the spin button the typed number.
void Pair(wxTextCtrl* edit, wxSpinButton* spin) {
    // A spin button's default range ends at 100, so the range has to be widened before a size such
    // as 1024 can be set.
    spin->SetRange(1, 10000);
    // ChangeValue sends no text event, so a spin step does not come back through the text handler
    // below.
    spin->Bind(wxEVT_SPIN,
               [edit](wxSpinEvent& e) { edit->ChangeValue(wxString::Format("%d", e.GetPosition())); });
    // This runs for typing and for SetValue calls alike, which is how the initial values and the
    // presets reach the spin button.
    edit->Bind(wxEVT_TEXT, [edit, spin](wxCommandEvent&) {
        const auto v = ParseWholeNumber(ui::FromWx(edit->GetValue()));
        // Text that is no number or lies outside the range leaves the spin button where it was.
        // Typing 12000 passes through 1200, and the button stays at 1200; the refusal itself waits
        // for OK.
        if (v && *v >= 1 && *v <= 10000) spin->SetValue(static_cast<int>(*v));
    });
}

}  // namespace

CCanvasDlg::CCanvasDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Canvas Size"), colour_(app::AppOptions::Instance().m_canvasColour) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    use_ = new wxCheckBox(this, kIdCanvasUse, wxString());
    top->Add(use_, 0, wxALL, 10);
    auto* grid = new wxFlexGridSizer(3, wxSize(8, 6));
    // The member pointers come in by reference and are assigned before Pair runs, because Pair's
    // handlers keep copies of the pointers.
    auto sizeRow = [&](int labelId, int editId, int spinId, wxTextCtrl*& edit, wxSpinButton*& spin) {
        grid->Add(new wxStaticText(this, labelId, wxString()), 0, wxALIGN_CENTER_VERTICAL);
        edit = new wxTextCtrl(this, editId, wxString(), wxDefaultPosition, wxSize(80, -1));
        grid->Add(edit, 0);
        spin =
            new wxSpinButton(this, spinId, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL | wxSP_ARROW_KEYS);
        grid->Add(spin, 0, wxALIGN_CENTER_VERTICAL);
        Pair(edit, spin);
    };
    sizeRow(kIdCanvasWidthLabel, kIdCanvasWidth, kIdCanvasWidthSpin, width_, widthSpin_);
    sizeRow(kIdCanvasHeightLabel, kIdCanvasHeight, kIdCanvasHeightSpin, height_, heightSpin_);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(grid, 0, wxRIGHT, 16);
    auto* right = new wxBoxSizer(wxVERTICAL);
    presets_ = new wxChoice(this, kIdCanvasPresets);
    right->Add(presets_, 0, wxEXPAND | wxBOTTOM, 8);
    auto* colourRow = new wxBoxSizer(wxHORIZONTAL);
    colourRow->Add(new wxStaticText(this, kIdCanvasColourLabel, wxString()), 0,
                   wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    swatch_ = new wxGenericStaticBitmap(this, kIdCanvasColour, wxBitmap(), wxDefaultPosition,
                                        wxSize(kSwatchWidth, kSwatchHeight), wxBORDER_SIMPLE);
    swatch_->SetCursor(wxCursor(wxCURSOR_HAND));
    colourRow->Add(swatch_, 0, wxALIGN_CENTER_VERTICAL);
    right->Add(colourRow, 0);
    row->Add(right, 1);
    top->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    // This comes after the last row because it puts the buttons at the bottom and installs the
    // sizer. It also creates the Cancel button that OnInitDialog looks up by id.
    AddOkCancel(this, top);

    Bind(wxEVT_BUTTON, &CCanvasDlg::OnBnClickedOk, this, wxID_OK);
    use_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnUseCanvas(); });
    presets_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnSelchangePresetSize(); });
    swatch_->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) { OnPickColour(); });
    // The texts and values need all the controls to exist, and Fit has to follow them so that the
    // dialog is measured with its translated labels.
    OnInitDialog();
    Fit();
    CentreOnParent();
}

void CCanvasDlg::OnInitDialog() {
    const app::AppOptions& o = app::AppOptions::Instance();
    SetTitle(Tr(L"CANV_SIZE"));
    use_->SetLabel(Tr(L"USE_CANVAS"));
    FindWindow(kIdCanvasWidthLabel)->SetLabel(Tr(L"NEW_CANV_W"));
    FindWindow(kIdCanvasHeightLabel)->SetLabel(Tr(L"NEW_CANV_H"));
    FindWindow(kIdCanvasColourLabel)->SetLabel(Tr(L"BACK_COLOR"));
    FindWindow(wxID_CANCEL)->SetLabel(Tr(L"IDCANCEL"));
    presets_->Append(Tr(L"PICK_SIZE"));
    for (const auto& p : kCanvasPresets) presets_->Append(p.text);
    presets_->SetSelection(0);
    // SetValue rather than ChangeValue, as the text event it sends moves the paired spin button to
    // the same number.
    width_->SetValue(wxString::Format("%d", o.m_canvasWidth));
    height_->SetValue(wxString::Format("%d", o.m_canvasHeight));
    use_->SetValue(o.m_useCanvas != 0);
    // Brings the enabled state into line with the checkbox and draws the swatch for the first
    // time.
    OnUseCanvas();
}

void CCanvasDlg::OnUseCanvas() {
    const bool on = use_->GetValue();
    for (int id :
         {kIdCanvasWidthLabel, kIdCanvasWidth, kIdCanvasWidthSpin, kIdCanvasHeightLabel, kIdCanvasHeight,
          kIdCanvasHeightSpin, kIdCanvasPresets, kIdCanvasColourLabel, kIdCanvasColour})
        FindWindow(id)->Enable(on);
    UpdateSwatch();
}

void CCanvasDlg::OnSelchangePresetSize() {
    const int row = presets_->GetSelection();
    // Row 0 is the heading and changes nothing. Row 8, for example, takes entry 7 and fills in 800
    // and 600.
    if (row >= 1 && row <= 14) {
        width_->SetValue(wxString::Format("%d", kCanvasPresets[row - 1].width));
        height_->SetValue(wxString::Format("%d", kCanvasPresets[row - 1].height));
    }
    UpdateSwatch();
    // Going back to the heading lets the same preset be picked twice running; setting the
    // selection from code sends no choice event.
    presets_->SetSelection(0);
}

void CCanvasDlg::OnPickColour() {
    // The method is public, so it tests the checkbox itself instead of relying on the disabled
    // swatch.
    if (!use_->GetValue()) return;
    if (const auto chosen = ui::Prompt().ChooseColour(colour_)) {
        colour_ = *chosen;
        UpdateSwatch();
    }
}

void CCanvasDlg::UpdateSwatch() {
    swatch_->SetBitmap(CreateColourSwatch(kSwatchWidth, kSwatchHeight, colour_));
    swatch_->Refresh();
}

// Both sizes are read before anything is written, so a refused height does not leave a new width
// in the record. They are checked even when the canvas is switched off. A refusal returns without
// EndModal, which keeps the dialog open for a correction.
void CCanvasDlg::OnBnClickedOk(wxCommandEvent&) {
    const auto width = ReadWholeNumber(width_, 1, 10000);
    if (!width) return;
    const auto height = ReadWholeNumber(height_, 1, 10000);
    if (!height) return;
    app::AppOptions& o = app::AppOptions::Instance();
    o.m_canvasColour = colour_;
    o.m_canvasHeight = static_cast<std::int32_t>(*height);
    o.m_canvasWidth = static_cast<std::int32_t>(*width);
    o.m_useCanvas = use_->GetValue() ? 1 : 0;
    EndModal(wxID_OK);
}

}  // namespace picture
