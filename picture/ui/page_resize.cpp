/*
 * Lets the user set a new picture size in percent, pixels or as a target file size, and keeps the
 * dependent options consistent. The member values_ holds the state: handlers copy the controls
 * into it with ReadValues, adjust it, write it back with ShowValues and then, for unit, preset and
 * aspect changes, refresh the host. Target mode reuses the width row for kilobytes and has its own
 * presets. ApplySmartCropRule has to run after a change of mode or units, because it settles which
 * options may be combined.
 */
#include "picture/ui/page_resize.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <string>

#include "locale/placeholders.h"
#include "picture/ui/canvas_dlg.h"
#include "picture/ui/dialog_support.h"
#include "picture/ui/range_check.h"
#include "ui/core/wx_text.h"

namespace picture {
namespace {

// Used for a side of the picture that is unknown or not positive.
constexpr std::int32_t kDefaultWidth = 1280;
constexpr std::int32_t kDefaultHeight = 1024;

struct SizePreset {
    const char* text;
    std::int32_t width, height;
};
// Rows 3 to 20 of the normal presets, in pixels.
constexpr SizePreset kPixelPresets[] = {
    {"320 x 200", 320, 200},
    {"640 x 480", 640, 480},
    {"800 x 600", 800, 600},
    {"1024 x 768", 1024, 768},
    {"1200 x 900", 1200, 900},
    {"1280 x 800", 1280, 800},
    {"1600 x 1200", 1600, 1200},
    {"1920 x 1200", 1920, 1200},
    {"2048 x 1536", 2048, 1536},
    {"iPod 220 x 176", 220, 176},
    {"iPod Classic/Nano 320 x 240", 320, 240},
    {"iPod Touch 480 x 320", 480, 320},
    {"iPhone 480 x 320", 480, 320},
    {"Sony PSP 480 x 272", 480, 272},
    {"HD TV 1920 x 720", 1920, 720},
    {"HD TV 1920 x 1080", 1920, 1080},
    {"iPone 4/4S 960 x 640", 960, 640},
    {"Email 1024 x 768", 1024, 768},
};
// Rows 21 to 35, both sides in percent.
constexpr std::int32_t kPercentPresets[] = {10, 20, 25, 30, 40, 50, 60, 70, 80, 90, 100, 125, 150, 200, 400};
// With 18 pixel presets the percent rows start at 21. OnPreset turns a list row back into a table
// index with these two, so they must match the order in which FillPresets appends.
constexpr int kFirstPixelRow = 3;
constexpr int kFirstPercentRow = kFirstPixelRow + static_cast<int>(std::size(kPixelPresets));

struct TargetPreset {
    const char* text;
    std::int32_t kilobytes;
};
constexpr TargetPreset kTargetPresets[] = {{"20 KB", 20},   {"50 KB", 50},  {"100 KB", 100}, {"200 KB", 200},
                                           {"500 KB", 500}, {"1 MB", 1024}, {"2 MB", 2048},  {"5 MB", 5120}};

std::int32_t Side(std::int32_t side, std::int32_t fallback) { return side > 0 ? side : fallback; }

}  // namespace

// The product is formed in 64 bits so that a large side cannot overflow it. Truncation makes a
// round trip lossy: 33 percent of 1024 gives 337 pixels, and 337 pixels of 1024 give back 32
// percent.
std::int32_t PercentToPixels(std::int32_t percent, std::int32_t side, std::int32_t fallback) {
    return static_cast<std::int32_t>(std::int64_t{percent} * Side(side, fallback) / 100);
}

std::int32_t PixelsToPercent(std::int32_t pixels, std::int32_t side, std::int32_t fallback) {
    return static_cast<std::int32_t>(std::int64_t{pixels} * 100 / Side(side, fallback));
}

CPageResize::CPageResize(wxWindow* parent, PictureHost host) : wxPanel(parent), host_(std::move(host)) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(3, wxSize(8, 6));
    // The units are appended in the order of ResizeUnit, since list positions are stored directly
    // as unit values.
    auto sizeRow = [&](int labelId, const wchar_t* key, int editId, int unitId, wxTextCtrl*& edit,
                       wxChoice*& unit) {
        grid->Add(new wxStaticText(this, labelId, Tr(key)), 0, wxALIGN_CENTER_VERTICAL);
        edit = new wxTextCtrl(this, editId, wxString(), wxDefaultPosition, wxSize(80, -1));
        grid->Add(edit, 0);
        unit = new wxChoice(this, unitId);
        unit->Append("%");
        unit->Append(Tr(L"PIXEL"));
        unit->Append(Tr(L"KB"));
        grid->Add(unit, 0);
    };
    sizeRow(kIdRsWidthLabel, L"IDC_STATIC_WIDTH", kIdRsWidth, kIdRsWidthUnit, width_, widthUnit_);
    sizeRow(kIdRsHeightLabel, L"IDC_STATIC_HEIGHT", kIdRsHeight, kIdRsHeightUnit, height_, heightUnit_);
    auto* upper = new wxBoxSizer(wxHORIZONTAL);
    upper->Add(grid, 0, wxRIGHT, 16);
    auto* right = new wxBoxSizer(wxVERTICAL);
    presets_ = new wxChoice(this, kIdRsPresets);
    right->Add(presets_, 0, wxEXPAND | wxBOTTOM, 6);
    right->Add(IconButton(this, kIdRsCanvas, "view-fullscreen", Tr(L"CANV_SIZE")), 0);
    upper->Add(right, 1);
    top->Add(upper, 0, wxEXPAND | wxALL, 10);
    auto box = [&](int id, const wchar_t* key) {
        auto* b = new wxCheckBox(this, id, Tr(key));
        top->Add(b, 0, wxLEFT | wxRIGHT | wxBOTTOM, 6);
        return b;
    };
    keepAspect_ = box(kIdRsKeepAspect, L"IDC_CHECK_FIXIMAGE");
    heightPriority_ = box(kIdRsHeightPriority, L"IDC_CHECK_HEIGHT");
    switchSides_ = box(kIdRsSwitchSides, L"IDC_CHECK_SWITCHWH");
    smartCrop_ = box(kIdRsSmartCrop, L"IDC_CHECK_SMART_CROP");
    notEnlarge_ = box(kIdRsNotEnlarge, L"IDC_NOT_RESIZE_SMALL");
    SetSizer(top);

    width_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { ReadValues(); });
    height_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { ReadValues(); });
    for (wxCheckBox* b : {switchSides_, heightPriority_, notEnlarge_})
        b->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { ReadValues(); });
    keepAspect_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnAspect(); });
    smartCrop_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        ReadValues();
        ApplySmartCropRule();
    });
    widthUnit_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnUnitChange(true); });
    heightUnit_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnUnitChange(false); });
    presets_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnPreset(); });
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            CCanvasDlg dialog(this);
            dialog.ShowModal();
            // Runs whatever the dialog's answer was, but only if the host supplied the callback.
            if (host_.reloadPreview) host_.reloadPreview();
        },
        kIdRsCanvas);

    // The handlers above are bound to controls that are still blank; these calls bring the
    // controls in line with the default values_.
    FillPresets();
    ShowValues();
    ApplySmartCropRule();
}

void CPageResize::SetValues(const ResizeValues& values) {
    values_ = values;
    lastWidthUnit_ = values_.widthUnit;
    lastHeightUnit_ = values_.heightUnit;
    // One target-size unit is enough to enter the mode, which then forces both units to it. The
    // smart-crop rule must follow, because leaving the mode enables all the option boxes again.
    SetTargetSizeMode(values_.widthUnit == kUnitTargetSize || values_.heightUnit == kUnitTargetSize);
    ShowValues();
    ApplySmartCropRule();
}

// A field that is no number (while it is being typed) keeps its last value.
void CPageResize::ReadValues() {
    // While ShowValues is halfway through, some controls still hold old values, and reading them
    // would overwrite the new ones in values_.
    if (showing_) return;
    // Numbers outside 0 to 10000 are ignored like text that is no number. Typing 12000 key by key
    // stores 1200 and then rejects the last digit, so 1200 stays.
    if (const auto w = ParseWholeNumber(ui::FromWx(width_->GetValue())); w && *w >= 0 && *w <= 10000)
        values_.width = static_cast<std::int32_t>(*w);
    if (const auto h = ParseWholeNumber(ui::FromWx(height_->GetValue())); h && *h >= 0 && *h <= 10000)
        values_.height = static_cast<std::int32_t>(*h);
    values_.widthUnit = widthUnit_->GetSelection();
    values_.heightUnit = heightUnit_->GetSelection();
    values_.keepAspect = keepAspect_->GetValue();
    values_.heightPriority = heightPriority_->GetValue();
    values_.switchSides = switchSides_->GetValue();
    values_.smartCrop = smartCrop_->GetValue();
    values_.notEnlarge = notEnlarge_->GetValue();
}

void CPageResize::ShowValues() {
    showing_ = true;
    // ChangeValue, unlike SetValue on a text control, sends no text event.
    width_->ChangeValue(wxString::Format("%d", values_.width));
    height_->ChangeValue(wxString::Format("%d", values_.height));
    widthUnit_->SetSelection(values_.widthUnit);
    heightUnit_->SetSelection(values_.heightUnit);
    keepAspect_->SetValue(values_.keepAspect);
    heightPriority_->SetValue(values_.heightPriority);
    switchSides_->SetValue(values_.switchSides);
    smartCrop_->SetValue(values_.smartCrop);
    notEnlarge_->SetValue(values_.notEnlarge);
    showing_ = false;
}

wxSize CPageResize::PictureSize() const {
    const auto size = host_.selectedPictureSize ? host_.selectedPictureSize() : std::nullopt;
    if (!size) return wxSize(kDefaultWidth, kDefaultHeight);
    // Each side falls back on its own: a picture reported as 0 x 600 counts as 1280 x 600.
    return wxSize(size->x > 0 ? size->x : kDefaultWidth, size->y > 0 ? size->y : kDefaultHeight);
}

void CPageResize::FillPresets() {
    presets_->Clear();
    if (targetMode_) {
        // Row 0 is a prompt in both modes, so the real choices start at row 1.
        presets_->Append(Tr(L"PICK_TARGET_SIZE"));
        for (const auto& p : kTargetPresets) presets_->Append(p.text);
    } else {
        presets_->Append(Tr(L"PICK_SIZE"));
        const wxSize screen = wxGetDisplaySize();
        presets_->Append(ui::ToWx(locale::FormatText(
            ui::FromWx(Tr(L"SCREEN_SIZE")), {std::to_wstring(screen.x), std::to_wstring(screen.y)})));
        presets_->Append(Tr(L"IDC_CHECK_KEEP_SIZE"));
        for (const auto& p : kPixelPresets) presets_->Append(p.text);
        for (std::int32_t pct : kPercentPresets) presets_->Append(wxString::Format("%d%%", pct));
    }
    presets_->SetSelection(0);
}

// Switching on sets the units itself; switching off leaves them alone, so the caller must have put
// percent or pixel units into values_ first.
void CPageResize::SetTargetSizeMode(bool on) {
    targetMode_ = on;
    if (on) {
        values_.widthUnit = values_.heightUnit = kUnitTargetSize;
        lastWidthUnit_ = lastHeightUnit_ = kUnitTargetSize;
        // Only a zero is replaced; another number is kept and from now on counts kilobytes.
        if (values_.width == 0) values_.width = 100;
    }
    // With the height row hidden, the width unit list is the way out of target mode.
    for (int id : {kIdRsHeight, kIdRsHeightLabel, kIdRsHeightUnit}) FindWindow(id)->Show(!on);
    for (int id : {kIdRsKeepAspect, kIdRsSmartCrop, kIdRsSwitchSides, kIdRsNotEnlarge, kIdRsHeightPriority,
                   kIdRsCanvas})
        FindWindow(id)->Enable(!on);
    FindWindow(kIdRsWidthLabel)->SetLabel(Tr(on ? L"TARGET_FILE_SIZE" : L"IDC_STATIC_WIDTH"));
    FillPresets();
    ShowValues();
    Layout();
}

void CPageResize::OnUnitChange(bool widthList) {
    wxChoice* changed = widthList ? widthUnit_ : heightUnit_;
    int& last = widthList ? lastWidthUnit_ : lastHeightUnit_;
    const int unit = changed->GetSelection();
    // Picking the current unit again must not convert twice: 640 pixels would be taken as 640
    // percent and, for a side of 1280, become 8192.
    if (unit == last || unit < 0) return;
    // last is a reference to the member, so the old unit has to be saved before it is overwritten.
    const int previous = last;
    last = unit;
    // Afterwards values_ holds the new unit, but its number is still in the previous one until it
    // is converted below.
    ReadValues();
    const wxSize picture = PictureSize();

    if (unit == kUnitTargetSize) {
        SetTargetSizeMode(true);
    } else if (previous == kUnitTargetSize) {
        // Leaving target mode: both lists take the unit, the size restarts.
        values_.widthUnit = values_.heightUnit = unit;
        lastWidthUnit_ = lastHeightUnit_ = unit;
        if (unit == kUnitPixels) {
            values_.width = picture.x;
            values_.height = picture.y;
        } else {
            values_.width = values_.height = 100;
        }
        SetTargetSizeMode(false);
    } else if (widthList) {
        // Target size is dealt with above and the unit did change, so the old unit is the other
        // one of percent and pixels. For a picture 3000 wide, 50 percent becomes 1500 pixels. The
        // height keeps its own unit, so the two may differ.
        values_.width = unit == kUnitPixels ? PercentToPixels(values_.width, picture.x, kDefaultWidth)
                                            : PixelsToPercent(values_.width, picture.x, kDefaultWidth);
        ShowValues();
    } else {
        values_.height = unit == kUnitPixels ? PercentToPixels(values_.height, picture.y, kDefaultHeight)
                                             : PixelsToPercent(values_.height, picture.y, kDefaultHeight);
        ShowValues();
    }
    ApplySmartCropRule();
    host_.Refresh();
}

void CPageResize::OnPreset() {
    ReadValues();
    const int row = presets_->GetSelection();
    if (targetMode_) {
        // Only the width changes, as it carries the file size: row 6, "1 MB", takes entry 5 and
        // stores 1024.
        if (row >= 1 && row <= static_cast<int>(std::size(kTargetPresets)))
            values_.width = kTargetPresets[row - 1].kilobytes;
    } else if (row >= 1) {
        // These starting values are the result for row 2, keep size, which no branch below
        // handles.
        std::int32_t w = 100, h = 100;
        int unit = kUnitPercent;
        if (row == 1) {
            const wxSize screen = wxGetDisplaySize();
            w = screen.x;
            h = screen.y;
            unit = kUnitPixels;
        } else if (row >= kFirstPixelRow && row < kFirstPercentRow) {
            w = kPixelPresets[row - kFirstPixelRow].width;
            h = kPixelPresets[row - kFirstPixelRow].height;
            unit = kUnitPixels;
        } else if (row >= kFirstPercentRow) {
            // Row 24, for example, is entry 3 and sets both sides to 30 percent.
            w = h = kPercentPresets[row - kFirstPercentRow];
        }
        values_.width = w;
        values_.height = h;
        values_.widthUnit = values_.heightUnit = unit;
        // The remembered units must follow the preset, or the next pick in a unit list would be
        // compared with an outdated unit and be skipped or converted wrongly.
        lastWidthUnit_ = lastHeightUnit_ = unit;
    }
    ShowValues();
    // Returning to the prompt makes the list work like a menu; the chosen size shows in the fields
    // instead.
    presets_->SetSelection(0);
    ApplySmartCropRule();
    host_.Refresh();
}

void CPageResize::OnAspect() {
    ReadValues();
    // Both options are dropped with the aspect lock, but turning the lock on again does not bring
    // them back.
    if (!values_.keepAspect) values_.smartCrop = values_.notEnlarge = false;
    ShowValues();
    ApplySmartCropRule();
    host_.Refresh();
}

void CPageResize::ApplySmartCropRule() {
    if (targetMode_) return;  // target mode keeps all of them disabled
    // Percent on either side is enough to rule out smart crop and not-enlarge.
    const bool percent = values_.widthUnit == kUnitPercent || values_.heightUnit == kUnitPercent;
    if (percent) values_.smartCrop = values_.notEnlarge = false;
    smartCrop_->Enable(!percent);
    notEnlarge_->Enable(!percent);
    // Tested after the percent step, so a smart crop just cleared there does not cost the user the
    // aspect setting. Smart crop and keep-aspect thus never remain set together here.
    if (values_.smartCrop) values_.keepAspect = false;
    for (int id : {kIdRsKeepAspect, kIdRsHeightPriority, kIdRsCanvas})
        FindWindow(id)->Enable(!values_.smartCrop);
    // The rule may have changed values_, so the boxes are written again.
    ShowValues();
}

}  // namespace picture
