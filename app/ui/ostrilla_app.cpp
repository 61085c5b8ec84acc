/*
 * Brings the window road up and down inside wx's event loop. OnInit sets the number format, name,
 * theme and language first, so that the usage box and the main window are made under them, and
 * starts the pipe last because it needs the window. OnExit stops the pipe before the dispatcher.
 */
#include "app/ui/ostrilla_app.h"

#include <wx/frame.h>

#include <clocale>

#include "app/app_options.h"
#include "app/command_line_args.h"
#include "app/ui/main_window.h"
#include "diag/diag_log.h"
#include "locale/locale_manager.h"
#include "platform/path.h"
#include "theme/theme_window.h"
#include "ui/core/wx_prompt.h"
#include "ui/core/wx_text.h"

namespace app {

COstrillaApp::COstrillaApp(std::wstring commandLine, bool showUsage, std::string runtimeFolder)
    : commandLine_(std::move(commandLine)), showUsage_(showUsage), runtimeFolder_(std::move(runtimeFolder)) {}

bool COstrillaApp::OnInit() {
    // GTK took the locale from the environment; numbers stay in the C form.
    std::setlocale(LC_NUMERIC, "C");
    const std::wstring appName = diag::GetExeBaseName();
    SetAppName(ui::ToWx(appName));

    // The theme that a stored theme state names, before any window exists.
    theme::ApplyStoredThemeState();
    AppOptions& options = AppOptions::Instance();
    locale::LocaleManager::GetInstance().SelectLanguageByName(options.settings.Locale);

    if (showUsage_) {
        MessageRequest usage;
        usage.text = FormatUsageText(platform::ProgramBaseName());
        usage.title = appName;
        ui::Prompt().Message(usage);
    }

    IMainWindow* window = CreateMainWindow(commandLine_);
    SetTopWindow(window->Frame());
    // The result is not checked: without a server the window still runs, and Start has posted its
    // own message box.
    pipe_.Start(runtimeFolder_, window, appName);
    return true;
}

int COstrillaApp::OnExit() {
    // The server thread asks through the dispatcher, so it is joined before the dispatcher shuts
    // down.
    pipe_.WindowGone();
    ui::Dispatcher::Instance().Shutdown();
    return wxApp::OnExit();
}

}  // namespace app
