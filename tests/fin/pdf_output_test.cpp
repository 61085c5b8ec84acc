// Where the PDF report's run writes, and what a killed run leaves: the program
// dies with the run, renders only into the run's private folder, and the next
// run sweeps what a killed one left.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "fin/html_to_pdf.h"
#include "pdf_test_support.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/process.h"

namespace fin {
namespace {

namespace fs = std::filesystem;
using namespace pdftest;

// Polls for up to ten seconds; the condition is met at once unless something is wrong.
template <typename Condition>
bool Eventually(Condition condition) {
    for (int i = 0; i < 1000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

// A pid that no process has any more.
pid_t DeadPid() {
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    int status = 0;
    waitpid(pid, &status, 0);
    return pid;
}

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class PdfOutput : public PrivateTmpdirTest {
protected:
    void SetUp() override {
        PrivateTmpdirTest::SetUp();
        out_ = dir_.path() + "/out";
        ASSERT_EQ(mkdir(out_.c_str(), 0700), 0);
        // Notes its arguments, then writes a PDF to its last one.
        fake_ = WriteScript(dir_.path(), "wk",
                            "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + dir_.path() +
                                "/args'\neval last=\\${$#}\nprintf '%%PDF-1.4 new\\n' > \"$last\"\n");
    }
    PdfOptions With(const std::string& program) const {
        PdfOptions o;
        o.wkhtmltopdfPath = W(program);
        return o;
    }
    bool Write(const PdfOptions& o, const std::string& target) {
        count_ = 99;
        return MakePdfTableWriter(o)->Write(SampleSet(), ConvertOptions{}, W(target), error_, &count_);
    }

    std::string out_, fake_;
    std::wstring error_;
    std::uint32_t count_ = 0;
};

// A run killed while the program renders takes the program with it; its
// private folders are swept by the next run, and nothing of it reaches the
// next run's output. Without the death signal the orphan lived on and wrote
// its late PDF where the killed run had pointed it.
TEST_F(PdfOutput, AKilledRunLeavesNoChildAndNoTrace) {
    const std::string d = dir_.path(), target = out_ + "/report.pdf";
    // Notes its pid and that of its one-second wait, and when the wait is
    // over writes its PDF, the pending file beside the target and a mark.
    const std::string slow =
        WriteScript(d, "slow",
                    "sleep 1 &\nw=$!\necho $w > '" + d + "/sleeper'\necho $$ > '" + d + "/pid.tmp'\nmv '" +
                        d + "/pid.tmp' '" + d +
                        "/pid'\nwait $w\neval last=\\${$#}\nprintf '%%PDF-1.4 orphan\\n' > \"$last\"\n"
                        "printf '%%PDF-1.4 orphan\\n' > '" +
                        target + ".tmp'\ntouch '" + d + "/orphan-wrote'\n");
    const pid_t run = fork();
    ASSERT_GE(run, 0);
    if (run == 0) {
        std::wstring error;
        MakePdfTableWriter(With(slow))->Write(SampleSet(), ConvertOptions{}, W(target), error, nullptr);
        _exit(0);
    }
    ASSERT_TRUE(Eventually([&] { return platform::Exists(d + "/pid"); }));
    const pid_t program = std::atoi(ReadText(d + "/pid").c_str());
    const pid_t sleeper = std::atoi(ReadText(d + "/sleeper").c_str());
    ASSERT_GT(program, 0);
    ASSERT_GT(sleeper, 0);
    ASSERT_EQ(kill(run, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(run, &status, 0), run);
    EXPECT_TRUE(Eventually([&] { return Gone(program); })) << "the program outlived its run";
    EXPECT_FALSE(Names(tmp_).empty()) << "the killed run's private folders are still there";

    ASSERT_TRUE(Write(With(fake_), target)) << N(error_);
    EXPECT_TRUE(Names(tmp_).empty()) << "the next run swept the killed run's folders";
    // Past the moment the program would have written, had it lived on.
    ASSERT_TRUE(Eventually([&] { return Gone(sleeper); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(platform::Exists(d + "/orphan-wrote")) << "the killed run's program wrote after its run";
    EXPECT_EQ(ReadText(target), "%PDF-1.4 new\n");
    EXPECT_FALSE(platform::Exists(target + ".tmp"));
}

// A missing folder or a target that is a folder is reported before anything
// is rendered.
TEST_F(PdfOutput, TheTargetIsCheckedBeforeRendering) {
    const std::string missing = dir_.path() + "/no/such/folder";
    const struct {
        std::string target;
        std::wstring error;
    } cases[] = {
        {missing + "/r.pdf", L"The folder of the output file does not exist: " + W(missing)},
        {out_, L"Cannot replace the output file: " + W(out_)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        for (const bool second : {false, true}) {
            PdfOptions o = With(fake_);
            o.useSecondRunner = second;
            EXPECT_FALSE(Write(o, c.target));
            EXPECT_EQ(error_, c.error);
            EXPECT_EQ(count_, 99u) << "no report was built";
        }
        const std::string html = dir_.path() + "/in.html";
        WriteFile(html, "<p>x</p>");
        EXPECT_FALSE(RunWkhtmltopdf(W(fake_), W(html), W(c.target), PdfOptions{}, false, 10, error_));
        EXPECT_EQ(error_, c.error);
        HtmlToPdfResult result;
        EXPECT_FALSE(RunHtmlToPdf(W(fake_), W(html), W(c.target), 10, result, error_));
        EXPECT_EQ(error_, c.error);
        EXPECT_FALSE(platform::Exists(dir_.path() + "/args")) << "the program never ran";
    }
}

// The program sees only plain ASCII names in a UTF-8 folder, so every target
// name works, and a TMPDIR that is not UTF-8 sends the private folders to /tmp.
TEST_F(PdfOutput, AnyTargetNameAndAnyTmpdir) {
    const std::string names[] = {"caf\xE9 report.pdf", "\xE6\x97\xA5\xE6\x9C\xAC.pdf", "-x.pdf", "a b.pdf"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Write(With(fake_), out_ + "/" + name)) << N(error_);
        EXPECT_EQ(ReadText(out_ + "/" + name), "%PDF-1.4 new\n");
        const std::string rendered = ReadLines(dir_.path() + "/args").back();
        EXPECT_EQ(fs::path(rendered).filename(), "report.pdf");
    }
    std::vector<std::string> expected(std::begin(names), std::end(names));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(out_), expected) << "no stray file beside the targets";

    const std::string odd = dir_.path() + "/t\xFF\xFE";
    ASSERT_EQ(mkdir(odd.c_str(), 0700), 0);
    setenv("TMPDIR", odd.c_str(), 1);
    for (const bool second : {false, true}) {
        PdfOptions o = With(fake_);
        o.useSecondRunner = second;
        ASSERT_TRUE(Write(o, out_ + "/odd.pdf")) << N(error_);
        const std::string rendered = ReadLines(dir_.path() + "/args").back();
        EXPECT_EQ(rendered.rfind("/tmp/ostrilla-pdf-", 0), 0u) << rendered;
        EXPECT_FALSE(platform::Exists(fs::path(rendered).parent_path().string())) << "removed after the run";
    }
    EXPECT_TRUE(Names(odd).empty());
}

// Only our own folders of processes that are gone are swept.
TEST_F(PdfOutput, OnlyStaleFoldersOfOursAreSwept) {
    const std::string dead = std::to_string(DeadPid()), alive = std::to_string(getppid());
    const std::string outside = dir_.path() + "/outside";
    ASSERT_EQ(mkdir(outside.c_str(), 0700), 0);
    WriteFile(outside + "/keep", "k");
    const std::vector<std::string> swept = {"ostrilla-pdf-" + dead + "-aB3dE6",
                                            "ostrilla-html-" + dead + "-Zz9yX8"};
    const std::vector<std::string> kept = {
        "ostrilla-pdf-" + alive + "-aB3dE6",  // a live process
        "ostrilla-pdf-" + dead + "-short",    // not a name we make
        "ostrilla-pdf-x" + dead + "-aB3dE6",  // no pid
        "other-" + dead + "-aB3dE6",          // not our prefix
        "ostrilla-pdf-" + dead + "-Link01",   // a link, not a folder
        "ostrilla-pdf-" + dead + "-File01",   // a file
    };
    for (const std::string& name : swept) {
        ASSERT_EQ(mkdir((tmp_ + "/" + name).c_str(), 0700), 0);
        WriteFile(tmp_ + "/" + name + "/report.html", "x");
    }
    for (std::size_t i = 0; i + 2 < kept.size(); ++i)
        ASSERT_EQ(mkdir((tmp_ + "/" + kept[i]).c_str(), 0700), 0);
    ASSERT_EQ(symlink(outside.c_str(), (tmp_ + "/" + kept[4]).c_str()), 0);
    WriteFile(tmp_ + "/" + kept[5], "f");

    ASSERT_TRUE(Write(With(fake_), out_ + "/r.pdf")) << N(error_);
    std::vector<std::string> left = kept;
    std::sort(left.begin(), left.end());
    EXPECT_EQ(Names(tmp_), left);
    EXPECT_EQ(ReadText(outside + "/keep"), "k");
    for (const std::string& name : kept) platform::RemoveTree(tmp_ + "/" + name);
}

// A pending file of a killed run goes; one that a live writer holds stays and
// the write fails without touching the target.
TEST_F(PdfOutput, PendingFileOfAKilledRunIsSwept) {
    const std::string target = out_ + "/r.pdf";
    WriteFile(target, "%PDF-1.4 old\n");
    WriteFile(target + ".tmp", "%PDF-1.4 half of a killed run");
    ASSERT_TRUE(Write(With(fake_), target)) << N(error_);
    EXPECT_EQ(ReadText(target), "%PDF-1.4 new\n");
    EXPECT_FALSE(platform::Exists(target + ".tmp"));

    // A live writer: another process holds its pending file locked.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        const int fd = open((target + ".tmp").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        flock(fd, LOCK_EX);
        (void)!write(ready[1], "x", 1);
        pause();
        _exit(0);
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    WriteFile(target, "%PDF-1.4 old\n");
    EXPECT_FALSE(Write(With(fake_), target));
    EXPECT_EQ(error_, L"Cannot create file: " + W(target));
    EXPECT_EQ(ReadText(target), "%PDF-1.4 old\n");
    EXPECT_TRUE(platform::Exists(target + ".tmp")) << "the live writer's file stays";
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_TRUE(Write(With(fake_), target)) << N(error_);
}

// The real program with a target name and a TMPDIR that are not UTF-8.
TEST_F(PdfOutput, RealProgramWithNamesThatAreNotUtf8) {
    const std::wstring wk = FindWkhtmltopdf();
    if (wk.empty()) GTEST_SKIP() << "wkhtmltopdf is not installed";
    const std::string odd = dir_.path() + "/t\xFF";
    ASSERT_EQ(mkdir(odd.c_str(), 0700), 0);
    setenv("TMPDIR", odd.c_str(), 1);
    const std::string target = out_ + "/caf\xE9.pdf";
    ASSERT_TRUE(Write(PdfOptions{}, target)) << N(error_);
    EXPECT_EQ(ReadText(target).rfind("%PDF-", 0), 0u);
    EXPECT_EQ(Names(out_), std::vector<std::string>{"caf\xE9.pdf"});
    EXPECT_TRUE(Names(odd).empty());
}

}  // namespace
}  // namespace fin
