// The application's view of the real main window: a small object that the
// frame owns and deletes when it is destroyed.
#include "app/ui/main_window.h"

#include "picture/ui/options_dlg.h"
#include "theme/theme_window.h"
#include "ui/main/main_window.h"

namespace app {

namespace {

class MainWindowAdapter : public IMainWindow {
public:
    explicit MainWindowAdapter(ui::COstrillaDlg* window) : window_(window) {
        window_->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
            // Children send the event too; only the frame's own ends this.
            if (event.GetEventObject() == window_) {
                event.Skip();
                delete this;
                return;
            }
            event.Skip();
        });
    }

    wxFrame* Frame() override { return window_; }
    void AddHandedOverPath(const std::wstring& path) override { window_->OnPipePath(path); }

private:
    ui::COstrillaDlg* window_;
};

}  // namespace

IMainWindow* CreateMainWindow(const std::wstring& commandLine) {
    ui::COstrillaDlg* window = ui::CreateMainWindow(nullptr, commandLine);
    theme::ApplyToWindow(window);
    // A new language from the Options dialog reaches the window at once.
    window->SetOptionsCommand(
        [window] { picture::ShowOptionsDialog(window, [window] { window->ApplyLanguage(); }); });
    return new MainWindowAdapter(window);
}

}  // namespace app
