/*
 * Turns the command line into one of three roads and an exit code: a conversion, a hand-off to the
 * running instance, or the window. RunProgram prepares crash handlers, networking and settings
 * before it chooses. A conversion never touches the single-instance lock; the lock's state decides
 * between the other two. All roads share the one AppOptions object, which is saved after the road
 * returns, whatever its code.
 */
#include "app/ui/start_up.h"

#include <unistd.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/app_options.h"
#include "app/cmdline_conversion.h"
#include "app/command_line_args.h"
#include "app/instance_pipe.h"
#include "app/runtime_folder.h"
#include "app/single_instance.h"
#include "app/ui/ostrilla_app.h"
#include "diag/crash_handlers.h"
#include "diag/diag_log.h"
#include "fin/text.h"
#include "net/http.h"
#include "platform/path.h"
#include "platform/utf.h"

namespace app {

namespace {

void Tell(const std::wstring& text) {
    const std::string bytes = platform::WideToUtf8(platform::ProgramBaseName() + L": " + text + L"\n");
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
}

// Logs the number of tokens and not their text, so no path from the command line gets into the
// log. With no stored language and three tokens the text is "lang=- cmdline=3".
void LogStart(const AppOptions& options, const CommandLineArgs& args) {
    const std::wstring& language = options.settings.Locale;
    const std::wstring text = L"lang=" + (language.empty() ? std::wstring(L"-") : language) + L" cmdline=" +
                              fin::Int64ToText(args.TokenCount());
    diag::WriteDiagLog(L"app.start", text.c_str());
}

// A variable that is set but empty counts as missing, so DISPLAY="" alone gives false.
bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

std::wstring WorkingFolder() {
    std::string buffer(256, '\0');
    // Only ERANGE, a buffer too small, is worth another try. A path of 300 bytes fails at 256 and
    // fits at 512; any other error, such as a deleted folder, gives an empty text.
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return {};
        buffer.resize(buffer.size() * 2);
    }
    // getcwd ends the path with a zero byte, and the buffer is cut there so that the unused rest
    // does not become part of the path.
    buffer.resize(buffer.find('\0'));
    return platform::FromNativePath(buffer);
}

int RunConversion(const CommandLineArgs& args, AppOptions& options) {
    std::wstring error;
    if (RunCommandLineConversion(args, options, error)) return 0;
    Tell(error);
    return 1;
}

// Sends the path with the working folder beside it, because the running instance may have been
// started in another one. Having nothing to send counts as success, like a path that was sent.
int RunHandOff(const std::string& folder, const std::wstring& commandLine) {
    std::wstring error;
    const HandOffResult result =
        SendToRunningInstance(folder, HandOffPath(commandLine, WorkingFolder()), HandOffTiming{}, error);
    switch (result) {
        case HandOffResult::Sent:
        case HandOffResult::Nothing: return 0;
        case HandOffResult::NoServer:
            Tell(L"another instance holds the lock but its pipe did not answer; nothing was handed over");
            return 1;
        case HandOffResult::Refused: Tell(error); return 1;
    }
    return 1;
}

int RunWindow(int argc, char** argv, const std::wstring& commandLine, bool showUsage,
              const std::string& folder) {
    if (!HasDisplay()) {
        Tell(L"a graphical display is needed for the window (DISPLAY and WAYLAND_DISPLAY are not set)");
        return 1;
    }
    // wx's own messages go to standard error. Its default target would show
    // them in a message box, which crashes GTK when the display could not be
    // opened and would be a surprise window otherwise.
    delete wxLog::SetActiveTarget(new wxLogStderr());
    // wxEntry takes an application object that is already set instead of making its own, which is
    // how this one gets its constructor arguments.
    wxApp::SetInstance(new COstrillaApp(commandLine, showUsage, folder));
    // wx and GTK see the program's name only: the command line has been read.
    int wxArgc = 1;
    char* wxArgv[] = {argc > 0 ? argv[0] : const_cast<char*>("ostrilla"), nullptr};
    const int code = wxEntry(wxArgc, wxArgv);
    if (code != 0) {
        Tell(L"the window could not start; a reachable graphical display is needed");
        return 1;
    }
    return 0;
}

}  // namespace

int RunProgram(int argc, char** argv) {
    diag::InstallCrashHandlers();
    // Before any thread that may make a request starts.
    net::GlobalInit();
    AppOptions& options = AppOptions::Instance();
    const std::wstring commandLine = CommandLineText(argc, argv);
    CommandLineArgs args;
    args.Parse(commandLine);
    options.Load();
    LogStart(options, args);

    int code = 0;
    const bool showUsage = args.WantsUsage();
    if (showUsage) {
        const std::wstring usage = FormatUsageText(platform::ProgramBaseName()) + L"\r\n";
        const std::string bytes = platform::WideToUtf8(usage);
        std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    }
    // Usage wins over a conversion: when both are asked for, nothing is converted and the start
    // goes on to the lock.
    if (!showUsage && args.WantsConversion()) {
        code = RunConversion(args, options);
    } else {
        std::wstring error;
        const std::string folder = PrepareRuntimeFolder(error);
        // Held until the program ends; the kernel releases it however that happens.
        SingleInstanceLock lock;
        SingleInstanceLock::State state = SingleInstanceLock::State::Unavailable;
        if (!folder.empty()) state = lock.Acquire(folder, error);
        // The text in error comes from the step that failed, the folder or the lock. The start
        // goes on to the window in either case.
        if (state == SingleInstanceLock::State::Unavailable)
            Tell(error + L"; starting without the single-instance check");

        if (state == SingleInstanceLock::State::AlreadyRunning) {
            code = RunHandOff(folder, commandLine);
            // The running instance may have stored settings since the first load. Reading them
            // again keeps the save below from putting the older values back.
            options.Load();
        } else {
            const bool first = state == SingleInstanceLock::State::First;
            // Only the holder of the lock passes its folder on. An empty one keeps the window from
            // starting a second pipe server.
            code = RunWindow(argc, argv, commandLine, showUsage, first ? folder : std::string());
        }
    }
    // A failed save is reported but leaves the exit code of the road as it was.
    if (!options.Save()) Tell(L"the settings could not be saved");
    return code;
}

}  // namespace app
