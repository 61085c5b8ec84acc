// A static text that behaves as a link: blue and underlined, with the hand
// cursor. A click sends its command to the target window, or, without a
// command, opens the link text in the browser (never through a shell).
#pragma once

#include <wx/stattext.h>

#include <string>

namespace ui {

class CUrlStatic : public wxStaticText {
public:
    CUrlStatic(wxWindow* parent, wxWindowID id, const wxString& label);

    void SetUrl(const std::wstring& url);
    void SetUrlString(const std::wstring& url) { SetUrl(url); }
    // A command id other than 0 is sent (as a menu command) to `target`; the link text is emptied.
    void SetCommand(int commandId, wxWindow* target);

    const std::wstring& Url() const { return url_; }

private:
    void OnLeftUp(wxMouseEvent& event);

    std::wstring url_;
    int commandId_ = 0;
    wxWindow* target_ = nullptr;
};

}  // namespace ui
