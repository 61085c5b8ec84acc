#include "gui_test.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/evtloop.h>
#include <wx/modalhook.h>
#include <wx/toplevel.h>

#include <cstdlib>

namespace ui_test {
namespace {

std::deque<std::function<void(wxDialog*)>>& Expected() {
    static std::deque<std::function<void(wxDialog*)>> drivers;
    return drivers;
}
int unexpected = 0;

class ModalGuard : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dialog) override {
        if (Expected().empty()) {
            ++unexpected;
            ADD_FAILURE() << "unexpected modal window: \"" << dialog->GetTitle().utf8_string() << "\"";
            return wxID_CANCEL;  // never shown
        }
        auto driver = std::move(Expected().front());
        Expected().pop_front();
        // Runs once the dialog's own loop is going.
        wxTheApp->CallAfter([dialog, driver = std::move(driver)] { driver(dialog); });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

}  // namespace

void InstallModalGuard() {
    static ModalGuard guard;
    guard.Register();
}

void ExpectModal(std::function<void(wxDialog*)> driver) { Expected().push_back(std::move(driver)); }
int UnexpectedModalCount() { return unexpected; }

void Pump(int ms) {
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    const wxLongLong end = wxGetLocalTimeMillis() + ms;
    do {
        wxTheApp->ProcessPendingEvents();
        if (loop) {
            while (loop->Pending()) loop->Dispatch();
            loop->DispatchTimeout(5);
        }
        wxTheApp->ProcessIdle();
    } while (wxGetLocalTimeMillis() < end);
}

bool PumpUntil(const std::function<bool()>& done, int ms) {
    const wxLongLong end = wxGetLocalTimeMillis() + ms;
    while (!done()) {
        if (wxGetLocalTimeMillis() >= end) return done();
        Pump(10);
    }
    return true;
}

std::string OutputFolder() {
    const char* env = std::getenv("OSTRILLA_TEST_OUTPUT");
    std::string folder = env && *env ? env : std::string(OSTRILLA_BINARY_DIR) + "/test-output";
    for (std::size_t i = 1; i <= folder.size(); ++i)
        if (i == folder.size() || folder[i] == '/') mkdir(folder.substr(0, i).c_str(), 0755);
    return folder;
}

std::string SaveScreenshot(wxWindow* window, const std::string& name) {
    if (!window) return {};
    window->Raise();
    window->Refresh();
    window->Update();
    Pump(150);
    const wxRect r = window->GetScreenRect();
    if (r.width <= 0 || r.height <= 0) return {};
    wxBitmap bitmap(r.width, r.height, 24);
    {
        wxScreenDC screen;
        wxMemoryDC memory(bitmap);
        memory.Blit(0, 0, r.width, r.height, &screen, r.x, r.y);
    }
    const std::string path = OutputFolder() + "/" + name + ".png";
    return bitmap.ConvertToImage().SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG) ? path
                                                                                         : std::string();
}

ScriptedPrompt::~ScriptedPrompt() {
    EXPECT_TRUE(answers_.empty()) << answers_.size() << " scripted answers were never asked for";
}

app::PromptAnswer ScriptedPrompt::Message(const app::MessageRequest& request) {
    messages_.push_back(request);
    if (answers_.empty()) {
        ADD_FAILURE() << "unexpected message box: \"" << wxString(request.text).utf8_string() << "\"";
        return app::PromptAnswer::Cancel;
    }
    const app::PromptAnswer a = answers_.front();
    answers_.pop_front();
    return a;
}

namespace {

// The next scripted answer, or a failure naming what was not scripted.
template <class Queue>
std::optional<typename Queue::value_type> Next(Queue& queue, const char* what) {
    if (queue.empty()) {
        ADD_FAILURE() << "unexpected " << what;
        return std::nullopt;
    }
    auto value = std::move(queue.front());
    queue.pop_front();
    return value;
}

}  // namespace

std::vector<std::wstring> ScriptedPrompt::OpenFiles(const app::FileRequest&) {
    ++fileRequests_;
    return Next(files_, "file picker").value_or(std::vector<std::wstring>{});
}

std::optional<std::wstring> ScriptedPrompt::SaveFile(const app::FileRequest&) {
    ++fileRequests_;
    auto files = Next(files_, "save picker");
    if (!files || files->empty()) return std::nullopt;
    return files->front();
}

std::optional<std::wstring> ScriptedPrompt::ChooseFolder(const std::wstring&, const std::wstring&) {
    return Next(folders_, "folder picker");
}

std::optional<app::ColorRef> ScriptedPrompt::ChooseColour(app::ColorRef) {
    return Next(colours_, "colour picker");
}

std::optional<app::LogFont> ScriptedPrompt::ChooseFont(const app::LogFont&) {
    return Next(fonts_, "font picker");
}

}  // namespace ui_test
