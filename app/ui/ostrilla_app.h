// The program's application object for the window road. main() has chosen
// the road already; this object shows the usage text when asked, opens the
// main window and runs the pipe server while the window lives.
#pragma once

#include <wx/app.h>

#include <string>

#include "app/ui/window_pipe.h"

namespace app {

class COstrillaApp : public wxApp {
public:
    // `runtimeFolder` is empty when the single-instance check could not run;
    // then no pipe server can start either.
    COstrillaApp(std::wstring commandLine, bool showUsage, std::string runtimeFolder);

    // Never calls wxApp::OnInit: wx's own command-line parser would refuse
    // -in, -w and the other switches.
    bool OnInit() override;
    int OnExit() override;

private:
    std::wstring commandLine_;
    bool showUsage_;
    std::string runtimeFolder_;
    WindowPipe pipe_;
};

}  // namespace app
