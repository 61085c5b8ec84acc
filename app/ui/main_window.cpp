// The application's view of the real main window: a small object that the
// frame owns and deletes when it is destroyed. It also connects the window's
// online and diagnostic commands and runs the update worker while it lives.
#include "app/ui/main_window.h"

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/panel.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/app_options.h"
#include "diag/crash_dumps.h"
#include "diag/ui/send_bug_report.h"
#include "online/services.h"
#include "online/ui/dlg_promo.h"
#include "online/ui/dlg_update.h"
#include "online/ui/posted_notices.h"
#include "online/ui/wx_browser.h"
#include "online/update_worker.h"
#include "online/web_links.h"
#include "picture/ui/options_dlg.h"
#include "theme/theme_window.h"
#include "ui/core/dispatcher.h"
#include "ui/core/wx_text.h"
#include "ui/main/main_ids.h"
#include "ui/main/main_window.h"

namespace app {

namespace {

// Tests and offline runs set OSTRILLA_OFFLINE=1: no request is made at all.
bool Offline() {
    const char* value = std::getenv("OSTRILLA_OFFLINE");
    return value && std::strcmp(value, "1") == 0;
}

class MainWindowAdapter : public IMainWindow {
public:
    explicit MainWindowAdapter(ui::COstrillaDlg* window)
        : window_(window), services_(online::OnlineServices::Default()) {
        window_->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
            event.Skip();
            // Children send the event too; only the frame's own ends this.
            if (event.GetEventObject() == window_) delete this;
        });
        AddMakerMenu();
        window_->Bind(
            wxEVT_MENU, [this](wxCommandEvent&) { diag::SendBugReport(window_, false); }, ui::kIdSendLog);
        // The offer button, shown once a recommendation has arrived, opens it.
        window_->Bind(
            wxEVT_BUTTON, [this](wxCommandEvent&) { online::RunOfferCommand(window_, services_, browser_); },
            ui::kIdOffer);
        if (diag::HasCrashDumps())
            ui::Dispatcher::Instance().Post(window_->Token(), [this] { diag::SendBugReport(window_, true); });
        if (!AppOptions::Instance().settings.disableUpdates && !Offline()) StartUpdates();
    }

    ~MainWindowAdapter() override {
        if (worker_) worker_->Stop();
    }

    wxFrame* Frame() override { return window_; }
    void AddHandedOverPath(const std::wstring& path) override { window_->OnPipePath(path); }

private:
    // The maker menu's support and check items, before its separator.
    void AddMakerMenu() {
        wxMenuBar* bar = window_->GetMenuBar();
        if (!bar || bar->GetMenuCount() < 3) return;
        wxMenu* maker = bar->GetMenu(2);
        const online::MakerMenuModel model = online::BuildHelpMenu(*services_.table);
        std::size_t at = 0;
        for (const online::MenuItemModel& item : model.items) {
            if (item.id == 0) break;  // the menu's own separator follows
            // The window's own ids: the command ids do not fit a window id.
            const int id = item.id == online::kCmdSupport ? ui::kIdSupport : ui::kIdCheckUpdates;
            maker->Insert(at++, id, ui::ToWx(item.text));
        }
        window_->Bind(
            wxEVT_MENU,
            [this](wxCommandEvent&) { online::OpenWebLink(online::WebLink::Support, services_, browser_); },
            ui::kIdSupport);
        window_->Bind(
            wxEVT_MENU,
            [this](wxCommandEvent&) { online::RunCheckUpdatesCommand(window_, services_, browser_); },
            ui::kIdCheckUpdates);
    }

    void StartUpdates() {
        notices_ = std::make_unique<online::PostedUpdateNotices>(
            window_->Token(),
            [this] {
                if (wxWindow* offer = window_->Panel()->FindWindow(ui::kIdOffer)) offer->Show();
            },
            [this](const std::wstring& version, bool) {
                online::CDlgUpdate dialog(window_, services_, version);
                dialog.ShowModal();
            });
        worker_ = std::make_unique<online::UpdateWorker>(services_, *notices_);
        worker_->Start();
    }

    ui::COstrillaDlg* window_;
    online::OnlineServices services_;
    online::WxBrowser browser_;
    std::unique_ptr<online::PostedUpdateNotices> notices_;
    std::unique_ptr<online::UpdateWorker> worker_;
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
