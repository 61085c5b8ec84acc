/*
 * Checks that closures posted from worker threads run on the user interface thread, that they are
 * dropped after their window's token goes or the dispatcher shuts down, and that a blocking
 * question ends by answer, stop flag or time-out. The test body is itself the interface thread, so
 * a worker's closure gets its turn while the test pumps events. The later tests drive the prompts
 * and modal dialogs, registering a handler before each modal call because that call blocks until
 * the handler ends it.
 */
#include "ui/core/dispatcher.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>

#include <atomic>
#include <memory>
#include <thread>

#include "gui_test.h"
#include "ui/core/wx_prompt.h"

namespace ui {
namespace {

TEST(Dispatcher, WorkFromAThreadRunsOnTheUserInterfaceThread) {
    WindowToken token;
    std::atomic<bool> ranOnUi{false};
    std::atomic<int> runs{0};
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            Dispatcher::Instance().Post(token, [&] {
                if (Dispatcher::OnUiThread()) ranOnUi = true;
                ++runs;
            });
    });
    // Joining before pumping works because Post returns without waiting for its closure. The
    // closures then run inside PumpUntil, while the locals they capture by reference are still
    // alive.
    worker.join();
    ASSERT_TRUE(ui_test::PumpUntil([&] { return runs.load() == 100; }, 60000));
    EXPECT_TRUE(ranOnUi.load());
}

TEST(Dispatcher, WorkForARevokedWindowIsDropped) {
    int runs = 0;
    {
        auto token = std::make_unique<WindowToken>();
        std::thread worker([&] { Dispatcher::Instance().Post(*token, [&] { ++runs; }); });
        worker.join();
        // The join above comes first so that the closure is already posted, and the worker no
        // longer uses the token, when it is destroyed.
        token.reset();  // the window is gone before the closure runs
    }
    ui_test::Pump(100);
    EXPECT_EQ(runs, 0);
}

TEST(Dispatcher, AskWaitsForTheAnswerAndGivesUpOnStopOrTimeOut) {
    WindowToken token;
    std::optional<int> answer, stopped, timedOut;
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        answer = Dispatcher::Instance().Ask<int>(
            token, [] { return 42; }, std::chrono::seconds(30));
        stop = true;
        stopped = Dispatcher::Instance().Ask<int>(
            token, [] { return 1; }, std::chrono::seconds(5), &stop);
        // A revoked-window question is never answered: the wait ends at its time-out.
        WindowToken gone;
        gone.Revoke();
        timedOut = Dispatcher::Instance().Ask<int>(
            gone, [] { return 2; }, std::chrono::milliseconds(100));
        finished = true;
    });
    // Pumping has to come before the join: Ask blocks the worker until this thread runs the
    // question, so joining first would leave 42 undelivered.
    ASSERT_TRUE(ui_test::PumpUntil([&] { return finished.load(); }, 60000));
    worker.join();
    EXPECT_EQ(answer, 42);
    EXPECT_FALSE(stopped.has_value());
    EXPECT_FALSE(timedOut.has_value());
}

TEST(Dispatcher, NothingRunsAfterShutdown) {
    int runs = 0;
    Dispatcher::Instance().Shutdown();
    Dispatcher::Instance().Post([&] { ++runs; });
    ui_test::Pump(50);
    // The instance is shared by the tests in this process, so it is put back in service. The pump
    // comes before this, giving the closure its chance while the dispatcher is down.
    Dispatcher::Instance().Restart();
    EXPECT_EQ(runs, 0);
}

TEST(GuiHarness, ScriptedPromptAnswersAndExpectedModalRuns) {
    ui_test::ScriptedPrompt prompt;
    SetPrompt(&prompt);
    prompt.AnswerNext(app::PromptAnswer::Yes);
    EXPECT_EQ(
        Prompt().Message({L"Overwrite?", L"Ostrilla", app::PromptIcon::Question, app::PromptButtons::YesNo}),
        app::PromptAnswer::Yes);
    ASSERT_EQ(prompt.messages().size(), 1u);
    EXPECT_EQ(prompt.messages()[0].text, L"Overwrite?");
    // The scripted prompt is a local object, so the global pointer to it is withdrawn before it
    // goes out of scope.
    SetPrompt(nullptr);

    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "harness", wxDefaultPosition, wxSize(300, 200));
    frame->Show();
    ui_test::Pump(100);
    EXPECT_FALSE(ui_test::SaveScreenshot(frame, "harness_frame").empty());

    wxDialog* dialog = new wxDialog(frame, wxID_ANY, "expected");
    ui_test::ExpectModal([](wxDialog* d) { d->EndModal(wxID_OK); });
    EXPECT_EQ(dialog->ShowModal(), wxID_OK);
    dialog->Destroy();
    frame->Destroy();
    ui_test::Pump(50);
    EXPECT_EQ(ui_test::UnexpectedModalCount(), 0);
}

}  // namespace
}  // namespace ui

namespace ui {
namespace {

TEST(WxPromptFolder, TheSwitchStartsAsGivenAndComesBackWhenAFolderIsChosen) {
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "owner", wxDefaultPosition, wxSize(300, 200));
    frame->Show();
    WxPrompt prompt(frame);
    ui_test::ExpectModal([](wxDialog* d) {
        wxCheckBox* box = nullptr;
        for (wxWindow* child : d->GetChildren())
            if (auto* b = dynamic_cast<wxCheckBox*>(child)) box = b;
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->GetValue());
        EXPECT_EQ(box->GetLabel(), "Recurse subfolders");
        ui_test::SaveScreenshot(d, "folder_picker_with_switch");
        // The flag went in as true, so a false afterwards can only have come from this box.
        box->SetValue(false);
        d->EndModal(wxID_OK);
    });
    bool include = true;
    const auto folder = prompt.ChooseFolderWithSwitch(L"Add Folder", L"/tmp", L"Recurse subfolders", include);
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(*folder, L"/tmp");
    EXPECT_FALSE(include);

    ui_test::ExpectModal([](wxDialog* d) { d->EndModal(wxID_CANCEL); });
    include = true;
    EXPECT_FALSE(prompt.ChooseFolderWithSwitch(L"Add Folder", L"/tmp", L"x", include).has_value());
    EXPECT_TRUE(include) << "a cancelled picker leaves the flag";
    frame->Destroy();
    ui_test::Pump(50);
}

}  // namespace
}  // namespace ui
