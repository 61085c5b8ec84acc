/*
 * Runs whole conversions through the main window and checks the files written, the messages shown
 * and the state the window returns to. A test fills the file list and the destination, queues
 * answers for the boxes it expects, starts the run and pumps events until the window stops
 * running. The answers must be queued before the start, because a box can come up while the run is
 * under way. Tests that depend on step counts or timing install a fake converter; the others read
 * the text of the PDFs that were produced or only look at which files exist.
 */
#include <sys/stat.h>
#include <wx/artprov.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <chrono>
#include <filesystem>

#include "main_fixture.h"
#include "tests/support/converter_tools.h"
#include "ui/controls/thumbs_list_ctrl.h"
#include "ui/core/wx_text.h"
#include "ui/main/main_ids.h"
#include "ui/main/page_convert.h"

namespace ui {
namespace {

namespace fs = std::filesystem;
using ui_test::Fixture;
using ui_test::MainWindowTest;

class RunTest : public MainWindowTest {
protected:
    // The base set-up goes first because `folder_` is used right after it. The variable is cleared
    // here and again in `TearDown`, so a converter chosen by one test or by the calling shell does
    // not carry over.
    void SetUp() override {
        MainWindowTest::SetUp();
        out_ = folder_.path() + "/out";
        fs::create_directories(out_);
        unsetenv("TESSALY_WKHTMLTOPDF");
    }
    void TearDown() override {
        unsetenv("TESSALY_WKHTMLTOPDF");
        MainWindowTest::TearDown();
    }
    // The files go straight into the list control, so no intake dialog or pipe takes part. The
    // output folder is set explicitly because a fresh window starts with an empty destination.
    COstrillaDlg* Open(std::initializer_list<std::wstring> files) {
        COstrillaDlg* w = OpenWindow();
        for (const auto& f : files) w->FileList()->AddFile(f);
        w->Destination()->SetValue(wxString::FromUTF8(out_));
        return w;
    }
    // Every box of the run is announced: `boxes` plain ones answered OK.
    void ExpectBoxes(int boxes) {
        for (int i = 0; i < boxes; ++i) prompt_.AnswerNext(app::PromptAnswer::Ok);
    }
    // `OnStart` returns while the run is still going, so the result is whether the window stopped
    // running within `ms`. The window must already be open.
    bool RunToEnd(int ms = 120000) {
        window_->OnStart();
        return ui_test::PumpUntil([&] { return !window_->IsRunning(); }, ms);
    }
    void FakeWkhtmltopdf(const std::string& seconds = "0") {
        test_tools::InstallFakeWkhtmltopdf(folder_.path(), test_tools::WritesPdfAfter(seconds));
    }
    std::wstring Out() const { return platform::FromNativePath(out_); }
    std::string out_;
};

TEST_F(RunTest, ThreeStatementsGivePdfsWithTheirPayeesAndTheResultMessage) {
    COstrillaDlg* w =
        Open({Fixture("checking_102.ofx"), Fixture("card_intu.qfx"), Fixture("checking_211.ofx")});
    // The one box is the final result message. A run that showed a second box would fail the size
    // check below.
    ExpectBoxes(1);
    ASSERT_TRUE(RunToEnd());
    EXPECT_NE(test_tools::PdfText(out_ + "/checking_102.pdf").find("Brightwater Ltd Payroll"),
              std::string::npos);
    EXPECT_NE(test_tools::PdfText(out_ + "/card_intu.pdf").find("Blue Fern Coffee Roasters"),
              std::string::npos);
    EXPECT_TRUE(fs::exists(out_ + "/checking_211.pdf"));
    ASSERT_EQ(prompt_.messages().size(), 1u);
    // The count is the sum over the files: the merged test gets 11 from the first two statements,
    // so `checking_211.ofx` adds 6 to reach 17. `out_` has no trailing slash, but the message
    // shows one.
    EXPECT_EQ(prompt_.messages()[0].text, L"17 transactions exported to 3 files in:\n" + Out() + L"/");
    EXPECT_EQ(prompt_.messages()[0].title, texts_->GetText(L"APP_NAME"));
    EXPECT_FALSE(w->Progress()->IsShown());
    EXPECT_TRUE(w->Panel()->IsEnabled());

    // The result box as the user sees it.
    auto* box = new wxDialog(w, wxID_ANY, ToWx(prompt_.messages()[0].title));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticBitmap(box, wxID_ANY,
                                wxArtProvider::GetBitmapBundle(wxART_INFORMATION, wxART_MESSAGE_BOX)),
             0, wxALL, 12);
    row->Add(new wxStaticText(box, wxID_ANY, ToWx(prompt_.messages()[0].text)), 1, wxALL, 12);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row);
    column->Add(box->CreateButtonSizer(wxOK), 0, wxALIGN_RIGHT | wxALL, 8);
    box->SetSizerAndFit(column);
    box->Show();
    ui_test::PumpUntil([&] { return box->IsShownOnScreen(); });
    ui_test::Pump(500);
    EXPECT_FALSE(ui_test::SaveScreenshot(box, "result_message").empty());
    box->Destroy();
}

TEST_F(RunTest, MergedOutputHoldsBothStatements) {
    COstrillaDlg* w = Open({Fixture("checking_102.ofx"), Fixture("card_intu.qfx")});
    // The merged file takes its name from the first statement in the list, so `card_intu.pdf` must
    // not appear.
    static_cast<wxCheckBox*>(w->ConvertPage()->FindWindow(kIdMerge))->SetValue(true);
    ExpectBoxes(1);
    ASSERT_TRUE(RunToEnd());
    const std::string text = test_tools::PdfText(out_ + "/checking_102.pdf");
    EXPECT_NE(text.find("Brightwater Ltd Payroll"), std::string::npos);
    EXPECT_NE(text.find("Blue Fern Coffee Roasters"), std::string::npos);
    EXPECT_FALSE(fs::exists(out_ + "/card_intu.pdf"));
    ASSERT_EQ(prompt_.messages().size(), 1u);
    EXPECT_EQ(prompt_.messages()[0].text, L"11 transactions exported to:\n" + Out() + L"/checking_102.pdf");
}

TEST_F(RunTest, AFileWithoutTransactionsIsSkippedAndTheGaugeStepsAreExact) {
    FakeWkhtmltopdf();
    Open({Fixture("checking_102.ofx"), Fixture("empty.qfx"), Fixture("card_intu.qfx"),
          Fixture("fake_pdf.qfx")});
    // Two boxes come in a fixed order: the notice about skipped files, then the result.
    ExpectBoxes(2);
    ASSERT_TRUE(RunToEnd());
    // The steps fit a reading phase worth 70 and a writing phase worth 30. Four files read give
    // 70*1/4 = 17, 35, 52 and 70, rounded down; the two files with transactions then give 85 and
    // 100, and the end of the run reports 100 once more.
    EXPECT_EQ(window_->ProgressSteps(), (std::vector<int>{17, 35, 52, 70, 85, 100, 100}));
    ASSERT_EQ(prompt_.messages().size(), 2u);
    EXPECT_EQ(prompt_.messages()[0].text,
              L"2 file(s) were skipped: no transactions could be read from them.");
    EXPECT_EQ(prompt_.messages()[0].title, L"Waring");
}

TEST_F(RunTest, AReadFailureStopsTheRunBeforeAnyOutput) {
    const std::string gone = folder_.path() + "/gone.qfx";
    fs::copy_file(OSTRILLA_TEST_DATA "/ofx/card_intu.qfx", gone);
    Open({Fixture("checking_102.ofx"), platform::FromNativePath(gone)});
    // The file has to exist while it is added and be gone when the run reads it. The readable
    // first statement must not leave a PDF either, which shows that reading finishes before
    // writing begins.
    fs::remove(gone);
    ExpectBoxes(1);
    ASSERT_TRUE(RunToEnd());
    EXPECT_TRUE(fs::is_empty(out_));
    ASSERT_EQ(prompt_.messages().size(), 1u);
    EXPECT_EQ(prompt_.messages()[0].title, L"Error");
}

TEST_F(RunTest, AnExistingOutputAnsweredNoWritesNothing) {
    FakeWkhtmltopdf();
    // The temporary stream closes at the end of this statement, so the three bytes are on disk
    // before the run starts.
    std::ofstream(out_ + "/card_intu.pdf") << "old";
    Open({Fixture("checking_102.ofx"), Fixture("card_intu.qfx")});
    prompt_.AnswerNext(app::PromptAnswer::No);
    ASSERT_TRUE(RunToEnd());
    // This file had no conflict, yet it must not exist: the question comes before the first write,
    // and No ends the whole run.
    EXPECT_FALSE(fs::exists(out_ + "/checking_102.pdf"));
    EXPECT_EQ(fs::file_size(out_ + "/card_intu.pdf"), 3u);
    ASSERT_EQ(prompt_.messages().size(), 1u);
    EXPECT_EQ(prompt_.messages()[0].buttons, app::PromptButtons::YesNo);
}

TEST_F(RunTest, ALongRunKeepsTheWindowAnsweringAndHoldsIntakeUntilItEnds) {
    // At 0.2 seconds for each of 20 files, writing takes about 4 seconds when done one after
    // another, which leaves time for the checks made in mid-run.
    FakeWkhtmltopdf("0.2");
    for (int i = 0; i < 20; ++i)
        fs::copy_file(OSTRILLA_TEST_DATA "/ofx/checking_102.ofx",
                      folder_.path() + "/s" + std::to_string(i) + ".ofx");
    COstrillaDlg* w = OpenWindow();
    for (int i = 0; i < 20; ++i)
        w->FileList()->AddFile(platform::FromNativePath(folder_.path() + "/s" + std::to_string(i) + ".ofx"));
    w->Destination()->SetValue(wxString::FromUTF8(out_));
    w->SetSize(1000, 700);
    ui_test::PumpUntil([&] { return w->GetSize() == wxSize(1000, 700); });
    ui_test::Pump(300);
    ExpectBoxes(1);
    w->OnStart();
    ASSERT_TRUE(w->IsRunning());
    // A value above 70 means that reading is over and output has begun; the first of 20 outputs
    // gives 70 + 30/20, shown as 71.
    ASSERT_TRUE(ui_test::PumpUntil([&] { return w->Progress()->GetValue() > 70; }, 30000));
    EXPECT_TRUE(w->Progress()->IsShown());
    ui_test::Pump(400);
    EXPECT_FALSE(ui_test::SaveScreenshot(w, "main_window_during_run").empty());

    // A user-interface event posted now is handled at once.
    using Clock = std::chrono::steady_clock;
    const auto posted = Clock::now();
    // The zero time point stands for "not handled yet", and the wait below ends once the posted
    // call replaces it.
    Clock::time_point handled{};
    w->CallAfter([&] { handled = Clock::now(); });
    ASSERT_TRUE(ui_test::PumpUntil([&] { return handled != Clock::time_point{}; }, 5000));
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(handled - posted).count(), 500);
    EXPECT_TRUE(w->IsRunning());

    // A path through the pipe waits for the end of the run.
    w->OnPipePath(Fixture("card_intu.qfx"));
    // The list must stay as it was while the run works on it; the held path arrives as item 21
    // after the end.
    EXPECT_EQ(w->FileList()->GetItemCount(), 20);
    ASSERT_TRUE(ui_test::PumpUntil([&] { return !w->IsRunning(); }, 60000));
    EXPECT_EQ(w->FileList()->GetItemCount(), 21);
    EXPECT_EQ(prompt_.messages().size(), 1u);
}

}  // namespace
}  // namespace ui
