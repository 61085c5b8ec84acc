// The Options dialog: the user-interface language and the picture options of
// the options record (interpolation, resolution, JPEG, TIFF, GIF and PNG
// coding). It reads the record when made and writes it back only on OK.
#pragma once

#include <wx/dialog.h>

#include <functional>
#include <string>
#include <vector>

class wxChoice;
class wxSlider;
class wxTextCtrl;

namespace picture {

// Control ids, as the dialog's controls have always been numbered.
enum OptionsDlgId {
    kIdOptLanguage = 1026,
    kIdOptLanguageLabel = 1027,
    kIdOptInterpolation = 1024,
    kIdOptInterpolationLabel = 1025,
    kIdOptXDpi = 1069,
    kIdOptXDpiLabel = 1070,
    kIdOptYDpi = 1072,
    kIdOptYDpiLabel = 1071,
    kIdOptJpegGroup = 1060,
    kIdOptQualityLabel = 1068,
    kIdOptQualityEdit = 1046,
    kIdOptQualitySlider = 1047,
    kIdOptBaseline = 1048,
    kIdOptProgressive = 1049,
    kIdOptOptimize = 1051,
    kIdOptTiffGroup = 1059,
    kIdOptTiff = 1028,
    kIdOptGifGroup = 1067,
    kIdOptGifLzw = 1061,
    kIdOptGifNone = 1062,
    kIdOptGifRle = 1063,
    kIdOptPngGroup = 1066,
    kIdOptPngPlain = 1064,
    kIdOptPngInterlaced = 1065,
};

// The TIFF list's rows: display text (a text key for the first two) and code.
struct TiffCompressionRow {
    const wchar_t* text;
    bool isKey;
    unsigned code;
};
extern const TiffCompressionRow TiffCompressionTable[7];

class COptionsDlg : public wxDialog {
public:
    // `applyLanguage` lets the main window show the new texts after a
    // language change (may be empty).
    explicit COptionsDlg(wxWindow* parent, std::function<void()> applyLanguage = {});

private:
    void OnInitDialog();
    void OnOK(wxCommandEvent& event);
    void OnReleasedCaptureQuality(wxScrollEvent& event);

    std::function<void()> applyLanguage_;
    wxChoice* language_ = nullptr;
    wxChoice* interpolation_ = nullptr;
    wxChoice* tiff_ = nullptr;
    wxSlider* quality_ = nullptr;
    wxTextCtrl* qualityEdit_ = nullptr;
    wxTextCtrl* xDpi_ = nullptr;
    wxTextCtrl* yDpi_ = nullptr;
    std::vector<std::wstring> languageNames_;  // display names, in list order
    int languageRowAtOpen_ = 0;
};

// Runs the Options dialog modally on `parent`; returns the dialog's answer
// (wxID_OK or wxID_CANCEL).
int ShowOptionsDialog(wxWindow* parent, std::function<void()> applyLanguage = {});

}  // namespace picture
