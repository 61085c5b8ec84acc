/*
 * Styles a label as a link and, on a left-button release, tries the stored command first, turning
 * to the stored address only while the command id is 0.
 */
#include "ui/controls/url_static.h"

#include <wx/settings.h>
#include <wx/utils.h>

#include "ui/core/wx_text.h"

namespace ui {

CUrlStatic::CUrlStatic(wxWindow* parent, wxWindowID id, const wxString& label)
    : wxStaticText(parent, id, label) {
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetUnderlined(true);
    SetFont(font);
    SetForegroundColour(wxColour(0, 0, 255));
    SetCursor(wxCursor(wxCURSOR_HAND));
    Bind(wxEVT_LEFT_UP, &CUrlStatic::OnLeftUp, this);
}

void CUrlStatic::SetUrl(const std::wstring& url) { url_ = url; }

// Stores `target` as a plain pointer, so the window must outlive any click that can still arrive
// here.
void CUrlStatic::SetCommand(int commandId, wxWindow* target) {
    commandId_ = commandId;
    target_ = target;
    SetUrl(L"");
}

void CUrlStatic::OnLeftUp(wxMouseEvent& event) {
    event.Skip();
    if (commandId_ != 0) {
        if (target_) {
            wxCommandEvent command(wxEVT_MENU, commandId_);
            command.SetEventObject(this);
            target_->GetEventHandler()->ProcessEvent(command);
        }
        // A non-zero id ends the click here even when the target is null, so the address is not
        // tried.
        return;
    }
    if (!url_.empty()) wxLaunchDefaultBrowser(ToWx(url_));
}

}  // namespace ui
