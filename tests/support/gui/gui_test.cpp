/*
 * Drives a live wxWidgets interface from test code: it turns the event loop by hand, answers modal
 * dialogs and reads pixels back from the X server. ExpectModal queues a driver; when a dialog
 * opens, the modal hook takes the oldest one and posts it to run inside that dialog's loop. Timed
 * waits go through Pump, on which PumpUntil and SaveScreenshot are built. ScriptedPrompt answers
 * application prompts from similar first-in, first-out queues. The driver queue and the count of
 * unexpected dialogs are shared by the whole process and are not reset between tests here.
 */
#include "gui_test.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/modalhook.h>
#include <wx/toplevel.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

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
    // wx calls this before a dialog is shown: wxID_NONE lets it open, while another value becomes
    // the result of ShowModal at once.
    int Enter(wxDialog* dialog) override {
        if (Expected().empty()) {
            ++unexpected;
            ADD_FAILURE() << "unexpected modal window: \"" << dialog->GetTitle().utf8_string() << "\"";
            return wxID_CANCEL;  // never shown
        }
        // Taken off the queue before it runs, so a driver that opens a second dialog finds the
        // next driver at the front.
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
    // Static because wx keeps a pointer to the registered hook and consults it for later dialogs.
    static ModalGuard guard;
    guard.Register();
}

void ExpectModal(std::function<void(wxDialog*)> driver) { Expected().push_back(std::move(driver)); }
int UnexpectedModalCount() { return unexpected; }

void Pump(int ms) {
    // Inside a modal dialog this is the dialog's own loop. With no active loop, only pending and
    // idle work is done.
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    const wxLongLong end = wxGetLocalTimeMillis() + ms;
    // The test comes last, so even Pump(0) makes one full pass.
    do {
        wxTheApp->ProcessPendingEvents();
        if (loop) {
            while (loop->Pending()) loop->Dispatch();
            // Waits up to 5 ms for an event, which keeps the loop from spinning yet returns in
            // time to check the clock.
            loop->DispatchTimeout(5);
        }
        wxTheApp->ProcessIdle();
    } while (wxGetLocalTimeMillis() < end);
}

bool PumpUntil(const std::function<bool()>& done, int ms) {
    const wxLongLong end = wxGetLocalTimeMillis() + ms;
    while (!done()) {
        // Asks once more at the deadline, since the condition may have come true after the check
        // above.
        if (wxGetLocalTimeMillis() >= end) return done();
        Pump(10);
    }
    return true;
}

std::string OutputFolder() {
    const char* env = std::getenv("OSTRILLA_TEST_OUTPUT");
    std::string folder = env && *env ? env : std::string(OSTRILLA_BINARY_DIR) + "/test-output";
    // Makes each parent in turn: "/a/b" gives "/a", then "/a/b". The result of mkdir is ignored,
    // so folders that already exist do no harm.
    for (std::size_t i = 1; i <= folder.size(); ++i)
        if (i == folder.size() || folder[i] == '/') mkdir(folder.substr(0, i).c_str(), 0755);
    return folder;
}

bool Click(wxWindow* parent, int id) {
    wxWindow* button = parent ? parent->FindWindow(id) : nullptr;
    if (!button) return false;
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    // Handlers run before Click returns. The result says that the button was found, not that a
    // handler took the event.
    button->GetEventHandler()->ProcessEvent(click);
    return true;
}

wxImage ScreenImage(const wxRect& area) {
    // Read from the X server on a connection of our own: wxScreenDC on GTK 3
    // goes through a cached cairo surface of the root window and gives what
    // was on screen some paints ago.
    Display* display = XOpenDisplay(nullptr);
    if (!display) return {};
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, root, &attributes);
    // XGetImage fails with an X error if the rectangle reaches outside the root window, so it is
    // cut first.
    const wxRect r = area.Intersect(wxRect(0, 0, attributes.width, attributes.height));
    wxImage image;
    if (XImage* x = r.IsEmpty() ? nullptr
                                : XGetImage(display, root, r.x, r.y, r.width, r.height, AllPlanes, ZPixmap)) {
        image.Create(r.width, r.height, false);
        for (int y = 0; y < r.height; ++y)
            for (int col = 0; col < r.width; ++col) {
                const unsigned long p = XGetPixel(x, col, y);
                // The shifts expect 8-bit channels with red on top: pixel 0x336699 gives 0x33,
                // 0x66 and 0x99.
                image.SetRGB(col, y, (p & x->red_mask) >> 16, (p & x->green_mask) >> 8, p & x->blue_mask);
            }
        XDestroyImage(x);
    }
    XCloseDisplay(display);
    return image;
}

std::string SaveScreenshot(wxWindow* window, const std::string& name) {
    if (!window) return {};
    // A dialog's driver runs as soon as its loop starts, before it is mapped.
    PumpUntil([window] { return window->IsShownOnScreen(); }, 2000);
    // The picture is read from the screen, so a window lying on top would be captured instead.
    window->Raise();
    window->Refresh();
    window->Update();
    Pump(300);
    const wxImage shot = ScreenImage(window->GetScreenRect());
    if (!shot.IsOk()) return {};
    const std::string path = OutputFolder() + "/" + name + ".png";
    return shot.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG) ? path : std::string();
}

ScriptedPrompt::~ScriptedPrompt() {
    EXPECT_TRUE(answers_.empty()) << answers_.size() << " scripted answers were never asked for";
}

app::PromptAnswer ScriptedPrompt::Message(const app::MessageRequest& request) {
    // Recorded before the queue is checked, so messages() also lists questions that had no
    // scripted answer.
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
    // Shares its queue with OpenFiles. A scripted empty list stands for a cancelled picker, and
    // only the first name of a longer list is used.
    if (!files || files->empty()) return std::nullopt;
    return files->front();
}

std::optional<std::wstring> ScriptedPrompt::ChooseFolder(const std::wstring&, const std::wstring&) {
    return Next(folders_, "folder picker");
}

std::optional<std::wstring> ScriptedPrompt::ChooseFolderWithSwitch(const std::wstring& title,
                                                                   const std::wstring& start,
                                                                   const std::wstring&,
                                                                   bool& includeSubfolders) {
    auto folder = ChooseFolder(title, start);
    // The caller's value stays as it was unless both a folder and a switch answer are scripted.
    if (folder && !switches_.empty()) includeSubfolders = switches_.front();
    if (!switches_.empty()) switches_.pop_front();
    return folder;
}

std::optional<app::ColorRef> ScriptedPrompt::ChooseColour(app::ColorRef) {
    return Next(colours_, "colour picker");
}

std::optional<app::LogFont> ScriptedPrompt::ChooseFont(const app::LogFont&) {
    return Next(fonts_, "font picker");
}

}  // namespace ui_test
