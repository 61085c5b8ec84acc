/*
 * Checks how a bug report is composed from a note, an address, the diagnostic log and crash dumps,
 * how it is posted, and what the user is shown afterwards. The fixture sends reports to a local
 * HTTP server and writes dumps with chosen ages into the log folder, so tests can compare the
 * composed parts, the request as received and the files left on disk. The send-flow tests add a
 * scripted user interface whose answer must be set before SendBugReport runs. The report site is
 * shared by the whole process, so each test that changes it sets it back.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>

#include "diag/bug_report.h"
#include "diag/crash_dumps.h"
#include "diag/report_upload.h"
#include "locale/locale_manager.h"
#include "platform/path.h"
#include "platform/utf.h"
#include "tests/diag/test_env_support.h"
#include "tests/support/http_test_server.h"

namespace diag {
namespace {

using net::FormPart;
using ::test::Reply;

// Keeps the order of the parts, so that one comparison checks both which fields exist and how they
// follow each other.
std::vector<std::string> Names(const std::vector<FormPart>& parts) {
    std::vector<std::string> names;
    for (const FormPart& p : parts) names.push_back(p.name);
    return names;
}

// Gives the first part of that name, or null when there is none, which tests use to prove that a
// part was left out. The pointer leads into the caller's vector and is valid only until that
// vector is changed, reassigned or destroyed.
const FormPart* Find(const std::vector<FormPart>& parts, const std::string& name) {
    for (const FormPart& p : parts)
        if (p.name == name) return &p;
    return nullptr;
}

class ReportTest : public test::PrivateFolderTest {
protected:
    // The base set-up comes first because it prepares the folder that the dumps and the log go to.
    // A port of zero would mean there is no server to send to, so the test stops there. The reply
    // registered here is the default; a test that needs a refusal registers another one for the
    // same path.
    void SetUp() override {
        PrivateFolderTest::SetUp();
        ASSERT_NE(server_.port(), 0);
        SetReportSiteForTest(server_.Url(""));
        server_.On("/kvcrm/api/uploadlog.php", Reply::Ok("ok"));
    }
    // The site outlives the fixture object, so an address left here would point later tests at a
    // server that is gone. StaysOnTls, for one, expects the built-in address before it sets any.
    void TearDown() override {
        SetReportSiteForTest("");
        PrivateFolderTest::TearDown();
    }

    // A dump written `age` seconds ago, so that the newest-first order is known.
    std::wstring Dump(int index, int age, std::size_t size = 100) {
        const std::string path = log_ + "/crash-" + std::to_string(index) + ".dmp";
        // The fill byte tells the dumps apart by content: index 1 gives 'b', index 2 gives 'c'.
        // The upload test relies on this when it looks for 100 times 'b'.
        Spit(path, std::string(size, static_cast<char>('a' + index)));
        // The first entry is the access time and the second the modification time; both are moved
        // back by the same age, so the order does not depend on how fast the files were written.
        timespec times[2] = {{time(nullptr) - age, 0}, {time(nullptr) - age, 0}};
        utimensat(AT_FDCWD, path.c_str(), times, 0);
        return platform::FromNativePath(path);
    }
    std::vector<std::wstring> Dumps(int count) {
        // Ages grow with the index: for a count of 7, crash-1 is 10 seconds old and crash-7 is 70,
        // so a higher number means an older dump.
        for (int i = 1; i <= count; ++i) Dump(i, i * 10);  // crash-1 newest
        return ListCrashDumps();
    }

    ::test::HttpTestServer server_;
};

// The product name is left unset here, which gives the default product; the next test sets one and
// sees it replaced.
TEST_F(ReportTest, PartsInOrderWithoutDumps) {
    WriteDiagLog(L"test", L"a line");
    ReportInput input;
    input.note = L"It broke \u00e9";
    input.email = L"me@example.org";
    const auto parts = ComposeReportParts(input);
    EXPECT_EQ(Names(parts), (std::vector<std::string>{"product", "sku", "version", "os", "hid", "note",
                                                      "email", "dumps_found", "log"}));
    EXPECT_EQ(Find(parts, "product")->value, "Kestovan");
    EXPECT_EQ(Find(parts, "version")->value, "1.0");
    // The note travels as UTF-8: the single character U+00E9 becomes the two bytes C3 A9.
    EXPECT_EQ(Find(parts, "note")->value, "It broke \xc3\xa9");
    EXPECT_EQ(Find(parts, "dumps_found")->value, "0");
    EXPECT_EQ(Find(parts, "hid")->value.size(), 40u);
    EXPECT_EQ(Find(parts, "hid")->value, GetMachineHash());  // stable
    const FormPart* log = Find(parts, "log");
    EXPECT_EQ(log->fileName, "kestovan.log");
    EXPECT_EQ(log->contentType, "text/plain");
    // The file is read after composing, so this equality also requires that composing adds no line
    // to the log itself.
    EXPECT_EQ(log->bytes, Slurp(LogFile()));
    // A content type marks a file part; plain fields must carry none.
    for (const FormPart& p : parts)
        if (p.name != "log") { EXPECT_EQ(p.contentType, "") << p.name; }
}

// With more dumps than are sent, the newest comes first, then the three oldest from newer to
// older. Of seven, crash-1 is followed by crash-5, crash-6 and crash-7, while crash-2 to crash-4
// are counted in dumps_found but not attached.
TEST_F(ReportTest, SevenDumpsGiveTheNewestAndTheThreeOldest) {
    ReportInput input;
    input.productName = L"ostrilla";
    input.dumps = Dumps(7);
    const auto parts = ComposeReportParts(input);
    EXPECT_EQ(Find(parts, "product")->value, "ostrilla");
    EXPECT_EQ(Find(parts, "dumps_found")->value, "7");
    const char* expected[][2] = {{"dump", "crash-1.dmp"},
                                 {"dump2", "crash-5.dmp"},
                                 {"dump3", "crash-6.dmp"},
                                 {"dump4", "crash-7.dmp"}};
    for (const auto& e : expected) {
        const FormPart* p = Find(parts, e[0]);
        ASSERT_TRUE(p) << e[0];
        EXPECT_EQ(p->fileName, e[1]);
        EXPECT_EQ(p->contentType, "application/octet-stream");
        EXPECT_EQ(p->bytes.size(), 100u);
    }
    // Eight plain fields, from product to dumps_found, plus four dumps.
    EXPECT_EQ(parts.size(), 8u + 4u);  // no log written yet
}

// Four dumps are just as many as a report takes, so none is dropped by the choice of newest and
// oldest, and each missing one is missing because of its size. The two of 30 MiB would fit singly
// but make 60 MiB together, so only the newer one stays.
TEST_F(ReportTest, DumpLimits) {
    // Too big alone, empty, and one that takes the total over the cap.
    Dump(1, 10, 30u << 20);
    Dump(2, 20, 0);
    Dump(3, 30, 30u << 20);
    Dump(4, 40, kReportDumpLimit + 1);
    ReportInput input;
    input.dumps = ListCrashDumps();
    auto parts = ComposeReportParts(input);
    ASSERT_TRUE(Find(parts, "dump"));
    EXPECT_EQ(Find(parts, "dump")->fileName, "crash-1.dmp");
    EXPECT_FALSE(Find(parts, "dump2"));

    // An oversized log is left out; unticked means no log and no dumps.
    Spit(LogFile(), std::string(kReportLogLimit + 1, 'l'));
    parts = ComposeReportParts(input);
    EXPECT_FALSE(Find(parts, "log"));
    // The log is made small again before composing, so that its absence now comes from the switch
    // and not from its size. The dump list is unchanged too, and crash-1 was accepted from it
    // before.
    input.includeDiagnostics = false;
    Spit(LogFile(), "small log");
    parts = ComposeReportParts(input);
    EXPECT_FALSE(Find(parts, "log"));
    EXPECT_FALSE(Find(parts, "dump"));
}

TEST_F(ReportTest, UploadAsTheServerSeesIt) {
    ReportInput input;
    // The note and the address both contain the word "secret", so a single search of the log at
    // the end covers the two.
    input.note = L"secret note";
    input.email = L"secret@example.org";
    input.dumps = {Dump(1, 10)};
    std::wstring error;
    ASSERT_TRUE(ComposeAndUploadReport(input, error)) << error;
    EXPECT_EQ(error, L"");

    const auto seen = server_.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].target, "/kvcrm/api/uploadlog.php");
    EXPECT_EQ(seen[0].Header("Content-Type"),
              "multipart/form-data; boundary=" + std::string(net::kFormBoundary));
    EXPECT_EQ(seen[0].Header("User-Agent"), ReportUserAgent());
    EXPECT_EQ(ReportUserAgent(), "Kestovan " + platform::WideToUtf8(GetExeBaseName()) + "/1.0");
    // The body is the composed form, byte for byte (the log has one more line by now).
    const std::string& body = seen[0].body;
    // In a multipart form a blank line parts the headers from the value, and the line break after
    // the value belongs to the next boundary.
    EXPECT_NE(body.find("name=\"note\"\r\n\r\nsecret note\r\n"), std::string::npos);
    EXPECT_NE(
        body.find(
            "name=\"dump\"; filename=\"crash-1.dmp\"\r\nContent-Type: application/octet-stream\r\n\r\n" +
            std::string(100, 'b') + "\r\n"),
        std::string::npos);
    // The closing boundary has two more dashes at its end; without them the form would be
    // incomplete.
    EXPECT_TRUE(body.ends_with("--" + std::string(net::kFormBoundary) + "--\r\n"));

    // The log names the upload but neither the note nor the address.
    const std::string log = Slurp(LogFile());
    EXPECT_NE(log.find("| report | sent"), std::string::npos);
    EXPECT_EQ(log.find("secret"), std::string::npos);
}

// The later reply replaces the one from the set-up. The status reaches the caller as the error
// text, and the request still arrived once, without the log attached.
TEST_F(ReportTest, RefusedUploadGivesItsStatus) {
    server_.On("/kvcrm/api/uploadlog.php", Reply::Status(404));
    std::wstring error;
    EXPECT_FALSE(SendNoteOnlyReport(L"secret note", error));
    EXPECT_EQ(error, L"HTTP 404");
    EXPECT_EQ(Slurp(LogFile()).find("secret"), std::string::npos);
    const auto seen = server_.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].body.find("kestovan.log"), std::string::npos);
}

// A plain http address is raised to https for a named host, but the loopback address keeps its
// scheme and port, which lets a local server without TLS receive reports.
TEST(ReportEndpointTest, StaysOnTls) {
    EXPECT_EQ(ReportEndpoint(), "https://www.kestovan.com/kvcrm/api/uploadlog.php");
    SetReportSiteForTest("http://reports.example.org");
    EXPECT_EQ(ReportEndpoint(), "https://reports.example.org/kvcrm/api/uploadlog.php");
    SetReportSiteForTest("http://127.0.0.1:8080");
    EXPECT_EQ(ReportEndpoint(), "http://127.0.0.1:8080/kvcrm/api/uploadlog.php");
    SetReportSiteForTest("");
}

TEST(OsVersion, FromOsRelease) {
    platform::TempFolder dir("diag-os");
    const std::string file = dir.path() + "/os-release";
    std::ofstream(file) << "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n";
    const std::string text = GetOsVersionText(file);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // PRETTY_NAME is used, not the shorter NAME before it.
    EXPECT_EQ(text.rfind("Debian GNU/Linux 12 (bookworm) build ", 0), 0u) << text;
    EXPECT_TRUE(text.ends_with(")"));
    // Without the file the system name is empty, so the text begins with the space that otherwise
    // follows the name.
    const std::string bare = GetOsVersionText(dir.path() + "/missing");
    EXPECT_EQ(bare.front(), ' ');
}

// The dialog's stand-in: a scripted answer, and what was shown.
class ScriptedUi : public IReportUi {
public:
    // Left empty, it means that the user cancelled the dialog.
    std::optional<ReportChoice> answer;
    ReportDialogTexts shownTexts;
    std::vector<std::pair<std::wstring, bool>> messages;
    // Goes up when busy is switched on and down when it is switched off, so zero at the end means
    // the calls were balanced.
    int busy = 0;

    std::optional<ReportChoice> RunDialog(const ReportDialogTexts& texts) override {
        shownTexts = texts;
        return answer;
    }
    void SetBusy(bool on) override { busy += on ? 1 : -1; }
    void ShowMessage(const std::wstring& text, bool failure) override {
        messages.emplace_back(text, failure);
    }
};

// The table reads from the temporary folder, which the base class has already created when this
// member is built. These tests put no language file there, so the English texts are expected.
class SendFlowTest : public ReportTest {
protected:
    locale::LocaleManager table_{platform::FromNativePath(tmp_.path())};
    ScriptedUi ui_;
};

// No answer is set, so both calls are cancelled. The flag is what differs: without a crash the two
// dumps stay, after a crash they are removed. Neither call sends anything or shows a message.
TEST_F(SendFlowTest, CancelDeletesDumpsOnlyAfterACrash) {
    Dumps(2);
    SendBugReport(ui_, false, L"", table_);
    EXPECT_EQ(ui_.shownTexts.intro, L"Describe the problem below and we will look into it.");
    EXPECT_EQ(ui_.shownTexts.diagnose, L"Send diagnostic log and crash report (recommended)");
    EXPECT_EQ(ListCrashDumps().size(), 2u);
    SendBugReport(ui_, true, L"", table_);
    EXPECT_EQ(ui_.shownTexts.intro.rfind(L"The program closed unexpectedly", 0), 0u);
    EXPECT_TRUE(ListCrashDumps().empty());
    EXPECT_TRUE(ui_.messages.empty());
    EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(SendFlowTest, SentUntickedStillDeletesTheDumps) {
    Dumps(3);
    WriteDiagLog(L"test", L"line");
    // The last value is the diagnostics choice. Switched off, it makes the report give dumps_found
    // as 0 although three dumps lie on disk, and no part carries a file name.
    ui_.answer = ReportChoice{L"the note", L"a@b.c", false};
    SendBugReport(ui_, true, L"ostrilla", table_);
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0], std::make_pair(std::wstring(L"Thank you! The report has been sent."), false));
    EXPECT_EQ(ui_.busy, 0);
    EXPECT_TRUE(ListCrashDumps().empty());
    const auto seen = server_.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].body.find("name=\"dumps_found\"\r\n\r\n0\r\n"), std::string::npos);
    EXPECT_NE(seen[0].body.find("name=\"email\"\r\n\r\na@b.c\r\n"), std::string::npos);
    EXPECT_EQ(seen[0].body.find("filename="), std::string::npos);
}

// A failed upload must lose nothing: the message gives the status and the path of the log for
// sending by hand, and the dump is still there afterwards.
TEST_F(SendFlowTest, FailureNamesTheErrorAndTheLogAndKeepsTheDumps) {
    Dumps(1);
    WriteDiagLog(L"test", L"line");
    server_.On("/kvcrm/api/uploadlog.php", Reply::Status(500));
    ui_.answer = ReportChoice{L"n", L"", true};
    SendBugReport(ui_, false, L"", table_);
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_TRUE(ui_.messages[0].second);
    EXPECT_EQ(ui_.messages[0].first,
              L"Could not send the report (HTTP 500).\n\nYou can attach this file to an email "
              L"to support@kestovan.com manually:\n" +
                  GetDiagLogPath());
    EXPECT_EQ(ListCrashDumps().size(), 1u);
    const auto seen = server_.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].body.find("filename=\"crash-1.dmp\""), std::string::npos);
    EXPECT_NE(seen[0].body.find("filename=\"kestovan.log\""), std::string::npos);
}

// Language files that lack a key, give it empty, give the key itself, or
// give a format with other placeholders: the English text shows.
TEST(ReportTexts, FallbacksAndCheckedFormats) {
    platform::TempFolder dir("diag-lan");
    const std::string lan =
        "\xEF\xBB\xBF"
        "REPORTBUG_SEND=REPORTBUG_SEND\r\nREPORTBUG_TITLE=\r\nREPORTBUG_WHAT=Was ist passiert:\r\n"
        "REPORTBUG_FAILED=Fehler %d\r\nREPORTBUG_THANKS=Danke %s\r\nMENU_HELP_REPORTBUG=MENU_HELP_REPORTBUG\r\n";
    // Binary mode writes the byte order mark and the line ends just as given.
    std::ofstream(dir.path() + "/de.lan", std::ios::binary) << lan;
    locale::LocaleManager table(platform::FromNativePath(dir.path()));
    table.SetLanguage(L"de");
    // Both flags are off, so the diagnostics text speaks of the log alone; the cancel test, which
    // has dumps, sees the longer text.
    const ReportDialogTexts t = MakeReportDialogTexts(table, false, false);
    EXPECT_EQ(t.send, L"Send");
    EXPECT_EQ(t.title, L"Report a Bug");
    EXPECT_EQ(t.what, L"Was ist passiert:");
    EXPECT_EQ(t.diagnose, L"Send diagnostic log (recommended)");
    EXPECT_EQ(t.cancel, L"Cancel");
    EXPECT_EQ(GetReportBugMenuText(table), L"Report a Bug...");
    // The translation has a "%s" where the English text has no placeholder, so it is refused;
    // "Fehler %d" is refused likewise, since the two arguments are texts.
    EXPECT_EQ(ReportThanksText(table), L"Thank you! The report has been sent.");
    // The arguments are inserted as they stand, even when they hold "%s".
    const std::wstring failed = ReportFailedText(table, L"HTTP 404", L"/x/%s.log");
    EXPECT_EQ(failed.rfind(L"Could not send the report (HTTP 404).", 0), 0u);
    EXPECT_TRUE(failed.ends_with(L"manually:\n/x/%s.log"));
}

}  // namespace
}  // namespace diag
