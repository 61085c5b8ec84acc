// The running instance's end of the pipe, bound to its main window: the
// server thread hands each path to the window on the user-interface thread
// through the dispatcher and waits until the window has taken it. The server
// is stopped and joined when the window goes, before anything it uses does.
#pragma once

#include <chrono>
#include <string>

#include "app/instance_pipe.h"
#include "ui/core/dispatcher.h"

namespace app {

class IMainWindow;

class WindowPipe {
public:
    WindowPipe() = default;
    ~WindowPipe() { WindowGone(); }
    WindowPipe(const WindowPipe&) = delete;
    WindowPipe& operator=(const WindowPipe&) = delete;

    // Starts the server in `runtimeFolder` for `window`, and stops it when
    // the window's frame is destroyed. When no server can be made, the
    // message box "Server - can not create a pipe" is posted to the window
    // and false is returned. User-interface thread.
    bool Start(const std::string& runtimeFolder, IMainWindow* window, const std::wstring& appName);

    // The window is gone or going: nothing more reaches it, and the server
    // thread is stopped and joined. User-interface thread.
    void WindowGone();

    // How long the server waits for the window to take one path.
    void SetHandOverWait(std::chrono::milliseconds wait) { handOverWait_ = wait; }
    PipeServer& Server() { return server_; }

private:
    void HandOver(const std::wstring& path);  // server thread

    IMainWindow* window_ = nullptr;  // user-interface thread only
    ui::WindowToken token_;
    std::chrono::milliseconds handOverWait_{30000};
    PipeServer server_;
};

}  // namespace app
