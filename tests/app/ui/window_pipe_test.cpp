#include "app/ui/window_pipe.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/button.h>
#include <wx/frame.h>

#include <atomic>
#include <thread>
#include <vector>

#include <wx/menu.h>
#include <cstdio>
#include "app/runtime_folder.h"
#include "app/ui/main_window.h"
#include "diag/diag_log.h"
#include "diag/ui/report_bug_dlg.h"
#include "gui_test.h"
#include "online/web_links.h"
#include "picture/ui/options_dlg.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/registry.h"
#include "settings/app_settings.h"
#include "theme/theme_window.h"
#include "theme/wx_color.h"
#include "ui/controls/thumbs_list_ctrl.h"
#include "ui/core/dispatcher.h"
#include "ui/core/wx_prompt.h"
#include "ui/core/wx_text.h"
#include "ui/main/main_ids.h"
#include "ui/main/main_window.h"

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

// The application's window is the real main window: handed-over statement
// files join its file list, anything else is left out.
TEST(MainWindow, HandedOverStatementFilesJoinTheRealWindowsList) {
    const std::wstring start = L"/tmp/start.ofx";
    const std::wstring more = L"/tmp/more.QFX";
    IMainWindow* window = CreateMainWindow(L"\"" + start + L"\"");
    auto* real = dynamic_cast<ui::COstrillaDlg*>(window->Frame());
    ASSERT_NE(real, nullptr);
    window->AddHandedOverPath(more);
    window->AddHandedOverPath(L"/tmp/notes.txt");
    EXPECT_EQ(real->FileList()->GetPaths(), (std::vector<std::wstring>{start, more}));
    ui_test::Pump(300);
    ui_test::SaveScreenshot(real, "main_window");
    delete real;  // takes the adapter with it (ASan sees a leak or a double free)
}

// The Options command of the main window opens the picture Options dialog.
TEST(MainWindow, OptionsCommandOpensTheOptionsDialog) {
    auto* window = dynamic_cast<ui::COstrillaDlg*>(CreateMainWindow(std::wstring())->Frame());
    ASSERT_NE(window, nullptr);
    ui_test::Pump(100);
    bool opened = false;
    ui_test::ExpectModal([&](wxDialog* d) {
        opened = dynamic_cast<picture::COptionsDlg*>(d) != nullptr;
        ui_test::SaveScreenshot(d, "options_dialog");
        d->EndModal(wxID_CANCEL);
    });
    wxCommandEvent menu(wxEVT_MENU, ui::kIdOptions);
    menu.SetEventObject(window);
    window->ProcessWindowEvent(menu);
    EXPECT_TRUE(opened);
    delete window;
}

// A stored theme state read at start-up gives the main window its theme.
TEST(MainWindow, StoredThemeStateReachesTheMainWindow) {
    {
        platform::RegistryKey key;
        ASSERT_EQ(key.Create(settings::AppSettings::KeyFile()), platform::RegistryKey::Status::Ok);
        key.SetString(theme::kThemeStateValue, L"CExtPaintManagerKestovanNew");
        ASSERT_TRUE(key.Flush());
    }
    theme::CExtPaintManagerKestovan* manager = theme::ApplyStoredThemeState();
    ASSERT_NE(manager, nullptr);
    wxFrame* frame = CreateMainWindow(std::wstring())->Frame();
    EXPECT_EQ(frame->GetBackgroundColour(), theme::ToWx(manager->PlainBackground()));
    ui_test::Pump(300);
    ui_test::SaveScreenshot(frame, "main_window_themed");
    delete frame;
    theme::Install(nullptr);
    platform::RegistryKey key;
    ASSERT_EQ(key.Open(settings::AppSettings::KeyFile()), platform::RegistryKey::Status::Ok);
    key.SetString(theme::kThemeStateValue, L"");  // names no theme: the desktop's look again
    EXPECT_TRUE(key.Flush());
}

// The maker menu holds the support and check items, and the Help menu's
// send-log item opens the bug-report dialog.
TEST(MainWindow, HelpCommandsReachTheirDialogs) {
    wxFrame* frame = CreateMainWindow(std::wstring())->Frame();
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_NE(bar->FindItem(ui::kIdSupport), nullptr);
    EXPECT_NE(bar->FindItem(ui::kIdCheckUpdates), nullptr);
    ASSERT_NE(bar->FindItem(ui::kIdSendLog), nullptr);
    int reports = 0;
    ui_test::ExpectModal([&](wxDialog* d) {
        if (dynamic_cast<diag::CReportBugDlg*>(d)) ++reports;
        ui_test::SaveScreenshot(d, "report_bug_dialog");
        d->EndModal(wxID_CANCEL);
    });
    wxCommandEvent menu(wxEVT_MENU, ui::kIdSendLog);
    menu.SetEventObject(frame);
    frame->ProcessWindowEvent(menu);
    EXPECT_EQ(reports, 1);
    // The offer button waits hidden, with its own face, for a recommendation.
    auto* offer = dynamic_cast<wxButton*>(frame->FindWindow(ui::kIdOffer));
    ASSERT_NE(offer, nullptr);
    EXPECT_FALSE(offer->IsShown());
    EXPECT_TRUE(offer->GetBitmap().IsOk());
    delete frame;
}

// A crash dump found at start-up gives one report offer once the window runs.
TEST(MainWindow, CrashDumpGivesOneReportOffer) {
    const std::string dump = platform::ToNativePath(diag::GetDiagLogFolder()) + "crash-test.dmp";
    ASSERT_EQ(platform::WriteFileAtomic(dump, "MDMP"), platform::WriteResult::Ok);
    int offers = 0;
    ui_test::ExpectModal([&](wxDialog* d) {
        ++offers;
        d->EndModal(wxID_CANCEL);
    });
    wxFrame* frame = CreateMainWindow(std::wstring())->Frame();
    EXPECT_TRUE(ui_test::PumpUntil([&] { return offers == 1; }));
    ui_test::Pump(300);
    EXPECT_EQ(offers, 1);
    delete frame;
    std::remove(dump.c_str());
}

}  // namespace
}  // namespace app
