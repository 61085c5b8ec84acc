// The rename dialog: prefix, suffix and letter case of output names, stored
// only on OK.
#pragma once

#include <wx/dialog.h>

class wxCheckBox;
class wxChoice;
class wxTextCtrl;

namespace picture {

enum RenameDlgId {
    kIdRenamePrefixBox = 1027,
    kIdRenamePrefix = 1029,
    kIdRenameSuffixBox = 1028,
    kIdRenameSuffix = 1030,
    kIdRenameCaseLabel = 1031,
    kIdRenameCase = 1032,
};

class CRenameDialog : public wxDialog {
public:
    explicit CRenameDialog(wxWindow* parent);

private:
    void OnInitDialog();
    void OnAddPrefix();
    void OnAddSuffix();
    void OnOK(wxCommandEvent& event);

    wxCheckBox* usePrefix_ = nullptr;
    wxCheckBox* useSuffix_ = nullptr;
    wxTextCtrl* prefix_ = nullptr;
    wxTextCtrl* suffix_ = nullptr;
    wxChoice* case_ = nullptr;
};

}  // namespace picture
