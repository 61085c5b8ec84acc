// The question of the picture batch when an output file exists: overwrite,
// rename or skip, each once or for every later file.
#pragma once

#include <wx/dialog.h>

#include "picture/picture_batch.h"

namespace locale {
class LocaleManagerBase;
}

namespace ui {

class CFileExistDlg : public wxDialog {
public:
    CFileExistDlg(wxWindow* parent, const locale::LocaleManagerBase& texts, const std::wstring& file);

    picture::FileExistAnswer Answer() const { return answer_; }

    // Button ids of the dialog.
    static constexpr int kOverwriteAll = 1072;
    static constexpr int kSkipAll = 1073;
    static constexpr int kAutoRename = 1074;
    static constexpr int kAutoRenameAll = 1075;

private:
    void Choose(picture::FileExistAnswer answer, int code);

    picture::FileExistAnswer answer_ = picture::FileExistAnswer::Skip;
};

}  // namespace ui
