// The canvas dialog: the size and colour that a resized picture is padded
// to, and whether it is. Stored only on OK.
#pragma once

#include <wx/dialog.h>

#include "app/app_options.h"

class wxCheckBox;
class wxChoice;
class wxGenericStaticBitmap;
class wxSpinButton;
class wxTextCtrl;

namespace picture {

enum CanvasDlgId {
    kIdCanvasUse = 1114,
    kIdCanvasWidthLabel = 1042,
    kIdCanvasWidth = 1100,
    kIdCanvasWidthSpin = 1101,
    kIdCanvasHeightLabel = 1043,
    kIdCanvasHeight = 1102,
    kIdCanvasHeightSpin = 1103,
    kIdCanvasPresets = 1115,
    kIdCanvasColourLabel = 1044,
    kIdCanvasColour = 1109,
};

class CCanvasDlg : public wxDialog {
public:
    explicit CCanvasDlg(wxWindow* parent);

    app::ColorRef colour() const { return colour_; }
    // A click on the swatch: the colour picker from the current colour.
    void OnPickColour();

private:
    void OnInitDialog();
    void OnUseCanvas();
    void OnSelchangePresetSize();
    void OnBnClickedOk(wxCommandEvent& event);
    void UpdateSwatch();

    app::ColorRef colour_;
    wxCheckBox* use_ = nullptr;
    wxTextCtrl* width_ = nullptr;
    wxTextCtrl* height_ = nullptr;
    wxSpinButton* widthSpin_ = nullptr;
    wxSpinButton* heightSpin_ = nullptr;
    wxChoice* presets_ = nullptr;
    wxGenericStaticBitmap* swatch_ = nullptr;
};

}  // namespace picture
