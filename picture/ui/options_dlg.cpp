/*
 * Edits the conversion settings and the program language in one modal form. The constructor builds
 * the controls and then calls OnInitDialog, which sets the texts, fills the lists and shows the
 * current record. OnOK reads the number fields first, then writes the record, switches the
 * language if another row was chosen, and saves. The lists carry no data of their own: a row
 * number is the link to TiffCompressionTable, to the interpolation number and to languageNames_,
 * so the filling order and the reading in OnOK must agree.
 */
#include "picture/ui/options_dlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <string>

#include "app/app_options.h"
#include "locale/locale_manager.h"
#include "picture/ui/dialog_support.h"
#include "picture/ui/range_check.h"
#include "ui/core/wx_text.h"

namespace picture {

// List row and table index are the same. A row with `isKey` set has its text looked up by Tr; the
// others show theirs as written. The code is what goes into the record, so choosing LZW in row 2
// stores 5.
const TiffCompressionRow TiffCompressionTable[7] = {
    {L"IDC_RADIO2", true, 0},    {L"IDC_RADIO3", true, 1}, {L"LZW", false, 5},
    {L"PackBits", false, 32773}, {L"JPEG", false, 7},      {L"Deflate", false, 32946},
    {L"AdobeDeflate", false, 8},
};

namespace {

wxString NumberText(long v) { return wxString::Format("%ld", v); }

// FindWindow also searches the children of the group boxes, where the radio buttons live. The
// result is null for an unknown id or another control type, and the callers use it untested, so
// each id they pass must belong to a control of that type.
template <class T>
T* Find(wxWindow* w, int id) {
    return dynamic_cast<T*>(w->FindWindow(id));
}

}  // namespace

COptionsDlg::COptionsDlg(wxWindow* parent, std::function<void()> applyLanguage)
    : wxDialog(parent, wxID_ANY, "Options"), applyLanguage_(std::move(applyLanguage)) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, wxSize(8, 6));
    grid->AddGrowableCol(1);
    auto row = [&](int labelId, wxWindow* control) {
        grid->Add(new wxStaticText(this, labelId, wxString()), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(control, 1, wxEXPAND);
    };
    language_ = new wxChoice(this, kIdOptLanguage);
    row(kIdOptLanguageLabel, language_);
    interpolation_ = new wxChoice(this, kIdOptInterpolation);
    row(kIdOptInterpolationLabel, interpolation_);
    xDpi_ = new wxTextCtrl(this, kIdOptXDpi);
    row(kIdOptXDpiLabel, xDpi_);
    yDpi_ = new wxTextCtrl(this, kIdOptYDpi);
    row(kIdOptYDpiLabel, yDpi_);
    top->Add(grid, 0, wxEXPAND | wxALL, 10);

    auto* jpeg = new wxStaticBoxSizer(new wxStaticBox(this, kIdOptJpegGroup, wxString()), wxVERTICAL);
    // The controls of a group are children of its static box rather than of the dialog, as
    // wxWidgets advises for a wxStaticBoxSizer.
    wxWindow* jb = jpeg->GetStaticBox();
    auto* qualityRow = new wxBoxSizer(wxHORIZONTAL);
    qualityRow->Add(new wxStaticText(jb, kIdOptQualityLabel, wxString()), 0,
                    wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    qualityEdit_ = new wxTextCtrl(jb, kIdOptQualityEdit, wxString(), wxDefaultPosition, wxSize(60, -1));
    // The field only displays the quality; the user changes it through the slider.
    qualityEdit_->Disable();
    qualityRow->Add(qualityEdit_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    quality_ = new wxSlider(jb, kIdOptQualitySlider, 90, 1, 100);
    qualityRow->Add(quality_, 1, wxALIGN_CENTER_VERTICAL);
    jpeg->Add(qualityRow, 0, wxEXPAND | wxALL, 4);
    auto* jpegRadios = new wxBoxSizer(wxHORIZONTAL);
    jpegRadios->Add(
        new wxRadioButton(jb, kIdOptBaseline, wxString(), wxDefaultPosition, wxDefaultSize, wxRB_GROUP), 0,
        wxRIGHT, 12);
    jpegRadios->Add(new wxRadioButton(jb, kIdOptProgressive, wxString()), 0, wxRIGHT, 12);
    jpegRadios->Add(new wxCheckBox(jb, kIdOptOptimize, wxString()));
    jpeg->Add(jpegRadios, 0, wxALL, 4);
    top->Add(jpeg, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);

    auto* tiff = new wxStaticBoxSizer(new wxStaticBox(this, kIdOptTiffGroup, wxString()), wxVERTICAL);
    tiff_ = new wxChoice(tiff->GetStaticBox(), kIdOptTiff);
    tiff->Add(tiff_, 0, wxEXPAND | wxALL, 4);
    top->Add(tiff, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);

    auto* lower = new wxBoxSizer(wxHORIZONTAL);
    auto* gif = new wxStaticBoxSizer(new wxStaticBox(this, kIdOptGifGroup, wxString()), wxVERTICAL);
    wxWindow* gb = gif->GetStaticBox();
    gif->Add(new wxRadioButton(gb, kIdOptGifLzw, wxString(), wxDefaultPosition, wxDefaultSize, wxRB_GROUP), 0,
             wxALL, 3);
    gif->Add(new wxRadioButton(gb, kIdOptGifNone, wxString()), 0, wxALL, 3);
    gif->Add(new wxRadioButton(gb, kIdOptGifRle, wxString()), 0, wxALL, 3);
    lower->Add(gif, 1, wxEXPAND | wxRIGHT, 10);
    auto* png = new wxStaticBoxSizer(new wxStaticBox(this, kIdOptPngGroup, wxString()), wxVERTICAL);
    wxWindow* pb = png->GetStaticBox();
    png->Add(new wxRadioButton(pb, kIdOptPngPlain, wxString(), wxDefaultPosition, wxDefaultSize, wxRB_GROUP),
             0, wxALL, 3);
    png->Add(new wxRadioButton(pb, kIdOptPngInterlaced, wxString()), 0, wxALL, 3);
    lower->Add(png, 1, wxEXPAND);
    top->Add(lower, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);

    AddOkCancel(this, top);

    Bind(wxEVT_BUTTON, &COptionsDlg::OnOK, this, wxID_OK);
    // One movement of the slider may raise both events. The handler merely copies the value, so
    // running twice makes no difference.
    quality_->Bind(wxEVT_SCROLL_THUMBRELEASE, &COptionsDlg::OnReleasedCaptureQuality, this);
    quality_->Bind(wxEVT_SCROLL_CHANGED, &COptionsDlg::OnReleasedCaptureQuality, this);
    // All controls, including the Cancel button from AddOkCancel, must exist by now, and Fit comes
    // afterwards because the labels decide the size.
    OnInitDialog();
    Fit();
    CentreOnParent();
}

void COptionsDlg::OnInitDialog() {
    const app::AppOptions& o = app::AppOptions::Instance();
    SetTitle(Tr(L"IDC_OPTIONS"));
    static constexpr std::pair<int, const wchar_t*> kTexts[] = {
        {kIdOptLanguageLabel, L"STATIC_LANGUAGE"}, {kIdOptInterpolationLabel, L"IDC_STATIC_INTERPOLATION"},
        {kIdOptXDpiLabel, L"IDC_STATIC_XDPI"},     {kIdOptYDpiLabel, L"IDC_STATIC_YDPI"},
        {kIdOptJpegGroup, L"IDC_STATIC_JPEG"},     {kIdOptQualityLabel, L"IDC_JPEG_QUALITY"},
        {kIdOptBaseline, L"IDC_RADIO_BASE"},       {kIdOptProgressive, L"IDC_RADIO_PRO"},
        {kIdOptOptimize, L"IDC_OPTIMIZE"},         {kIdOptTiffGroup, L"IDC_STATIC_TIFF"},
        {kIdOptGifGroup, L"IDC_STATIC_GIF"},       {kIdOptGifLzw, L"IDC_RADIO9"},
        {kIdOptGifNone, L"IDC_RADIO10"},           {kIdOptGifRle, L"IDC_RADIO11"},
        {kIdOptPngGroup, L"IDC_STATIC_PNG"},       {kIdOptPngPlain, L"IDC_RADIO12"},
        {kIdOptPngInterlaced, L"IDC_RADIO13"},     {wxID_CANCEL, L"IDCANCEL"},
    };
    for (const auto& [id, key] : kTexts)
        if (wxWindow* w = FindWindow(id)) w->SetLabel(Tr(key));

    // Appended in table order, which OnOK relies on when it turns the selected row back into a
    // code.
    for (const auto& row : TiffCompressionTable) tiff_->Append(row.isKey ? Tr(row.text) : wxString(row.text));
    // The numbers begin at 1 and the rows at 0, so row 0 shows INTERPOL1 and stands for method 1.
    for (int i = 1; i <= 18; ++i) interpolation_->Append(Tr(L"INTERPOL" + std::to_wstring(i)));

    // The first TIFF row of the record's code; none when no row has it.
    for (int i = 0; i < 7; ++i)
        if (TiffCompressionTable[i].code == o.m_tiffCompression) {
            tiff_->SetSelection(i);
            break;
        }
    // Any value other than 1 or 2 selects the LZW button, and OK then stores it as 0.
    const int gifId = o.m_gifCompression == 1   ? kIdOptGifNone
                      : o.m_gifCompression == 2 ? kIdOptGifRle
                                                : kIdOptGifLzw;
    Find<wxRadioButton>(this, gifId)->SetValue(true);
    Find<wxRadioButton>(this, o.m_pngInterlace == 1 ? kIdOptPngInterlaced : kIdOptPngPlain)->SetValue(true);
    // Two bits of the JPEG options are shown: 16 selects progressive and 8 ticks optimize. A
    // record value of 24 therefore turns both on, and 9 means baseline with optimize.
    Find<wxRadioButton>(this, (o.m_jpegOptions & 16) ? kIdOptProgressive : kIdOptBaseline)->SetValue(true);
    Find<wxCheckBox>(this, kIdOptOptimize)->SetValue((o.m_jpegOptions & 8) != 0);
    // Filled from the record and not from the slider, so a quality above the slider's limit of 100
    // is still shown as stored.
    qualityEdit_->ChangeValue(NumberText(o.m_jpegQuality));
    quality_->SetValue(o.m_jpegQuality);
    xDpi_->ChangeValue(NumberText(o.m_xDpi));
    yDpi_->ChangeValue(NumberText(o.m_yDpi));
    // A number outside the list leaves no row selected, and OnOK then keeps the record's value.
    if (o.m_interpolation >= 1 && o.m_interpolation <= 18)
        interpolation_->SetSelection(o.m_interpolation - 1);

    // Each language's name comes from the table's list; the current language
    // is never switched to read them.
    std::wstring locale;
    {
        // The lock is held just long enough to copy the name, and is released before the language
        // list is fetched.
        auto lock = app::AppOptions::Instance().settings.Lock();
        locale = o.settings.Locale;
    }
    // When no language matches the stored name, row 0 is shown and also counts as the row at
    // opening, so OK leaves the setting alone unless another row is picked.
    languageRowAtOpen_ = 0;
    for (const auto& [code, name] : locale::LocaleManager::GetInstance().GetLanguages()) {
        // The size before the push_back is the row this name is about to get.
        if (name == locale) languageRowAtOpen_ = static_cast<int>(languageNames_.size());
        languageNames_.push_back(name);
        language_->Append(ui::ToWx(name));
    }
    if (!languageNames_.empty()) language_->SetSelection(languageRowAtOpen_);
}

void COptionsDlg::OnReleasedCaptureQuality(wxScrollEvent& event) {
    qualityEdit_->ChangeValue(NumberText(quality_->GetValue()));
    event.Skip();
}

// The three number fields are checked before the first write, so a refused value leaves the record
// unchanged and the dialog open.
void COptionsDlg::OnOK(wxCommandEvent&) {
    const std::wstring positive = PositiveIntegerMessage();
    // The limit is 255 although the slider ends at 100, so a higher quality from the record passes
    // through OK unchanged if the slider was not moved.
    const auto quality = ReadWholeNumber(qualityEdit_, 1, 255);
    if (!quality) return;
    // The extra message is used for text that is no number; a number such as 6000 gets the range
    // message for 1 to 5000.
    const auto xDpi = ReadWholeNumber(xDpi_, 1, 5000, &positive);
    if (!xDpi) return;
    const auto yDpi = ReadWholeNumber(yDpi_, 1, 5000, &positive);
    if (!yDpi) return;

    app::AppOptions& o = app::AppOptions::Instance();
    const int tiffRow = tiff_->GetSelection();
    // Without a selection, which happens when the record's code is in no row, the code is kept.
    if (tiffRow >= 0 && tiffRow < 7)
        o.m_tiffCompression = static_cast<std::uint16_t>(TiffCompressionTable[tiffRow].code);
    o.m_gifCompression = Find<wxRadioButton>(this, kIdOptGifNone)->GetValue()  ? 1
                         : Find<wxRadioButton>(this, kIdOptGifRle)->GetValue() ? 2
                                                                               : 0;
    o.m_pngInterlace = Find<wxRadioButton>(this, kIdOptPngInterlaced)->GetValue() ? 1 : 0;
    // The value is rebuilt from the buttons, so other bits of the old one are not carried over.
    // Progressive with optimize gives 16 + 8 = 24, and baseline alone gives 1.
    o.m_jpegOptions =
        static_cast<std::uint16_t>((Find<wxRadioButton>(this, kIdOptProgressive)->GetValue() ? 16 : 1) +
                                   (Find<wxCheckBox>(this, kIdOptOptimize)->GetValue() ? 8 : 0));
    o.m_jpegQuality = static_cast<std::uint8_t>(*quality);
    o.m_xDpi = static_cast<std::uint16_t>(*xDpi);
    o.m_yDpi = static_cast<std::uint16_t>(*yDpi);
    if (interpolation_->GetSelection() >= 0) o.m_interpolation = interpolation_->GetSelection() + 1;

    const int row = language_->GetSelection();
    // The language is touched only when the row differs from the one at opening, which spares the
    // reload and the callback after an ordinary OK.
    if (row >= 0 && row != languageRowAtOpen_ && row < static_cast<int>(languageNames_.size())) {
        const std::wstring& name = languageNames_[static_cast<std::size_t>(row)];
        locale::LocaleManager::GetInstance().SelectLanguageByName(name);
        // Runs after the new language is selected, so texts fetched in the callback come from it.
        // The settings lock is taken only afterwards and is not held during the call.
        if (applyLanguage_) applyLanguage_();
        auto lock = o.settings.Lock();
        o.settings.Locale = name;
    }
    // Comes after the language block so that the new Locale is part of what is saved, and the lock
    // taken there has been released by then.
    o.Save();
    EndModal(wxID_OK);
}

// Blocks until the dialog is closed. The return value is wxID_OK when the settings were stored, as
// OnOK ends the dialog with it.
int ShowOptionsDialog(wxWindow* parent, std::function<void()> applyLanguage) {
    COptionsDlg dialog(parent, std::move(applyLanguage));
    return dialog.ShowModal();
}

}  // namespace picture
