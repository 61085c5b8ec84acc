#include "app/ui/window_pipe.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/stattext.h>

#include <atomic>
#include <thread>
#include <vector>

#include "app/runtime_folder.h"
#include "app/ui/main_window.h"
#include "gui_test.h"
#include "ui/core/dispatcher.h"
#include "ui/core/wx_prompt.h"
#include "ui/core/wx_text.h"

namespace app {
namespace {

constexpr HandOffTiming kQuick{std::chrono::milliseconds(0), 20, std::chrono::milliseconds(20)};

// A window that records what it is handed, and where.
class RecordingWindow : public wxFrame, public IMainWindow {
public:
    RecordingWindow() : wxFrame(nullptr, wxID_ANY, "recording") {}
    wxFrame* Frame() override { return this; }
    void AddHandedOverPath(const std::wstring& path) override {
        if (!ui::Dispatcher::OnUiThread()) offUiThread = true;
        paths.push_back(path);
    }
    std::vector<std::wstring> paths;
    bool offUiThread = false;
};

std::string Folder() {
    std::wstring error;
    const std::string folder = PrepareRuntimeFolder(error);
    EXPECT_FALSE(folder.empty()) << testing::PrintToString(error);
    return folder;
}

// A recording window with a running pipe; the test deletes the window.
class WindowPipeTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = Folder();
        window_ = new RecordingWindow();
        ASSERT_TRUE(pipe_.Start(folder_, window_, L"ostrilla"));
    }
    // Hands the paths over from another thread, as later starts do.
    void SendFromThread(std::vector<std::wstring> paths) {
        std::thread sender([this, paths] {
            std::wstring error;
            for (const std::wstring& p : paths)
                EXPECT_EQ(SendToRunningInstance(folder_, p, kQuick, error), HandOffResult::Sent);
        });
        sender.join();
    }

    std::string folder_;
    RecordingWindow* window_ = nullptr;
    WindowPipe pipe_;
};

TEST_F(WindowPipeTest, PathsReachTheWindowOnTheUserInterfaceThreadInOrder) {
    const std::vector<std::wstring> paths = {L"/a/one.ofx", L"/a/two.qfx", L"/a/three.ofx"};
    SendFromThread(paths);
    EXPECT_TRUE(ui_test::PumpUntil([&] { return window_->paths.size() == 3; }));
    EXPECT_EQ(window_->paths, paths);
    EXPECT_FALSE(window_->offUiThread);
    delete window_;
    struct stat st {};
    EXPECT_NE(stat((folder_ + "/" + kPipeName).c_str(), &st), 0) << "the server went with the window";
}

TEST_F(WindowPipeTest, DestroyingTheWindowStopsAServerThatWaitsForIt) {
    SendFromThread({L"/a/late.ofx"});
    // The server now waits for this thread, which does not pump; destroying
    // the window must still stop and join it at once.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto before = std::chrono::steady_clock::now();
    delete window_;
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
    ui_test::Pump(100);  // the dropped closure must not reach the deleted window
}

TEST(WindowPipe, NoServerShowsItsMessageThroughTheDispatcher) {
    ui_test::ScriptedPrompt prompt;
    prompt.AnswerNext(PromptAnswer::Ok);
    ui::SetPrompt(&prompt);
    auto* window = new RecordingWindow();
    {
        WindowPipe pipe;
        EXPECT_FALSE(pipe.Start(std::string(), window, L"ostrilla"));
        EXPECT_TRUE(prompt.messages().empty()) << "shown later, on the user-interface thread's turn";
        EXPECT_TRUE(ui_test::PumpUntil([&] { return !prompt.messages().empty(); }));
        delete window;
    }
    ui::SetPrompt(nullptr);
    ASSERT_EQ(prompt.messages().size(), 1u);
    EXPECT_EQ(prompt.messages()[0].text, L"Server - can not create a pipe");
    EXPECT_EQ(prompt.messages()[0].title, L"ostrilla");
}

TEST(PlaceholderWindow, TakesStatementFilesAndFoldersAndCountsThem) {
    IMainWindow* window = CreateMainWindow(L"\"/tmp/start.ofx\"");
    window->AddHandedOverPath(L"/tmp/more.QFX");
    window->AddHandedOverPath(L"/tmp/notes.txt");
    window->AddHandedOverPath(L"/tmp");
    wxFrame* frame = window->Frame();
    wxListBox* list = nullptr;
    wxStaticText* count = nullptr;
    for (wxWindow* child : frame->GetChildren().front()->GetChildren()) {
        if (auto* l = dynamic_cast<wxListBox*>(child)) list = l;
        if (auto* t = dynamic_cast<wxStaticText*>(child)) count = t;  // the last text is the count
    }
    ASSERT_TRUE(list && count);
    ASSERT_EQ(list->GetCount(), 3u);
    EXPECT_EQ(ui::FromWx(list->GetString(0)), L"/tmp/start.ofx");
    EXPECT_EQ(ui::FromWx(list->GetString(1)), L"/tmp/more.QFX");
    EXPECT_EQ(ui::FromWx(count->GetLabel()), L"3 file(s)");
    ui_test::Pump(200);
    ui_test::SaveScreenshot(frame, "placeholder_window");
    delete frame;
}

}  // namespace
}  // namespace app
