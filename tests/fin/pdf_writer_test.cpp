// The PDF writer as the statement run uses it: with a fake wkhtmltopdf that
// shows what it was handed, and with the real program read back by pdftotext.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "fin/html_to_pdf.h"
#include "fin/report_html.h"
#include "pdf_test_support.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/process.h"
#include "platform/utf.h"

namespace fin {
namespace {

using pdftest::ReadLines;
using pdftest::ReadText;
using pdftest::SampleSet;
using pdftest::WriteFile;
using pdftest::WriteScript;

using pdftest::N;
using pdftest::W;

// The names in a folder, "." and ".." left out.
std::vector<std::string> Entries(const std::string& folder) {
    // A folder that cannot be opened gives an empty list and no error, so the callers depend on
    // SetUp having checked that the folder exists.
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

// Nothing is left in the private temporary folder of the test: neither the
// report's folder nor a runtime folder of the program's.
bool NoReportFolderLeft(const std::string& folder) {
    // Each leftover becomes its own failure with its name, and the returned bool lets the caller's
    // EXPECT_TRUE add which run left it there.
    const std::vector<std::string> left = Entries(folder);
    for (const std::string& name : left) ADD_FAILURE() << "left in TMPDIR: " << name;
    return left.empty();
}

class Writer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        tmp_ = pdftest::PrivateTmpdir(dir_.path());  // the report's private folder goes here
        ASSERT_TRUE(platform::IsDirectory(tmp_));
        // PATH is saved because NotFound replaces it for the whole process. getenv returns null
        // for an unset variable, which must not reach std::string.
        const char* path = std::getenv("PATH");
        savedPath_ = path ? path : "";
        out_ = dir_.path() + "/report.pdf";
        // The script relies on the argument order: the input is next to last and the output is
        // last. With 23 arguments, the eval lines read ${22} and ${23}; the escaped dollar sign
        // delays that expansion until the index has been computed. What it records goes into dir_
        // and not into tmp_, so it is never counted as a leftover.
        const std::string d = dir_.path();
        // Keeps a copy of its input and notes the input folder's name and mode.
        fake_ = WriteScript(d, "wk",
                            "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + d +
                                "/args'\n"
                                "eval html=\\${$(($# - 1))}\n"
                                "eval last=\\${$#}\n"
                                "cp \"$html\" '" +
                                d +
                                "/copy.html'\n"
                                "echo \"$html\" > '" +
                                d +
                                "/html-path'\n"
                                "stat -c %a \"$(dirname \"$html\")\" > '" +
                                d +
                                "/html-mode'\n"
                                "printf '%%PDF-1.4 fake' > \"$last\"\n");
    }
    void TearDown() override {
        unsetenv("TMPDIR");
        setenv("PATH", savedPath_.c_str(), 1);  // later tests run programs through PATH
    }

    // The value 99 matches no real count here, so a test can tell a writer that never set the
    // count from one that did. The result is returned unchecked, since some tests expect failure.
    bool Write(const PdfOptions& o, const StatementSet& set = SampleSet()) {
        auto writer = MakePdfTableWriter(o);
        EXPECT_TRUE(writer);
        count_ = 99;
        return writer->Write(set, ConvertOptions{}, W(out_), error_, &count_);
    }
    // The blanks and the tab around the path are deliberate: every test that uses this path
    // succeeds only if the writer trims it first.
    PdfOptions WithFake() const {
        PdfOptions o;
        o.wkhtmltopdfPath = W("  " + fake_ + " \t");
        return o;
    }

    // out_ and tmp_ are both paths inside dir_, side by side, so the finished PDF does not show up
    // when tmp_ is searched for leftovers.
    platform::TempFolder dir_{"pdfwriter"};
    std::string tmp_, out_, fake_, savedPath_;
    std::wstring error_;
    std::uint32_t count_ = 0;
};

TEST_F(Writer, HandsAPrivateUtf8ReportToTheProgram) {
    ASSERT_TRUE(Write(WithFake())) << N(error_);
    EXPECT_EQ(error_, L"");
    // SampleSet holds four transactions, and the count is the number of transactions, not of
    // statements.
    EXPECT_EQ(count_, 4u);
    EXPECT_EQ(ReadText(out_), "%PDF-1.4 fake");

    const std::string html = ReadText(dir_.path() + "/copy.html");
    // rfind with position 0 can match only at the start, so a result of 0 means "begins with". The
    // file must open with the UTF-8 byte order mark.
    EXPECT_EQ(html.rfind("\xEF\xBB\xBF<!DOCTYPE html>\n", 0), 0u);
    // Render returns the text without the mark, so its three bytes are cut off before the
    // comparison.
    EXPECT_EQ(platform::Utf8ToWide(html.substr(3)), MakePdfTableWriter(WithFake())->Render(SampleSet(), {}));
    const std::string htmlPath = ReadLines(dir_.path() + "/html-path").at(0);
    // The folder name carries this process's id and six further characters, and the report inside
    // it has a fixed name.
    EXPECT_TRUE(std::regex_match(
        htmlPath, std::regex(tmp_ + "/ostrilla-html-" + std::to_string(getpid()) + "-[^/]{6}/report\\.html")))
        << htmlPath;
    // Mode 700 keeps other users out of the folder while the statement data lies in it.
    EXPECT_EQ(ReadText(dir_.path() + "/html-mode"), "700\n");
    EXPECT_TRUE(NoReportFolderLeft(tmp_)) << "the private folder is removed after the run";

    // The page settings follow the options and the orientation choice.
    const auto args = ReadLines(dir_.path() + "/args");
    // The indexes below depend on this exact argument list. Adding or moving an option in the
    // writer means updating the size, index 3 (the report's folder) and index 8 (the orientation).
    ASSERT_EQ(args.size(), 23u);
    EXPECT_EQ(args[3], platform::ToNativePath(platform::ParentFolder(W(htmlPath))));
    EXPECT_EQ(args[8], "Portrait");
    PdfOptions wide = WithFake();
    // Four more columns are enough to turn the page: the default set gives Portrait, this one
    // Landscape.
    wide.colType = wide.colCategory = wide.colRunningTotal = wide.colId = true;
    ASSERT_TRUE(Write(wide));
    EXPECT_EQ(ReadLines(dir_.path() + "/args").at(8), "Landscape");
}

TEST_F(Writer, FailuresKeepTheCountAndClearTheFolder) {
    PdfOptions o = WithFake();
    // Exit code 0 alone does not count as success; the program must also have produced a PDF.
    o.wkhtmltopdfPath = W(WriteScript(dir_.path(), "silent", "exit 0\n"));
    // An older report at the output path must survive a failed run, so its text is compared again
    // afterwards.
    WriteFile(out_, "%PDF-1.4 earlier");
    EXPECT_FALSE(Write(o));
    EXPECT_EQ(error_, L"wkhtmltopdf finished with code 0 and produced no PDF.");
    // The report is rendered before the program starts, so the count is already 4 although the run
    // fails.
    EXPECT_EQ(count_, 4u);
    EXPECT_EQ(ReadText(out_), "%PDF-1.4 earlier");
    EXPECT_TRUE(NoReportFolderLeft(tmp_));

    o.useSecondRunner = true;
    // The second runner is tested with a nonzero exit, and what the script prints to stderr must
    // end up in the message, line break included.
    o.wkhtmltopdfPath = W(WriteScript(dir_.path(), "loud", "echo 'Blocked access' >&2\nexit 2\n"));
    EXPECT_FALSE(Write(o));
    EXPECT_EQ(error_, L"wkhtmltopdf exited with code 2. Stderr: Blocked access\n");
    EXPECT_TRUE(NoReportFolderLeft(tmp_));
}

TEST_F(Writer, NotFound) {
    unsetenv("TESSALY_WKHTMLTOPDF");
    const std::wstring head =
        L"wkhtmltopdf was not found. Looked for it next to the program (tools/wkhtmltopdf and "
        L"third_party/wkhtmltopdf/wkhtmltopdf) and on PATH";
    PdfOptions o;
    // PATH is still the usual one here, so the failure also shows that a configured path that does
    // not exist is not replaced by an installed copy. The message quotes the path without its
    // blanks.
    o.wkhtmltopdfPath = L"  /no/such/wkhtmltopdf ";
    EXPECT_FALSE(Write(o));
    EXPECT_EQ(error_, head + L", and at: /no/such/wkhtmltopdf.");
    EXPECT_EQ(count_, 99u) << "nothing is rendered before the program is found";

    // tmp_ is empty, so a search through PATH finds nothing. TearDown puts the old value back,
    // also when the test is skipped below.
    setenv("PATH", tmp_.c_str(), 1);
    if (!FindWkhtmltopdf().empty()) GTEST_SKIP() << "a wkhtmltopdf lies beside the test program";
    // With no configured path, the message ends after PATH and has no "and at" part.
    o.wkhtmltopdfPath.clear();
    EXPECT_FALSE(Write(o));
    EXPECT_EQ(error_, head + L".");
}

TEST_F(Writer, KeepHtmlNamesTheKeptFile) {
    PdfOptions o = WithFake();
    o.keepHtml = true;
    ASSERT_TRUE(Write(o));
    const std::string kept = ReadLines(dir_.path() + "/html-path").at(0);
    // Write succeeds and still fills error_, so callers must go by the return value and not by
    // whether the text is empty.
    EXPECT_EQ(error_, L"[debug] HTML kept at: " + W(kept));
    EXPECT_TRUE(platform::IsRegularFile(kept));
    // With keepHtml the writer leaves its folder behind, so the test removes it, report and all.
    platform::RemoveTree(platform::ToNativePath(platform::ParentFolder(W(kept))));
}

// The real program, read back as text.
class RealPdf : public Writer {
protected:
    void SetUp() override {
        Writer::SetUp();
        // A missing wkhtmltopdf skips these tests, while a missing pdftotext fails them. The tests
        // leave the path option empty, so the writer has to find the program by itself.
        wk_ = FindWkhtmltopdf();
        if (wk_.empty()) GTEST_SKIP() << "wkhtmltopdf is not installed";
        ASSERT_FALSE(platform::FindOnPath("pdftotext").empty()) << "poppler-utils (pdftotext) is missing";
    }
    std::string PdfText() {
        platform::ProcessCommand launch;
        launch.program = platform::FindOnPath("pdftotext");
        // The final "-" sends the text to standard output, where captureOutput collects it;
        // -layout keeps the columns in place.
        launch.args = {"-layout", "-enc", "UTF-8", out_, "-"};
        launch.captureOutput = true;
        const auto r = platform::RunProcess(launch, std::chrono::seconds(30));
        EXPECT_TRUE(r.exited && r.exitCode == 0) << r.output;
        return r.output;
    }
    std::wstring wk_;
};

TEST_F(RealPdf, StatementReadsBack) {
    StatementSet set = SampleSet();
    // These letters go beyond ASCII, and some beyond Latin-1, so a wrong encoding on the way to
    // the PDF shows up in the text.
    set.statements[0].transactions[1].payee = L"CAFÉ ŁÓDŹ";
    ConvertOptions conv;
    conv.sourceName = L"January statement";
    PdfOptions o;
    auto writer = MakePdfTableWriter(o);
    ASSERT_TRUE(writer->Write(set, conv, W(out_), error_, &count_)) << N(error_);
    EXPECT_EQ(ReadText(out_).rfind("%PDF-", 0), 0u);
    const std::string text = PdfText();
    // The totals follow from the sample: 2,500.00 + 12.50 = 2,512.50 in, 45.99 + 1,234.56 =
    // 1,280.55 out, net 1,231.95. Negative amounts appear in parentheses. Each part is looked up
    // separately, so their order is not checked.
    for (const char* part : {"January statement",
                             "000123456789",
                             "(Checking)",
                             "Period 01/01/2024 – 01/31/2024",
                             "USD",
                             "01/03/2024",
                             "01/20/2024",
                             "ACME PAYROLL",
                             "CAFÉ ŁÓDŹ",
                             "CITY RENT OFFICE",
                             "January salary",
                             "1042",
                             "2,500.00",
                             "(45.99)",
                             "(1,234.56)",
                             "12.50",
                             "Transactions",
                             "Money in",
                             "2,512.50",
                             "Money out",
                             "(1,280.55)",
                             "Net",
                             "1,231.95",
                             "Ledger balance",
                             "987,654.00",
                             "Source: /data/january.ofx"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    EXPECT_TRUE(NoReportFolderLeft(tmp_));
}

// Qt's runtime folder goes into the run's private folder, not into TMPDIR.
TEST_F(RealPdf, LeavesNothingInTheTemporaryFolder) {
    // Both runners share one TMPDIR, so the check comes after each pass and the message names the
    // runner.
    for (const bool second : {false, true}) {
        PdfOptions o;
        o.useSecondRunner = second;
        ASSERT_TRUE(MakePdfTableWriter(o)->Write(SampleSet(), ConvertOptions{}, W(out_), error_, &count_))
            << N(error_);
        EXPECT_TRUE(NoReportFolderLeft(tmp_)) << (second ? "second runner" : "first runner");
    }
}

TEST_F(RealPdf, HostileTextsPrintLiterally) {
    StatementSet set = SampleSet();
    set.statements[0].transactions[0].payee = L"<iframe src=\"file:///etc/passwd\">";
    set.statements[0].transactions[0].memo = L"<script>document.write('INJECTED')</script>";
    set.statements[0].transactions[1].payee = L"<img src=\"file:///etc/hostname\">";
    PdfOptions o;
    // The memo holds the script text, so its column has to be on for that text to be printed.
    o.colMemo = true;
    ASSERT_TRUE(MakePdfTableWriter(o)->Write(set, ConvertOptions{}, W(out_), error_, &count_)) << N(error_);
    std::string text = PdfText();
    // Cells may wrap: compare without the layout's blanks and line breaks.
    std::string flat;
    for (char c : text)
        if (c != ' ' && c != '\n') flat.push_back(c);
    EXPECT_NE(flat.find("<iframesrc=\"file:///etc/passwd\">"), std::string::npos) << text;
    EXPECT_NE(flat.find("<script>document.write('INJECTED')</script>"), std::string::npos) << text;
    EXPECT_NE(flat.find("<imgsrc=\"file:///etc/hostname\">"), std::string::npos) << text;
    // "root:" would appear if the iframe had loaded the file instead of being printed as text.
    EXPECT_EQ(text.find("root:"), std::string::npos) << text;
    // The literal memo contains INJECTED once, before its closing tag. A second one after that tag
    // would mean the script ran. If the tag is missing, this check passes, and the literal check
    // above reports the problem.
    EXPECT_EQ(flat.find("INJECTED", flat.find("</script>")), std::string::npos);
}

}  // namespace
}  // namespace fin
