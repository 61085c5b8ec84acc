// The watermark editor: a sheet with a text-watermark page and a
// logo-watermark page. Every change goes straight into its watermark record
// of the options record and repaints the preview of the current picture.
#pragma once

#include <wx/panel.h>
#include <wx/propdlg.h>

#include <string>

#include "app/app_options.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxGenericStaticBitmap;
class wxSlider;
class wxSpinButton;
class wxStaticText;
class wxTextCtrl;

namespace picture {

class CDIBStatic;

// Control ids as the page has always numbered them, except the logo and
// Clear buttons (32785 and 32786 lie above the window library's id range).
enum WatermarkPageId {
    kIdWmText = 1091,
    kIdWmFontLabel = 1094,
    kIdWmFont = 1093,
    kIdWmBox = 1095,
    kIdWmBoxColour = 1109,
    kIdWmTextGroup = 1107,
    kIdWmAlignLeft = 1112,
    kIdWmAlignCenter = 1113,
    kIdWmAlignRight = 1114,
    kIdWmLogo = 12785,
    kIdWmLogoPicture = 1106,
    kIdWmTransparencyLabel = 1102,
    kIdWmTransparency = 1047,
    kIdWmTransparencyEdit = 1103,
    kIdWmPositionGroup = 1108,
    kIdWmPosition = 1096,
    kIdWmXLabel = 1097,
    kIdWmX = 1098,
    kIdWmXSpin = 1099,
    kIdWmYLabel = 1105,
    kIdWmY = 1100,
    kIdWmYSpin = 1101,
    kIdWmClear = 12786,
    kIdWmPreview = 1104,
};

class CWatermarkPage : public wxPanel {
public:
    // `textMode`: the text page, else the logo page; `record` is the
    // watermark record it edits; `currentFile` the picture to preview ("" for none).
    CWatermarkPage(wxWindow* parent, bool textMode, app::WatermarkSettings* record,
                   const std::wstring& currentFile);

    bool textMode() const { return textMode_; }
    CDIBStatic* preview() const { return preview_; }
    CDIBStatic* logoPicture() const { return logoPicture_; }

    // Handlers (public so that tests can drive the pickers' roads).
    void OnFont();
    void OnBackgroundColour();
    void OnLogoImage();

private:
    void OnInitDialog(const std::wstring& currentFile);
    void OnChangeText();
    void OnBackgroundBox();
    void OnAlign(int align);
    void OnSelchangePosition();
    void OnChangeOffset();
    void OnReleasedCaptureTransparency();
    void OnClear();
    void SetLogoPath();
    void UpdateColourSwatch();
    void UpdateFontLabel();
    void RefreshPreview();

    bool textMode_;
    app::WatermarkSettings* record_;
    bool initialised_ = false;
    std::wstring logoPathText_;
    wxTextCtrl* text_ = nullptr;
    wxStaticText* fontLabel_ = nullptr;
    wxCheckBox* box_ = nullptr;
    wxGenericStaticBitmap* swatch_ = nullptr;
    wxSlider* transparency_ = nullptr;
    wxTextCtrl* transparencyEdit_ = nullptr;
    wxChoice* position_ = nullptr;
    wxTextCtrl* offsetX_ = nullptr;
    wxTextCtrl* offsetY_ = nullptr;
    wxSpinButton* spinX_ = nullptr;
    wxSpinButton* spinY_ = nullptr;
    wxButton* clear_ = nullptr;
    CDIBStatic* preview_ = nullptr;
    CDIBStatic* logoPicture_ = nullptr;
};

class CWatermarkDlg : public wxPropertySheetDialog {
public:
    // The two pages over the options record's text and logo watermarks.
    CWatermarkDlg(wxWindow* parent, const wxString& caption, const std::wstring& currentFile);

    CWatermarkPage* page(int index) const { return pages_[index]; }

private:
    void AddPages(const std::wstring& currentFile);
    CWatermarkPage* pages_[2] = {nullptr, nullptr};
};

// Runs the editor modally on the options record. Unless it ends with OK the
// two watermark records are put back as they were; nothing else of the
// record is touched. Returns the dialog's answer.
int RunWatermarkEditor(wxWindow* parent, const wxString& caption, const std::wstring& currentFile);

}  // namespace picture
