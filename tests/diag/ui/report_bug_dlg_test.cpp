/*
 * Drives SendBugReport through its dialog, with a local HTTP server as the report site and a
 * scripted prompt in place of message boxes. A test queues its dialog handler and its prompt
 * answer before the call, because both are used up while the call runs. Afterwards it looks at the
 * request body the server got, the messages shown and the dumps still in the log folder. The last
 * test builds the dialog directly and does not show it.
 */
#include "diag/ui/report_bug_dlg.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <fstream>

#include "diag/crash_dumps.h"
#include "diag/diag_log.h"
#include "diag/report_upload.h"
#include "diag/ui/send_bug_report.h"
#include "gui_test.h"
#include "locale/locale_manager.h"
#include "platform/path.h"
#include "tests/support/http_test_server.h"
#include "ui/core/wx_prompt.h"
#include "ui/core/wx_text.h"

namespace diag {
namespace {

using ::test::Reply;

constexpr char kEndpoint[] = "/kvcrm/api/uploadlog.php";

class ReportDialog : public ::testing::Test {
protected:
    // Log folder, report site and prompt are process-wide settings, so each test sets them before
    // any code under test runs and TearDown takes them back.
    void SetUp() override {
        ASSERT_TRUE(tmp_.ok());
        ASSERT_NE(server_.port(), 0);
        log_ = tmp_.path() + "/log";
        mkdir(log_.c_str(), 0700);
        SetDiagLogFolderForTest(platform::FromNativePath(log_));
        // The site is set without a path while the reply is registered under kEndpoint, so the
        // sending code has to add that path itself.
        SetReportSiteForTest(server_.Url(""));
        server_.On(kEndpoint, Reply::Ok("stored"));
        ui::SetPrompt(&prompt_);
    }
    // Runs before the fixture's members are destroyed, so the prompt pointer is cleared while
    // prompt_ still exists. The log folder moves to a path whose parent was not created, which
    // leaves a late write nowhere to land.
    void TearDown() override {
        ui::SetPrompt(nullptr);
        SetReportSiteForTest("");
        SetDiagLogFolderForTest(platform::FromNativePath(tmp_.path() + "/gone/none"));
    }
    // Numbers start at 1: MakeDumps(2) writes crash-1.dmp and crash-2.dmp, holding "MDMP1" and
    // "MDMP2".
    void MakeDumps(int n) {
        for (int i = 1; i <= n; ++i)
            std::ofstream(log_ + "/crash-" + std::to_string(i) + ".dmp") << "MDMP" << i;
    }
    // A failed ASSERT_TRUE returns from this helper only; the handler that called it carries on.
    static void Type(wxDialog* d, int id, const wxString& text) {
        auto* ctrl = dynamic_cast<wxTextCtrl*>(d->FindWindow(id));
        ASSERT_TRUE(ctrl);
        ctrl->SetValue(text);
    }
    // Gives the last request's body, or an empty string if nothing arrived, so a search for
    // expected text fails instead of reading a missing element.
    std::string Body() {
        const auto seen = server_.Requests();
        return seen.empty() ? std::string() : seen.back().body;
    }

    platform::TempFolder tmp_{"diag-ui"};
    std::string log_;
    ::test::HttpTestServer server_;
    ui_test::ScriptedPrompt prompt_;
};

TEST_F(ReportDialog, NoteAddressLogAndDumpsReachTheServer) {
    WriteDiagLog(L"test", L"a line of the log");
    MakeDumps(2);
    bool seenTicked = false;
    wxString intro;
    ui_test::ExpectModal([&](wxDialog* d) {
        auto* box = dynamic_cast<wxCheckBox*>(d->FindWindow(report_ids::kIncludeDiagnostics));
        // Read before anything is changed, so this is the box's initial state. The flag starts
        // false, so a handler that did not run fails the test too.
        seenTicked = box && box->GetValue();
        if (box) intro = box->GetLabel();
        Type(d, report_ids::kNote, "It stopped\nwhen I saved");
        Type(d, report_ids::kEmail, "me@example.org");
        EXPECT_NE(ui_test::SaveScreenshot(d, "report_bug_dialog"), "");
        EXPECT_TRUE(ui_test::Click(d, wxID_OK));
    });
    prompt_.AnswerNext(app::PromptAnswer::Ok);
    SendBugReport(nullptr, false);

    EXPECT_TRUE(seenTicked);
    EXPECT_EQ(intro, "Send diagnostic log and crash report (recommended)");
    const std::string body = Body();
    // The blank line ends the part's headers and the last CRLF ends its value, so the match covers
    // the whole field. The line break typed in the note stays a bare LF.
    EXPECT_NE(body.find("name=\"note\"\r\n\r\nIt stopped\nwhen I saved\r\n"), std::string::npos);
    EXPECT_NE(body.find("name=\"email\"\r\n\r\nme@example.org\r\n"), std::string::npos);
    EXPECT_NE(body.find("filename=\"kestovan.log\""), std::string::npos);
    EXPECT_NE(body.find("filename=\"crash-1.dmp\""), std::string::npos);
    EXPECT_NE(body.find("filename=\"crash-2.dmp\""), std::string::npos);
    EXPECT_NE(body.find("name=\"dumps_found\"\r\n\r\n2\r\n"), std::string::npos);
    ASSERT_EQ(prompt_.messages().size(), 1u);
    EXPECT_EQ(prompt_.messages()[0].text, L"Thank you! The report has been sent.");
    EXPECT_EQ(prompt_.messages()[0].icon, app::PromptIcon::Information);
    // A successful send removes the dumps it reported.
    EXPECT_TRUE(ListCrashDumps().empty());
    EXPECT_EQ(ui_test::UnexpectedModalCount(), 0);
}

TEST_F(ReportDialog, UntickedSendsNeitherLogNorDumps) {
    WriteDiagLog(L"test", L"line");
    MakeDumps(1);
    ui_test::ExpectModal([&](wxDialog* d) {
        Type(d, report_ids::kNote, "note only");
        dynamic_cast<wxCheckBox*>(d->FindWindow(report_ids::kIncludeDiagnostics))->SetValue(false);
        EXPECT_TRUE(ui_test::Click(d, wxID_OK));
    });
    prompt_.AnswerNext(app::PromptAnswer::Ok);
    SendBugReport(nullptr, true);
    const std::string body = Body();
    EXPECT_NE(body.find("note only"), std::string::npos);
    // File parts carry a filename, so its absence shows that neither the log nor a dump was
    // attached.
    EXPECT_EQ(body.find("filename="), std::string::npos);
    // The count is 0 although one dump lies in the folder: it follows the tick box.
    EXPECT_NE(body.find("name=\"dumps_found\"\r\n\r\n0\r\n"), std::string::npos);
    EXPECT_TRUE(ListCrashDumps().empty());  // sent: the dumps go anyway
}

// Both runs use the same two dumps. With false as second argument a cancel leaves them; with true
// the cancel deletes them.
TEST_F(ReportDialog, CancelAfterACrashDeletesTheDumpsFromTheMenuKeepsThem) {
    MakeDumps(2);
    wxString intro;
    ui_test::ExpectModal([&](wxDialog* d) { EXPECT_TRUE(ui_test::Click(d, wxID_CANCEL)); });
    SendBugReport(nullptr, false);
    EXPECT_EQ(ListCrashDumps().size(), 2u);

    ui_test::ExpectModal([&](wxDialog* d) {
        for (wxWindow* child : d->GetChildren())
            if (auto* label = dynamic_cast<wxStaticText*>(child); label && intro.empty())
                intro = label->GetLabel();
        EXPECT_NE(ui_test::SaveScreenshot(d, "report_bug_dialog_after_crash"), "");
        d->EndModal(wxID_CANCEL);  // the close box
    });
    SendBugReport(nullptr, true);
    EXPECT_TRUE(intro.StartsWith("The program closed unexpectedly last time."));
    EXPECT_TRUE(ListCrashDumps().empty());
    EXPECT_TRUE(server_.Requests().empty());
    EXPECT_TRUE(prompt_.messages().empty());
}

TEST_F(ReportDialog, FailureShowsTheErrorAndTheLogPath) {
    WriteDiagLog(L"test", L"line");
    MakeDumps(1);
    // Takes the place of the "stored" reply that SetUp registered for this path.
    server_.On(kEndpoint, Reply::Status(500));
    ui_test::ExpectModal([&](wxDialog* d) { EXPECT_TRUE(ui_test::Click(d, wxID_OK)); });
    prompt_.AnswerNext(app::PromptAnswer::Ok);
    SendBugReport(nullptr, false);
    ASSERT_EQ(prompt_.messages().size(), 1u);
    const app::MessageRequest& m = prompt_.messages()[0];
    EXPECT_EQ(m.icon, app::PromptIcon::Warning);
    EXPECT_NE(m.text.find(L"(HTTP 500)"), std::wstring::npos);
    EXPECT_NE(m.text.find(GetDiagLogPath()), std::wstring::npos);
    // The dump outlives a failed send, so a later report can still include it.
    EXPECT_EQ(ListCrashDumps().size(), 1u);
}

TEST_F(ReportDialog, EnterInTheNoteIsANewLine) {
    ReportDialogTexts texts = MakeReportDialogTexts(locale::LocaleManager::GetInstance(), false, false);
    CReportBugDlg dialog(nullptr, texts);
    auto* note = dynamic_cast<wxTextCtrl*>(dialog.FindWindow(report_ids::kNote));
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->IsMultiLine());
    // Without this flag wxWidgets may use Enter to press the dialog's default button, which would
    // send a half-written note.
    EXPECT_TRUE(note->HasFlag(wxTE_PROCESS_ENTER));
    EXPECT_EQ(dialog.GetTitle(), "Report a Bug");
    EXPECT_EQ(dynamic_cast<wxButton*>(dialog.FindWindow(wxID_OK))->GetLabel(), "Send");
    EXPECT_EQ(dynamic_cast<wxButton*>(dialog.FindWindow(wxID_CANCEL))->GetLabel(), "Cancel");
}

}  // namespace
}  // namespace diag
