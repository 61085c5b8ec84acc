/*
 * Lays out two icon buttons on a panel and binds a modal dialog to each. Button clicks are command
 * events that climb to the parent, so the panel catches both by id.
 */
#include "picture/ui/page_tools.h"

#include <wx/sizer.h>

#include "picture/ui/dialog_support.h"
#include "picture/ui/rename_dlg.h"
#include "picture/ui/watermark_dlg.h"

namespace picture {

CPageTools::CPageTools(wxWindow* parent, PictureHost host) : wxPanel(parent), host_(std::move(host)) {
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(IconButton(this, kIdToolsRename, "edit-rename", "Rename Files"), 0, wxALL, 10);
    wxWindow* watermarks = IconButton(this, kIdToolsWatermarks, "insert-text", "Watermarks");
    watermarks->Disable();
    top->Add(watermarks, 0, wxALL, 10);
    SetSizer(top);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            CRenameDialog dialog(this);
            dialog.ShowModal();
        },
        kIdToolsRename);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            // The editor puts the watermark records back itself unless it ends with OK.
            RunWatermarkEditor(this, Tr(L"WATERMARS"),
                               host_.currentFile ? host_.currentFile() : std::wstring());
            // Needed after a cancelled edit too: the records have then been put back, and the main
            // window's preview must follow them again.
            host_.Refresh();
        },
        kIdToolsWatermarks);
}

}  // namespace picture
