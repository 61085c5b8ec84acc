// Main of every window test program: wx started once on a fresh home, the
// modal guard installed, then the GoogleTest cases on the user-interface thread.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/modalhook.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "gui_test.h"
#include "platform/path.h"
#include "ui/core/dispatcher.h"

namespace ui_test {
void InstallModalGuard();
}

namespace {

class TestApp : public wxApp {
public:
    bool OnInit() override {
        wxInitAllImageHandlers();
        return true;
    }
};

void FreshHome(const std::string& root) {
    const std::string dirs[] = {"home", "config", "data", "cache", "runtime"};
    for (const auto& d : dirs) mkdir((root + "/" + d).c_str(), 0700);
    setenv("HOME", (root + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
    // No request leaves the machine: every proxy points at a closed local port.
    for (const char* v : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        setenv(v, "http://127.0.0.1:9", 1);
    unsetenv("no_proxy");
    unsetenv("NO_PROXY");
    setenv("OSTRILLA_OFFLINE", "1", 1);
    setenv("GTK_THEME", "Adwaita", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();

    platform::TempFolder root("guitest");
    if (!root.ok()) return 2;
    FreshHome(root.path());

    if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY")) {
        fprintf(stderr, "window tests need a display; run them under xvfb-run -a\n");
        return 2;
    }
    wxApp::SetInstance(new TestApp());
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        fprintf(stderr, "cannot start the window library\n");
        return 2;
    }
    // Library log messages go to standard error, not into message boxes.
    delete wxLog::SetActiveTarget(new wxLogStderr());
    wxEventLoop loop;
    wxEventLoopBase::SetActive(&loop);
    ui_test::InstallModalGuard();
    const int result = RUN_ALL_TESTS();
    ui_test::Pump(100);
    ui::Dispatcher::Instance().Shutdown();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
