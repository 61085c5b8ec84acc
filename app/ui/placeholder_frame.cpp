// A plain frame that stands in for the main window until that lands: it lists
// the start-up file and the paths that later starts hand over, so that the
// start-up roads and the hand-off can be used end to end.
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "app/ui/main_window.h"
#include "fin/text.h"
#include "platform/file.h"
#include "platform/path.h"
#include "ui/core/wx_text.h"

namespace app {

namespace {

bool IsStatementPath(const std::wstring& path) {
    const std::size_t dot = path.rfind(L'.');
    if (dot == std::wstring::npos || path.find(L'/', dot) != std::wstring::npos) return false;
    const std::wstring ext = fin::ToLower(std::wstring_view(path).substr(dot));
    return ext == L".qfx" || ext == L".ofx";
}

class PlaceholderFrame : public wxFrame, public IMainWindow {
public:
    explicit PlaceholderFrame(const std::wstring& commandLine)
        : wxFrame(nullptr, wxID_ANY, wxString(L"Ostrilla"), wxDefaultPosition, wxSize(640, 420)) {
        auto* panel = new wxPanel(this);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(new wxStaticText(panel, wxID_ANY, wxString(L"Statement files")), 0, wxALL, 8);
        list_ = new wxListBox(panel, wxID_ANY);
        sizer->Add(list_, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
        count_ = new wxStaticText(panel, wxID_ANY, wxString());
        sizer->Add(count_, 0, wxALL, 8);
        panel->SetSizer(sizer);

        // The file-association form: one path in double quotes.
        if (commandLine.size() >= 2 && commandLine.front() == L'"' && commandLine.back() == L'"')
            AddFile(commandLine.substr(1, commandLine.size() - 2));
        RefreshCount();
    }

    wxFrame* Frame() override { return this; }

    void AddHandedOverPath(const std::wstring& path) override {
        if (platform::IsDirectory(platform::ToNativePath(path)))
            AddFile(path);  // the folder scan comes with the main window
        else if (IsStatementPath(path))
            AddFile(path);
        else
            return;
        RefreshCount();
    }

private:
    void AddFile(const std::wstring& path) { list_->Append(ui::ToWx(path)); }
    void RefreshCount() { count_->SetLabel(ui::ToWx(fin::Int64ToText(list_->GetCount()) + L" file(s)")); }

    wxListBox* list_;
    wxStaticText* count_;
};

}  // namespace

IMainWindow* CreateMainWindow(const std::wstring& commandLine) {
    auto* frame = new PlaceholderFrame(commandLine);
    frame->Show();
    return frame;
}

}  // namespace app
