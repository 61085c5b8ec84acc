/*
 * Edits the text and the logo watermark on two notebook pages that share one class. The controls
 * write straight into the live option records, so each page's preview can follow every change, and
 * RunWatermarkEditor keeps copies to put back when the dialog does not end with OK. A page builds
 * only the controls of its mode; methods used by both modes therefore test the other mode's
 * pointers for null. Handlers change the record first and refresh the preview last.
 */
#include "picture/ui/watermark_dlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/generic/statbmpg.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdlib>

#include "locale/locale_manager.h"
#include "picture/ui/dialog_support.h"
#include "picture/ui/dib_static.h"
#include "picture/ui/range_check.h"
#include "ui/core/wx_prompt.h"
#include "ui/core/wx_text.h"

namespace picture {
namespace {

constexpr int kSwatchWidth = 40;
constexpr int kSwatchHeight = 20;

// The record keeps lines separated by CR LF; the edit by LF.
std::wstring ToRecordText(const std::wstring& edit) {
    std::wstring out;
    for (wchar_t c : edit) {
        // Dropping any carriage return first and adding one before each line feed gives "a\r\nb"
        // for both "a\nb" and "a\r\nb", so no return is ever doubled.
        if (c == L'\r') continue;
        if (c == L'\n') out += L'\r';
        out += c;
    }
    return out;
}

std::wstring ToEditText(const std::wstring& record) {
    std::wstring out;
    for (wchar_t c : record)
        if (c != L'\r') out += c;
    return out;
}

// "Text|patterns|Text|patterns|" as filter pairs.
std::vector<std::pair<std::wstring, std::wstring>> Filters(const std::wstring& text) {
    std::vector<std::pair<std::wstring, std::wstring>> out;
    std::vector<std::wstring> parts;
    std::size_t start = 0;
    // Runs one step past the end so that the last part is closed as well. "A|*.a|B|*.b|" gives
    // five parts, the fifth empty.
    for (std::size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == L'|') {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    // A part without a partner, such as the empty one after the final bar, is left out, and an
    // empty name ends the list: "A|*.a||" gives one pair.
    for (std::size_t i = 0; i + 1 < parts.size() && !parts[i].empty(); i += 2)
        out.emplace_back(parts[i], parts[i + 1]);
    return out;
}

wxString IntText(long v) { return wxString::Format("%ld", v); }

}  // namespace

CWatermarkPage::CWatermarkPage(wxWindow* parent, bool textMode, app::WatermarkSettings* record,
                               const std::wstring& currentFile)
    : wxPanel(parent), textMode_(textMode), record_(record) {
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);

    if (textMode_) {
        auto* group = new wxStaticBoxSizer(new wxStaticBox(this, kIdWmTextGroup, wxString()), wxVERTICAL);
        // Controls inside the group are children of its box. Their button events still climb to
        // the page, which catches them by id.
        wxWindow* g = group->GetStaticBox();
        text_ = new wxTextCtrl(g, kIdWmText, wxString(), wxDefaultPosition, wxSize(260, 70), wxTE_MULTILINE);
        group->Add(text_, 0, wxEXPAND | wxALL, 4);
        auto* fontRow = new wxBoxSizer(wxHORIZONTAL);
        fontLabel_ = new wxStaticText(g, kIdWmFontLabel, wxString());
        fontRow->Add(fontLabel_, 1, wxALIGN_CENTER_VERTICAL);
        fontRow->Add(new wxButton(g, kIdWmFont, wxString()), 0);
        group->Add(fontRow, 0, wxEXPAND | wxALL, 4);
        auto* boxRow = new wxBoxSizer(wxHORIZONTAL);
        box_ = new wxCheckBox(g, kIdWmBox, wxString());
        boxRow->Add(box_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
        swatch_ = new wxGenericStaticBitmap(g, kIdWmBoxColour, wxBitmap(), wxDefaultPosition,
                                            wxSize(kSwatchWidth, kSwatchHeight), wxBORDER_SIMPLE);
        boxRow->Add(swatch_, 0, wxALIGN_CENTER_VERTICAL);
        boxRow->AddStretchSpacer();
        boxRow->Add(IconButton(g, kIdWmAlignLeft, "format-justify-left", "L"), 0, wxLEFT, 2);
        boxRow->Add(IconButton(g, kIdWmAlignCenter, "format-justify-center", "C"), 0, wxLEFT, 2);
        boxRow->Add(IconButton(g, kIdWmAlignRight, "format-justify-right", "R"), 0, wxLEFT, 2);
        group->Add(boxRow, 0, wxEXPAND | wxALL, 4);
        left->Add(group, 0, wxEXPAND | wxBOTTOM, 6);
    } else {
        auto* logoRow = new wxBoxSizer(wxHORIZONTAL);
        logoRow->Add(new wxButton(this, kIdWmLogo, wxString()), 0, wxALIGN_TOP | wxRIGHT, 8);
        logoPicture_ = new CDIBStatic(this, kIdWmLogoPicture, wxDefaultPosition, wxSize(140, 105));
        logoRow->Add(logoPicture_, 0);
        left->Add(logoRow, 0, wxEXPAND | wxBOTTOM, 6);
    }

    auto* transparencyRow = new wxBoxSizer(wxHORIZONTAL);
    transparencyRow->Add(new wxStaticText(this, kIdWmTransparencyLabel, wxString()), 0,
                         wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    transparency_ = new wxSlider(this, kIdWmTransparency, 0, 0, 100);
    transparencyRow->Add(transparency_, 1, wxALIGN_CENTER_VERTICAL);
    transparencyEdit_ = new wxTextCtrl(this, kIdWmTransparencyEdit, wxString(), wxDefaultPosition,
                                       wxSize(50, -1), wxTE_READONLY);
    transparencyRow->Add(transparencyEdit_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
    left->Add(transparencyRow, 0, wxEXPAND | wxBOTTOM, 6);

    auto* place = new wxStaticBoxSizer(new wxStaticBox(this, kIdWmPositionGroup, wxString()), wxVERTICAL);
    wxWindow* p = place->GetStaticBox();
    position_ = new wxChoice(p, kIdWmPosition);
    place->Add(position_, 0, wxEXPAND | wxALL, 4);
    auto* offsets = new wxFlexGridSizer(6, wxSize(6, 4));
    // Builds one label, edit and spin button and stores the two controls through the reference
    // parameters. The spin handler copies the edit pointer, because it runs long after this
    // lambda's parameters are gone.
    auto offsetRow = [&](int labelId, int editId, int spinId, wxTextCtrl*& edit, wxSpinButton*& spin) {
        offsets->Add(new wxStaticText(p, labelId, wxString()), 0, wxALIGN_CENTER_VERTICAL);
        edit = new wxTextCtrl(p, editId, wxString(), wxDefaultPosition, wxSize(60, -1));
        offsets->Add(edit, 0);
        spin = new wxSpinButton(p, spinId, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL | wxSP_ARROW_KEYS);
        spin->SetRange(-500, 500);
        offsets->Add(spin, 0, wxALIGN_CENTER_VERTICAL);
        // SetValue, unlike ChangeValue, sends a text event. That event runs OnChangeOffset, which
        // is how a spin click reaches the record.
        spin->Bind(wxEVT_SPIN, [edit](wxSpinEvent& e) { edit->SetValue(IntText(e.GetPosition())); });
        edit->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnChangeOffset(); });
    };
    offsetRow(kIdWmXLabel, kIdWmX, kIdWmXSpin, offsetX_, spinX_);
    offsetRow(kIdWmYLabel, kIdWmY, kIdWmYSpin, offsetY_, spinY_);
    place->Add(offsets, 0, wxALL, 4);
    left->Add(place, 0, wxEXPAND | wxBOTTOM, 6);
    clear_ = new wxButton(this, kIdWmClear, wxString());
    left->Add(clear_, 0);
    top->Add(left, 0, wxEXPAND | wxALL, 8);

    preview_ = new CDIBStatic(this, kIdWmPreview, wxDefaultPosition, wxSize(260, 200));
    top->Add(preview_, 1, wxEXPAND | wxALL, 8);
    SetSizer(top);

    if (textMode_) {
        text_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnChangeText(); });
        Bind(
            wxEVT_BUTTON, [this](wxCommandEvent&) { OnFont(); }, kIdWmFont);
        box_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnBackgroundBox(); });
        swatch_->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) { OnBackgroundColour(); });
        Bind(
            wxEVT_BUTTON, [this](wxCommandEvent&) { OnAlign(0); }, kIdWmAlignLeft);
        Bind(
            wxEVT_BUTTON, [this](wxCommandEvent&) { OnAlign(1); }, kIdWmAlignCenter);
        Bind(
            wxEVT_BUTTON, [this](wxCommandEvent&) { OnAlign(2); }, kIdWmAlignRight);
    } else {
        Bind(
            wxEVT_BUTTON, [this](wxCommandEvent&) { OnLogoImage(); }, kIdWmLogo);
    }
    position_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnSelchangePosition(); });
    // The preview is redrawn when the thumb is let go, not while it moves. The second event covers
    // changes made without dragging; where one drag raises both, the handler just stores the same
    // value twice.
    transparency_->Bind(wxEVT_SCROLL_THUMBRELEASE,
                        [this](wxScrollEvent&) { OnReleasedCaptureTransparency(); });
    transparency_->Bind(wxEVT_SCROLL_CHANGED, [this](wxScrollEvent&) { OnReleasedCaptureTransparency(); });
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnClear(); }, kIdWmClear);
    // Comes last, since it fills in controls of every group built above.
    OnInitDialog(currentFile);
}

void CWatermarkPage::OnInitDialog(const std::wstring& currentFile) {
    if (logoPicture_) logoPicture_->SetApplyOptions(false);
    static constexpr std::pair<int, const wchar_t*> kTexts[] = {
        {kIdWmFont, L"IDC_BUTTON_FONT"},
        {kIdWmBox, L"IDC_CHECK_BGCOLOR"},
        {kIdWmTextGroup, L"IDC_STATIC_WTEXT"},
        {kIdWmLogo, L"LOGO_IMAGE"},
        {kIdWmTransparencyLabel, L"IDC_STATIC_TRANSPARENCY"},
        {kIdWmPositionGroup, L"IDC_STATIC_POS"},
        {kIdWmXLabel, L"IDC_STATIC_XY"},
        {kIdWmYLabel, L"IDC_STATIC_XY2"},
    };
    // The table names controls of both modes. FindWindow searches the nested boxes too and returns
    // null for those this page has not built.
    for (const auto& [id, key] : kTexts)
        if (wxWindow* w = FindWindow(id)) w->SetLabel(Tr(key));
    clear_->SetLabel(Tr(textMode_ ? L"CLEAR_TEXT_WATERMARK" : L"CLEAR_LOGO_IMAGE"));
    // The position in this list is the stored value, from 0 for TOP_LEFT through 3 for CENTER to 6
    // for BOTTOM_RIGHT.
    for (const wchar_t* key : {L"TOP_LEFT", L"TOP_CENTER", L"TOP_RIGHT", L"CENTER", L"BOTTOM_LEFT",
                               L"BOTTOM_CENTER", L"BOTTOM_RIGHT"})
        position_->Append(Tr(key));

    // A reference to the live record, not a copy: what the handlers called below write is seen
    // here at once.
    const app::WatermarkSettings& r = *record_;
    if (r.m_position >= 0 && r.m_position < 7) position_->SetSelection(r.m_position);
    // ChangeValue sends no text event, so loading a field does not write it back to the record.
    offsetX_->ChangeValue(IntText(r.m_offsetX));
    offsetY_->ChangeValue(IntText(r.m_offsetY));
    // Only the spin button is held to its range. A stored offset of 800 stays 800 in the field and
    // the record, while the arrows count on from 500.
    spinX_->SetValue(std::clamp(r.m_offsetX, -500, 500));
    spinY_->SetValue(std::clamp(r.m_offsetY, -500, 500));
    if (textMode_) {
        text_->ChangeValue(ui::ToWx(ToEditText(r.m_text)));
        // Sets the edit's alignment and also turns a stored value outside 0 to 2 into 0 in the
        // record.
        OnAlign(r.m_align);
        UpdateFontLabel();
        box_->SetValue(r.m_backgroundBox);
        swatch_->Show(r.m_backgroundBox);
        swatch_->SetCursor(wxCursor(wxCURSOR_HAND));
    } else {
        logoPathText_ = r.m_logoPath;
        SetLogoPath();
    }
    UpdateColourSwatch();
    transparency_->SetValue(r.m_transparency);
    transparencyEdit_->ChangeValue(IntText(r.m_transparency));
    // Must follow SetLogoPath, which disables the button for a path of no known type. A record
    // that still holds such a path has to remain clearable.
    clear_->Enable(textMode_ ? !r.m_text.empty() : !r.m_logoPath.empty());

    // Without a current picture (or one of no known type) the preview stays blank.
    if (!currentFile.empty() && DefaultPreviewDecoder()->TypeOf(currentFile) != 0)
        preview_->LoadFile(currentFile);
    RefreshPreview();
    // The labels have their final texts now, so the smallest page size can be worked out.
    GetSizer()->SetSizeHints(this);
    initialised_ = true;
}

void CWatermarkPage::RefreshPreview() { preview_->Refresh(); }

void CWatermarkPage::OnChangeText() {
    const std::wstring text = ToRecordText(ui::FromWx(text_->GetValue()));
    // The limit applies to the record's form, where each line break counts as two characters; the
    // edit itself is not shortened.
    record_->m_text = text.substr(0, app::WatermarkSettings::kMaxText);
    clear_->Enable(!text.empty());
    RefreshPreview();
}

void CWatermarkPage::UpdateFontLabel() {
    fontLabel_->SetLabel(ui::ToWx(record_->m_font.faceName) + ", " + IntText(record_->m_fontPointSize));
}

void CWatermarkPage::OnFont() {
    app::LogFont start = record_->m_font;
    // Without a face name the other font fields are dropped too, and the chooser starts from the
    // defaults.
    if (start.faceName.empty()) start = app::LogFont();
    const auto chosen = ui::Prompt().ChooseFont(start);
    if (!chosen) return;
    record_->m_font = *chosen;
    // The point size of the pixel height at the screen's 96 dots per inch.
    record_->m_fontPointSize = (std::abs(chosen->height) * 72 + 48) / 96;
    UpdateFontLabel();
    RefreshPreview();
}

void CWatermarkPage::OnBackgroundBox() {
    swatch_->Show(box_->GetValue());
    // Sizers leave out hidden windows, so the row must be arranged again when the swatch appears
    // or goes.
    Layout();
    record_->m_backgroundBox = box_->GetValue();
    RefreshPreview();
}

void CWatermarkPage::OnBackgroundColour() {
    const auto chosen = ui::Prompt().ChooseColour(record_->m_backgroundColour);
    if (!chosen) return;
    record_->m_backgroundColour = *chosen;
    // Refreshes the preview as well, so no separate call is needed.
    UpdateColourSwatch();
}

// For the text page only, as text_ is used without a test.
void CWatermarkPage::OnAlign(int align) {
    if (align < 0 || align > 2) align = 0;
    record_->m_align = align;
    // All alignment bits are cleared before one is set, otherwise centre and right could end up
    // combined. wxTE_LEFT is 0, so left simply means neither bit.
    long style = text_->GetWindowStyleFlag() & ~(wxTE_LEFT | wxTE_CENTRE | wxTE_RIGHT);
    style |= align == 1 ? wxTE_CENTRE : align == 2 ? wxTE_RIGHT : wxTE_LEFT;
    text_->SetWindowStyleFlag(style);
    text_->Refresh();
    RefreshPreview();
}

void CWatermarkPage::OnSelchangePosition() {
    // With no entry selected the choice returns -1, which must not reach the record.
    if (position_->GetSelection() >= 0) record_->m_position = position_->GetSelection();
    RefreshPreview();
}

void CWatermarkPage::OnChangeOffset() {
    // Until OnInitDialog has finished, the fields do not yet stand for the record and must not be
    // written to it.
    if (!initialised_) return;
    // Values beyond the spins' range are taken as typed; a text that is no
    // number yet (a lone "-" while typing) keeps the last value.
    if (const auto x = ParseWholeNumber(ui::FromWx(offsetX_->GetValue())); x && std::llabs(*x) <= 1000000)
        record_->m_offsetX = static_cast<std::int32_t>(*x);
    // Each field is read on its own, so an unfinished x does not hold back y. The limit of 1000000
    // either way keeps the value well within 32 bits.
    if (const auto y = ParseWholeNumber(ui::FromWx(offsetY_->GetValue())); y && std::llabs(*y) <= 1000000)
        record_->m_offsetY = static_cast<std::int32_t>(*y);
    RefreshPreview();
}

void CWatermarkPage::OnReleasedCaptureTransparency() {
    // The slider runs from 0 to 100, so the value fits the byte.
    record_->m_transparency = static_cast<std::uint8_t>(transparency_->GetValue());
    transparencyEdit_->ChangeValue(IntText(record_->m_transparency));
    RefreshPreview();
}

void CWatermarkPage::OnLogoImage() {
    app::FileRequest request;
    request.filters = Filters(locale::LocaleManager::GetInstance().GetText(L"FILE_TEMPLATE"));
    const auto chosen = ui::Prompt().OpenFiles(request);
    if (chosen.empty()) return;
    // Only a candidate so far: SetLogoPath copies it to the record once its type is known and its
    // length fits, and otherwise the record keeps its previous logo.
    logoPathText_ = chosen.front();
    SetLogoPath();
    RefreshPreview();
}

void CWatermarkPage::OnClear() {
    // No text event follows, so OnChangeText does not run; the record is emptied directly below.
    if (text_) text_->ChangeValue(wxString());
    record_->m_text.clear();
    record_->m_logoPath.clear();
    logoPathText_.clear();
    // The logo picture shows nothing once the logo is gone.
    if (logoPicture_) logoPicture_->SetImage(PreviewImage());
    SetLogoPath();
    // On the logo page SetLogoPath has already done this for the empty path, but on the text page
    // it returns at its first test.
    clear_->Disable();
    RefreshPreview();
}

void CWatermarkPage::SetLogoPath() {
    if (!logoPicture_) return;
    if (logoPathText_.empty() || DefaultPreviewDecoder()->TypeOf(logoPathText_) == 0) {
        clear_->Disable();
        return;
    }
    // A path is never cut: one longer than the record holds is refused.
    if (logoPathText_.size() > app::WatermarkSettings::kMaxLogoPath) {
        RefuseField(nullptr, locale::LocaleManager::GetInstance().GetText(L"LOGO_PATH_TOO_LONG") + L"\n" +
                                 logoPathText_);
        // The refused path never reached the record, so the button goes by the logo that is still
        // stored there.
        clear_->Enable(!record_->m_logoPath.empty());
        return;
    }
    logoPicture_->LoadFile(logoPathText_);
    clear_->Enable();
    // Written only after both checks have passed; the early returns above leave the record as it
    // was.
    record_->m_logoPath = logoPathText_;
}

void CWatermarkPage::UpdateColourSwatch() {
    // The logo page has no swatch, yet it still needs the preview refresh below.
    if (swatch_) {
        swatch_->SetBitmap(CreateColourSwatch(kSwatchWidth, kSwatchHeight, record_->m_backgroundColour));
        swatch_->Refresh();
    }
    RefreshPreview();
}

CWatermarkDlg::CWatermarkDlg(wxWindow* parent, const wxString& caption, const std::wstring& currentFile) {
    Create(parent, wxID_ANY, caption);
    AddPages(currentFile);
}

void CWatermarkDlg::AddPages(const std::wstring& currentFile) {
    app::AppOptions& o = app::AppOptions::Instance();
    // Creates the Cancel button that the next line looks up and relabels.
    CreateButtons(wxOK | wxCANCEL);
    if (wxWindow* cancel = FindWindow(wxID_CANCEL)) cancel->SetLabel(Tr(L"IDCANCEL"));
    // Each page gets the address of a live record, and the book control as its parent, which then
    // owns the page.
    pages_[0] = new CWatermarkPage(GetBookCtrl(), true, &o.m_textWatermark, currentFile);
    pages_[1] = new CWatermarkPage(GetBookCtrl(), false, &o.m_logoWatermark, currentFile);
    GetBookCtrl()->AddPage(pages_[0], Tr(L"TEXT_WATERMARK"), true);
    GetBookCtrl()->AddPage(pages_[1], Tr(L"LOGO_IMAGE"));
    // Has to follow the pages and buttons, because it sizes the dialog to hold them.
    LayoutDialog();
}

int RunWatermarkEditor(wxWindow* parent, const wxString& caption, const std::wstring& currentFile) {
    app::AppOptions& o = app::AppOptions::Instance();
    // Copied before the dialog is built, since setting up a page can already change its record,
    // for instance when OnAlign corrects the alignment.
    const app::WatermarkSettings text = o.m_textWatermark;
    const app::WatermarkSettings logo = o.m_logoWatermark;
    CWatermarkDlg sheet(parent, caption, currentFile);
    const int answer = sheet.ShowModal();
    // Closing the window from its title bar also ends up here, so that counts as a cancel too.
    if (answer != wxID_OK) {
        o.m_textWatermark = text;
        o.m_logoWatermark = logo;
    }
    return answer;
}

}  // namespace picture
