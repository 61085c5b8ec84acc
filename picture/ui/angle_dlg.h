// The free-rotation dialog: angle, interpolation, overflow and keep-size of
// the options record, stored only on OK.
#pragma once

#include <wx/dialog.h>

class wxCheckBox;
class wxChoice;
class wxTextCtrl;

namespace picture {

enum AngleDlgId {
    kIdAngleLabel = 1084,
    kIdAngle = 1080,
    kIdAngleInterpolationLabel = 1025,
    kIdAngleInterpolation = 1081,
    kIdAngleOverflowLabel = 1086,
    kIdAngleOverflow = 1082,
    kIdAngleKeepSize = 1083,
};

// The interpolation method of each row of the rotation dialog's list; row i
// shows the text of INTERPOL<method>.
inline constexpr int kRotationInterpolationRows[7] = {1, 3, 4, 5, 6, 7, 8};
// The overflow method of each overflow row (the first three are the
// background fills, told apart by the fill choice).
inline constexpr int kRotationOverflowRows[7] = {2, 2, 2, 4, 5, 6, 3};

class CAngleDlg : public wxDialog {
public:
    explicit CAngleDlg(wxWindow* parent);

private:
    void OnInitDialog();
    void OnOK(wxCommandEvent& event);

    wxTextCtrl* angle_ = nullptr;
    wxChoice* interpolation_ = nullptr;
    wxChoice* overflow_ = nullptr;
    wxCheckBox* keepSize_ = nullptr;
};

}  // namespace picture
