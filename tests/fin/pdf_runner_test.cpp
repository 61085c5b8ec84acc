// The wkhtmltopdf runners against small fake programs that record what they
// were given, hang, crash or leave no PDF.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "fin/html_to_pdf.h"
#include "fin/report_html.h"
#include "pdf_test_support.h"
#include "platform/file.h"
#include "platform/path.h"

namespace fin {
namespace {

using pdftest::ReadLines;
using pdftest::ReadText;
using pdftest::WriteFile;
using pdftest::WriteScript;

using pdftest::W;

// Records its arguments, QT_QPA_PLATFORM, XDG_RUNTIME_DIR and its working
// folder, then writes a small PDF to its last argument.
std::string Recorder(const std::string& dir, const std::string& name = "wk") {
    // Each argument gets a line of its own, so one with blanks in it stays in one piece. The eval
    // finds the last argument in plain sh: with twelve of them $# is 12 and the line becomes
    // last=${12}. The paths stand in single quotes in the script, so dir must not contain one.
    return WriteScript(dir, name,
                       "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + dir +
                           "/args'\n"
                           "printf '%s\\n' \"$QT_QPA_PLATFORM\" > '" +
                           dir +
                           "/env'\n"
                           "printf '%s\\n' \"$XDG_RUNTIME_DIR\" > '" +
                           dir +
                           "/runtime'\n"
                           "pwd > '" +
                           dir +
                           "/cwd'\n"
                           "eval last=\\${$#}\n"
                           "printf '%%PDF-1.4 new\\n' > \"$last\"\n");
}

using pdftest::Gone;

// Gives each test an input page, a target path and a private folder for temporary files. A test
// calls Run and then reads what the fake program noted in dir_: RecordedArgs checks and drops the
// last argument, and the rest is compared with Expected.
class Runner : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        html_ = dir_.path() + "/in.html";
        pdf_ = dir_.path() + "/out.pdf";
        WriteFile(html_, "<html><body>x</body></html>");
        tmp_ = pdftest::PrivateTmpdir(dir_.path());  // the run's private folder goes here
        ASSERT_TRUE(platform::IsDirectory(tmp_));
    }
    void TearDown() override {
        // Later tests in this process must not inherit a setting that points into this fixture's
        // folder.
        unsetenv("TMPDIR");
        // This holds after failed and timed-out runs too, so cleaning up is checked without a line
        // in each test.
        EXPECT_TRUE(std::filesystem::is_empty(tmp_)) << "the run's private folder is removed";
    }
    // The program renders into "report.pdf" of a private folder, and its
    // runtime folder lies in that folder too.
    void ExpectPrivateRender(const std::string& rendered) const {
        // The name holds the pid of this process, since the runner is called from within it, and
        // six further characters that the test leaves open, for example
        // /ostrilla-pdf-4711-aB3dE6/report.pdf.
        const std::regex kRendered("/ostrilla-pdf-" + std::to_string(getpid()) + "-[^/]{6}/report\\.pdf");
        EXPECT_EQ(rendered.rfind(tmp_, 0), 0u) << rendered;
        EXPECT_TRUE(std::regex_match(rendered.substr(tmp_.size()), kRendered)) << rendered;
        const std::string runtime = ReadText(dir_.path() + "/runtime");
        // The newline is the one that the script's printf adds.
        EXPECT_EQ(runtime, platform::ToNativePath(platform::ParentFolder(W(rendered))) + "/run\n");
    }
    // The time-out is in seconds, and the message of a failed run lands in error_.
    bool Run(const std::string& program, const PdfOptions& o = {}, bool landscape = false, int timeout = 10) {
        return RunWkhtmltopdf(W(program), W(html_), W(pdf_), o, landscape, timeout, error_);
    }
    // The fixed options come first, then those for the page, then the input. The output path is
    // left out because part of its name is not known in advance. The folder after --allow is the
    // input's own.
    std::vector<std::string> Expected(const std::vector<std::string>& page) const {
        std::vector<std::string> v = {"--quiet", "--disable-local-file-access", "--allow", dir_.path(),
                                      "--disable-javascript"};
        v.insert(v.end(), page.begin(), page.end());
        v.push_back(html_);
        return v;
    }
    // The recorded arguments but the last, which ExpectPrivateRender checks.
    std::vector<std::string> RecordedArgs() const {
        std::vector<std::string> args = ReadLines(dir_.path() + "/args");
        // An empty list means that the program noted nothing. It is returned as it is, so the
        // caller's comparison fails and back() is not called on an empty vector.
        if (!args.empty()) {
            ExpectPrivateRender(args.back());
            args.pop_back();
        }
        return args;
    }

    platform::TempFolder dir_{"pdfrun"};
    std::string html_, pdf_, tmp_;
    std::wstring error_;
};

TEST_F(Runner, ArgumentVectors) {
    const std::string wk = Recorder(dir_.path());
    struct Case {
        const char* name;
        PdfOptions options;
        bool landscape;
        std::vector<std::string> page;
    };
    // Margins are written with one decimal: 12.34 becomes 12.3mm, 7.96 becomes 8.0mm, and 0 is
    // passed as 0.0mm and not left out. Paper 1 selects Letter, and without page numbers both
    // footer options go.
    PdfOptions letter;
    letter.paper = 1;
    letter.pageNumbers = false;
    letter.marginTop = 12.34;
    letter.marginBottom = 0;
    letter.marginLeft = 25.4;
    letter.marginRight = 7.96;
    const Case cases[] = {
        {"defaults",
         PdfOptions{},
         false,
         {"--page-size", "A4", "--orientation", "Portrait", "--margin-top", "10.0mm", "--margin-bottom",
          "14.0mm", "--margin-left", "10.0mm", "--margin-right", "10.0mm", "--footer-font-size", "7",
          "--footer-center", "[page] / [topage]"}},
        {"letter landscape, no page numbers",
         letter,
         true,
         {"--page-size", "Letter", "--orientation", "Landscape", "--margin-top", "12.3mm", "--margin-bottom",
          "0.0mm", "--margin-left", "25.4mm", "--margin-right", "8.0mm"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With an earlier PDF in place, success also means that it was replaced.
        WriteFile(pdf_, "%PDF-1.4 old\n");
        ASSERT_TRUE(Run(wk, c.options, c.landscape)) << platform::ToNativePath(error_);
        EXPECT_EQ(error_, L"");
        EXPECT_EQ(RecordedArgs(), Expected(c.page));
        // Qt's offscreen platform lets the program start without a display.
        EXPECT_EQ(ReadText(dir_.path() + "/env"), "offscreen\n");
        EXPECT_EQ(ReadText(pdf_), "%PDF-1.4 new\n");
        EXPECT_FALSE(platform::Exists(pdf_ + ".tmp"));
    }
}

TEST_F(Runner, PathsAreAbsoluteAndPassedVerbatim) {
    const std::string wk = Recorder(dir_.path());
    // Blanks, quotes, a part that starts with a dash and a final backslash would be split or
    // changed if the command went through a shell or a quoting step.
    const std::string odd = dir_.path() + "/a \"quoted\" -dir\\";
    ASSERT_EQ(mkdir(odd.c_str(), 0700), 0);
    // As a bare name this would look like an option to the program; as an absolute path it starts
    // with a slash.
    html_ = odd + "/-in.html";
    WriteFile(html_, "x");
    char cwd[4096];
    // The working folder belongs to the whole process, so it is put back before the outcome is
    // checked. An assertion that failed in between would leave later tests in the wrong folder.
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    ASSERT_EQ(chdir(odd.c_str()), 0);
    const bool ok = RunWkhtmltopdf(W(wk), L"-in.html", L"-out.pdf", PdfOptions{}, false, 10, error_);
    ASSERT_EQ(chdir(cwd), 0);
    ASSERT_TRUE(ok) << platform::ToNativePath(error_);
    const auto args = ReadLines(dir_.path() + "/args");
    ASSERT_GE(args.size(), 2u);
    // Index 3 is the value that follows --quiet, --disable-local-file-access and --allow.
    EXPECT_EQ(args[3], odd);
    EXPECT_EQ(args[args.size() - 2], html_);
    ExpectPrivateRender(args.back());
    // The relative target was resolved against the folder that was current during the call.
    EXPECT_EQ(ReadText(odd + "/-out.pdf"), "%PDF-1.4 new\n");
}

// Every failure leaves the earlier PDF as it was and no ".tmp" behind.
TEST_F(Runner, FailuresLeaveTheOldTargetAlone) {
    // The first script exits with 0, so the exit code alone does not make a run a success. The
    // last one kills itself with a signal, and the message reports that as code 1.
    struct Case {
        const char* name;
        std::string body;
        const wchar_t* error;
    } cases[] = {
        {"exit 0 without output", "exit 0\n", L"wkhtmltopdf finished with code 0 and produced no PDF."},
        {"exit 3 without output", "exit 3\n", L"wkhtmltopdf finished with code 3 and produced no PDF."},
        {"output that is no PDF", "eval last=\\${$#}\necho '<html>' > \"$last\"\n",
         L"wkhtmltopdf finished with code 0 and produced no PDF."},
        {"crash after a partial PDF", "eval last=\\${$#}\nprintf '%%PDF' > \"$last\"\nkill -SEGV $$\n",
         L"wkhtmltopdf finished with code 1 and produced no PDF."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string wk = WriteScript(dir_.path(), "fake", c.body);
        // Both files are planted afresh for each case: the old target must survive the failed run
        // and the stale pending file must not, although no new PDF came of it.
        WriteFile(pdf_, "%PDF-1.4 old\n");
        WriteFile(pdf_ + ".tmp", "%PDF-1.4 stale from a killed run\n");
        EXPECT_FALSE(Run(wk));
        EXPECT_EQ(error_, c.error);
        EXPECT_EQ(ReadText(pdf_), "%PDF-1.4 old\n");
        EXPECT_FALSE(platform::Exists(pdf_ + ".tmp"));
    }
}

TEST_F(Runner, TimeOutKillsTheWholeProgram) {
    const std::string d = dir_.path();
    // The shell starts a child of its own, so killing the shell alone would leave the sleep
    // running. It also leaves text that begins like a PDF, which must not turn the time-out into a
    // success.
    const std::string wk = WriteScript(d, "hang",
                                       "echo $$ > '" + d +
                                           "/pid'\n"
                                           "sleep 60 &\n"
                                           "echo $! > '" +
                                           d +
                                           "/child'\n"
                                           "eval last=\\${$#}\n"
                                           "printf '%%PDF-1.4 partial' > \"$last\"\n"
                                           "wait\n");
    WriteFile(pdf_, "%PDF-1.4 old\n");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Run(wk, {}, false, 1));
    // Twenty seconds leaves room for a slow machine but is well below the sleep of 60, so the
    // check fails if the run waits for the child.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(error_, L"wkhtmltopdf did not finish within 1 seconds.");
    EXPECT_EQ(ReadText(pdf_), "%PDF-1.4 old\n");
    EXPECT_FALSE(platform::Exists(pdf_ + ".tmp"));
    // atoi gives 0 for text that is no number, and the two assertions below stop the test before
    // such a value is used as a pid.
    const pid_t shell = std::atoi(ReadText(d + "/pid").c_str());
    const pid_t sleeper = std::atoi(ReadText(d + "/child").c_str());
    ASSERT_GT(shell, 0);
    ASSERT_GT(sleeper, 0);
    // The shell has to be gone as soon as the call returns, so it is not polled for. The sleep is
    // the shell's child and not ours, so it gets up to 100 * 10 ms = 1 second to disappear.
    EXPECT_TRUE(Gone(shell));
    for (int i = 0; i < 100 && !Gone(sleeper); ++i) usleep(10'000);  // the group kill reaches it at once
    EXPECT_TRUE(Gone(sleeper));
}

TEST_F(Runner, SuccessIsJudgedByTheFile) {
    // A non-zero exit code with a PDF counts as success; time-out 0 waits without limit.
    const std::string wk = WriteScript(
        dir_.path(), "late", "sleep 1.2\neval last=\\${$#}\nprintf '%%PDF-1.4 late' > \"$last\"\nexit 1\n");
    // The script needs at least 1.2 seconds, so a time-out of 0 taken as an immediate limit would
    // fail here.
    EXPECT_TRUE(Run(wk, {}, false, 0)) << platform::ToNativePath(error_);
    EXPECT_EQ(ReadText(pdf_), "%PDF-1.4 late");
}

TEST_F(Runner, StartAndReplaceFailures) {
    // The file exists and is a script but lacks execute permission, so the failure comes from
    // starting it and not from finding it.
    const std::string plain = dir_.path() + "/not-executable";
    WriteFile(plain, "#!/bin/sh\n");
    EXPECT_FALSE(Run(plain));
    EXPECT_EQ(error_, L"Cannot start wkhtmltopdf: " + W(plain));

    const std::string wk = Recorder(dir_.path());
    WriteFile(pdf_, "%PDF-1.4 read-only\n");
    // On POSIX a rename over a file needs write access to its folder only, so a plain rename would
    // have replaced even this read-only file.
    chmod(pdf_.c_str(), 0444);
    EXPECT_FALSE(Run(wk));
    EXPECT_EQ(error_, L"Cannot replace the output file: " + W(pdf_));
    EXPECT_EQ(ReadText(pdf_), "%PDF-1.4 read-only\n");
    EXPECT_FALSE(platform::Exists(pdf_ + ".tmp"));

    // A replaced target keeps its permission bits.
    chmod(pdf_.c_str(), 0640);
    EXPECT_TRUE(Run(wk));
    struct stat st {};
    ASSERT_EQ(stat(pdf_.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(Runner, SecondRunner) {
    const std::string d = dir_.path();
    HtmlToPdfResult result;
    std::wstring error;
    const std::string wk = Recorder(d);
    ASSERT_TRUE(RunHtmlToPdf(W(wk), W(html_), W(pdf_), 10, result, error)) << platform::ToNativePath(error);
    // This runner passes no page options and tells the program to go on when something fails to
    // load. It renders into a private folder as well, which RecordedArgs checks along the way.
    EXPECT_EQ(RecordedArgs(),
              (std::vector<std::string>{"--quiet", "--disable-local-file-access", "--allow", d,
                                        "--disable-javascript", "--load-error-handling", "ignore",
                                        "--load-media-error-handling", "ignore", html_}));
    // The program runs in the folder of the HTML file.
    EXPECT_EQ(ReadText(d + "/cwd"), d + "\n");
    EXPECT_EQ(ReadText(pdf_), "%PDF-1.4 new\n");

    // This runner weighs the exit code against the PDF. Code 3 with 5 + 600 = 605 bytes passes and
    // is reported as 0, while the same code with the 8 bytes of "%PDF-1.4" fails and stays 3. Text
    // on stderr is added to the message, and a silent program adds nothing.
    struct Case {
        const char* name;
        std::string body;
        bool ok;
        int exitCode;
        const wchar_t* error;
    } cases[] = {
        {"big PDF, exit 3",
         "eval last=\\${$#}\n{ printf '%%PDF-'; head -c 600 /dev/zero; } > \"$last\"\nexit 3\n", true, 0,
         L""},
        {"small PDF, exit 0", "eval last=\\${$#}\nprintf '%%PDF-1.4' > \"$last\"\n", true, 0, L""},
        {"small PDF, exit 3", "eval last=\\${$#}\nprintf '%%PDF-1.4' > \"$last\"\necho bad >&2\nexit 3\n",
         false, 3, L"wkhtmltopdf exited with code 3. Stderr: bad\n"},
        {"no PDF, exit 0", "exit 0\n", false, 0, L"PDF output was not created."},
        {"no PDF, exit 2, silent", "exit 2\n", false, 2, L"wkhtmltopdf exited with code 2."},
    };
    // result is reused from case to case, so the code 3 left by the third case has to be
    // overwritten in the fourth, which expects 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(pdf_, "%PDF-1.4 old\n");
        const std::string fake = WriteScript(d, "fake2", c.body);
        EXPECT_EQ(RunHtmlToPdf(W(fake), W(html_), W(pdf_), 10, result, error), c.ok);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(error, c.error);
        if (!c.ok) { EXPECT_EQ(ReadText(pdf_), "%PDF-1.4 old\n"); }
        EXPECT_FALSE(platform::Exists(pdf_ + ".tmp"));
    }

    const std::string hang = WriteScript(d, "hang2", "sleep 60\n");
    EXPECT_FALSE(RunHtmlToPdf(W(hang), W(html_), W(pdf_), 1, result, error));
    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(error, L"wkhtmltopdf timed out.");
    // One thing is missing at a time: here the input exists and the program does not, and in the
    // next call it is the other way round.
    EXPECT_FALSE(RunHtmlToPdf(W(d + "/none"), W(html_), W(pdf_), 1, result, error));
    EXPECT_EQ(error, L"wkhtmltopdf not found.");
    EXPECT_FALSE(RunHtmlToPdf(W(wk), W(d + "/none.html"), W(pdf_), 1, result, error));
    EXPECT_EQ(error, L"HTML input not found.");
}

TEST(Quoting, ShowsACommandToAPerson) {
    // QuoteArgument puts quotes around any text, even an empty one, while QuoteCommandLineArg does
    // so only where a blank, a tab or a quote calls for it. Inner quotes get a backslash; existing
    // backslashes stay single, even right before the closing quote, so the result is meant for
    // reading.
    struct Case {
        const wchar_t* text;
        const wchar_t* argument;
        const wchar_t* commandLineArg;
    } cases[] = {
        {L"", L"\"\"", L""},
        {L"plain", L"\"plain\"", L"plain"},
        {L"two words", L"\"two words\"", L"\"two words\""},
        {L"tab\there", L"\"tab\there\"", L"\"tab\there\""},
        {L"say \"hi\"", L"\"say \\\"hi\\\"\"", L"\"say \\\"hi\\\"\""},
        {L"C:\\dir one\\", L"\"C:\\dir one\\\"", L"\"C:\\dir one\\\""},
        {L"C:\\dir\\", L"\"C:\\dir\\\"", L"C:\\dir\\"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QuoteArgument(c.text), c.argument);
        EXPECT_EQ(QuoteCommandLineArg(c.text), c.commandLineArg);
    }
}

// Builds a folder tree of its own and hides the caller's PATH and environment variable, so that a
// wkhtmltopdf installed on the machine does not decide the result.
class Locator : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.ok());
        // Four levels deep because one search place climbs four folders: from a/b/c/d that ends at
        // the root of the test's own tree and not outside it.
        prog_ = root_.path() + "/a/b/c/d";
        Make(prog_);
        Make(root_.path() + "/empty");
        // A value set by the caller would win over the places under test.
        unsetenv("TESSALY_WKHTMLTOPDF");
        const char* path = std::getenv("PATH");
        // Copied at once, since the pointer from getenv may not survive the setenv below. A PATH
        // that was not set is kept as empty text.
        savedPath_ = path ? path : "";
        setenv("PATH", (root_.path() + "/empty").c_str(), 1);
    }
    // Later tests in this process run programs through PATH.
    void TearDown() override {
        setenv("PATH", savedPath_.c_str(), 1);
        unsetenv("TESSALY_WKHTMLTOPDF");
    }
    void Make(const std::string& folder) { std::filesystem::create_directories(folder); }
    // Returns the path with its ".." parts resolved, as the locator is expected to report it:
    // ../../distrib/x seen from a/b/c/d becomes a/b/distrib/x. The file is made executable because
    // the search passes over one that is not.
    std::string Place(const std::string& relative) {
        const std::string path = std::filesystem::path(prog_ + "/" + relative).lexically_normal().string();
        Make(platform::ToNativePath(platform::ParentFolder(W(path))));
        WriteFile(path, "#!/bin/sh\n");
        chmod(path.c_str(), 0755);
        return path;
    }
    // An empty string means that nothing was found.
    std::string Found() { return platform::ToNativePath(FindWkhtmltopdf(W(prog_))); }

    platform::TempFolder root_{"pdfloc"};
    std::string prog_;
    std::string savedPath_;
};

TEST_F(Locator, SearchOrder) {
    EXPECT_EQ(Found(), "");
    const std::string onPath = root_.path() + "/bin/wkhtmltopdf";
    Make(root_.path() + "/bin");
    WriteFile(onPath, "#!/bin/sh\n");
    chmod(onPath.c_str(), 0755);
    // The first entry holds no program, so the search has to go on to the second.
    setenv("PATH", (root_.path() + "/empty:" + root_.path() + "/bin").c_str(), 1);
    EXPECT_EQ(Found(), onPath);

    // Placed from the last place to the first: each new one wins.
    const std::string places[] = {"../../distrib/third_party/wkhtmltopdf/wkhtmltopdf",
                                  "../../../../distrib/third_party/wkhtmltopdf/wkhtmltopdf",
                                  "third_party/wkhtmltopdf/wkhtmltopdf", "tools/wkhtmltopdf"};
    // Files from earlier rounds stay, so each round proves that the new place comes before those
    // already filled. Read from the front, the order is tools, third_party, distrib four levels
    // up, distrib two levels up, and last PATH.
    for (const std::string& place : places) {
        const std::string path = Place(place);
        EXPECT_EQ(Found(), path) << place;
    }
    EXPECT_EQ(Found(), prog_ + "/tools/wkhtmltopdf");

    // A file that cannot run does not count; the search goes on.
    chmod((prog_ + "/tools/wkhtmltopdf").c_str(), 0644);
    EXPECT_EQ(Found(), prog_ + "/third_party/wkhtmltopdf/wkhtmltopdf");
}

TEST_F(Locator, EnvironmentVariable) {
    // With a program in the first search place, a value that was ignored can be told from one that
    // was used.
    const std::string tools = Place("tools/wkhtmltopdf");
    const std::string own = root_.path() + "/own wk";
    WriteFile(own, "#!/bin/sh\n");
    // The last value is a folder. Folders usually carry execute permission too, so that permission
    // alone must not be enough.
    const std::string ignored[] = {root_.path() + "/missing", own /* not executable yet */, root_.path()};
    for (const std::string& value : ignored) {
        setenv("TESSALY_WKHTMLTOPDF", value.c_str(), 1);
        EXPECT_EQ(Found(), tools) << value;
    }
    // The value that was passed over a moment ago wins as soon as its file can run, even over the
    // program in tools. The blank in its name needs no quoting.
    chmod(own.c_str(), 0755);
    setenv("TESSALY_WKHTMLTOPDF", own.c_str(), 1);
    EXPECT_EQ(Found(), own);
}

}  // namespace
}  // namespace fin
