#include "app/ui/window_pipe.h"

#include <wx/frame.h>

#include "app/prompt.h"
#include "app/ui/main_window.h"
#include "diag/diag_log.h"
#include "fin/text.h"
#include "ui/core/wx_prompt.h"

namespace app {

bool WindowPipe::Start(const std::string& runtimeFolder, IMainWindow* window, const std::wstring& appName) {
    window_ = window;
    wxFrame* frame = window->Frame();
    // On destruction rather than on the close request, which the window may
    // still refuse.
    frame->Bind(wxEVT_DESTROY, [this, frame](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == frame) WindowGone();
        event.Skip();
    });
    std::wstring error;
    if (!runtimeFolder.empty() &&
        server_.Start(
            runtimeFolder, [this](const std::wstring& path) { HandOver(path); }, error))
        return true;
    ui::Dispatcher::Instance().Post(token_, [appName] {
        MessageRequest box;
        box.text = L"Server - can not create a pipe";
        box.title = appName;
        ui::Prompt().Message(box);
    });
    return false;
}

void WindowPipe::WindowGone() {
    window_ = nullptr;
    token_.Revoke();
    // The server thread may be waiting for this thread in HandOver; that wait
    // sees the stop flag, so the join cannot hang.
    server_.Stop();
}

void WindowPipe::HandOver(const std::wstring& path) {
    const std::optional<bool> taken = ui::Dispatcher::Instance().Ask<bool>(
        token_,
        [this, path] {
            if (window_) window_->AddHandedOverPath(path);
            return window_ != nullptr;
        },
        handOverWait_, &server_.StopFlag());
    // The log keeps the length only: the path is the user's business.
    const std::wstring length = fin::Int64ToText(static_cast<std::int64_t>(path.size()));
    const std::wstring text =
        taken && *taken ? L"path handed to the window (" + length + L" characters)"
                        : L"path not taken: the window is gone or busy (" + length + L" characters)";
    diag::WriteDiagLog(L"app.pipe", text.c_str());
}

}  // namespace app
