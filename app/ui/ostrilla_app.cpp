#include "app/ui/ostrilla_app.h"

#include <wx/frame.h>

#include <chrono>
#include <clocale>

#include "app/app_options.h"
#include "app/command_line_args.h"
#include "app/ui/main_window.h"
#include "diag/diag_log.h"
#include "fin/text.h"
#include "locale/locale_manager.h"
#include "platform/path.h"
#include "ui/core/wx_prompt.h"
#include "ui/core/wx_text.h"

namespace app {

namespace {
// How long the server thread waits for the window to take one path.
constexpr std::chrono::seconds kHandOverWait{30};
}  // namespace

COstrillaApp::COstrillaApp(std::wstring commandLine, bool showUsage, std::string runtimeFolder)
    : commandLine_(std::move(commandLine)), showUsage_(showUsage), runtimeFolder_(std::move(runtimeFolder)) {}

bool COstrillaApp::OnInit() {
    // GTK took the locale from the environment; numbers stay in the C form.
    std::setlocale(LC_NUMERIC, "C");
    const std::wstring appName = diag::GetExeBaseName();
    SetAppName(ui::ToWx(appName));

    AppOptions& options = AppOptions::Instance();
    locale::LocaleManager::GetInstance().SelectLanguageByName(options.settings.Locale);

    if (showUsage_) {
        MessageRequest usage;
        usage.text = FormatUsageText(platform::ProgramBaseName());
        usage.title = appName;
        ui::Prompt().Message(usage);
    }

    window_ = CreateMainWindow(commandLine_);
    wxFrame* frame = window_->Frame();
    SetTopWindow(frame);
    // On destruction rather than on the close request, which the window may
    // still refuse.
    frame->Bind(wxEVT_DESTROY, [this, frame](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == frame) OnMainWindowGone();
        event.Skip();
    });

    std::wstring error;
    if (runtimeFolder_.empty() ||
        !server_.Start(
            runtimeFolder_, [this](const std::wstring& path) { HandOver(path); }, error)) {
        ui::Dispatcher::Instance().Post(windowToken_, [appName] {
            MessageRequest box;
            box.text = L"Server - can not create a pipe";
            box.title = appName;
            ui::Prompt().Message(box);
        });
    }
    return true;
}

void COstrillaApp::HandOver(const std::wstring& path) {
    const std::optional<bool> taken = ui::Dispatcher::Instance().Ask<bool>(
        windowToken_,
        [this, path] {
            if (window_) window_->AddHandedOverPath(path);
            return window_ != nullptr;
        },
        kHandOverWait, &server_.StopFlag());
    // The log keeps the length only: a path is the user's business.
    const std::wstring length = fin::Int64ToText(static_cast<std::int64_t>(path.size()));
    if (taken && *taken)
        diag::WriteDiagLog(L"app.pipe", (L"path handed to the window (" + length + L" characters)").c_str());
    else
        diag::WriteDiagLog(
            L"app.pipe",
            (L"path not taken: the window is gone or busy (" + length + L" characters)").c_str());
}

void COstrillaApp::StopServer() {
    // The server thread may be waiting for this thread in HandOver; its wait
    // sees the stop flag, so the join cannot hang.
    server_.Stop();
}

void COstrillaApp::OnMainWindowGone() {
    window_ = nullptr;
    windowToken_.Revoke();
    StopServer();
}

int COstrillaApp::OnExit() {
    StopServer();
    ui::Dispatcher::Instance().Shutdown();
    return wxApp::OnExit();
}

}  // namespace app
