// The program's main window as the application sees it. The application
// owns the pipe server and hands it each path that a later start sends; the
// window decides what a path means.
#pragma once

#include <string>

class wxFrame;

namespace app {

class IMainWindow {
public:
    virtual ~IMainWindow() = default;
    // The frame; it owns this object and deletes it when it is destroyed.
    virtual wxFrame* Frame() = 0;
    // A path from a later start, on the user-interface thread: a folder
    // starts a folder scan, a .qfx or .ofx file joins the file list.
    virtual void AddHandedOverPath(const std::wstring& path) = 0;
};

// Makes and shows the main window for a start-up command-line text.
IMainWindow* CreateMainWindow(const std::wstring& commandLine);

}  // namespace app
