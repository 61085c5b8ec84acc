/*
 * Exercises the platform helpers against the real system: text conversion, native path bytes,
 * private folders, ASCII folding, atomic file copies and child processes. The process tests build
 * small scripts with Shell, run them through RunProcess and judge them by exit code, captured
 * output or a process id that the script leaves in a file. Running then polls that id, because a
 * killed process disappears some time after the signal.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/ascii.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/process.h"
#include "platform/utf.h"

namespace platform {
namespace {

// Alive and not a zombie waiting for whoever adopted it.
bool Running(pid_t pid) {
    // The line reads like "42 (a) b) S 1 ...", and the name in parentheses may itself hold spaces
    // or ")". Searching from the right finds the closing one, and the state letter stands two
    // characters after it. A missing entry means the process is gone.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

ProcessCommand Shell(const std::string& script) {
    ProcessCommand launch;
    launch.program = "/bin/sh";
    launch.args = {"-c", script};
    return launch;
}

TEST(Utf, RoundTripsAndReplacesInvalidValues) {
    const std::wstring text = L"A\u00e9\u20ac\U0001F600";
    EXPECT_EQ(Utf8ToWide(WideToUtf8(text)), text);
    EXPECT_EQ(Utf16ToWide(WideToUtf16(text)), text);
    // U+1F600 less 0x10000 is 0xF600; its upper ten bits, 0x3D, give D83D and its lower ten,
    // 0x200, give DE00.
    EXPECT_EQ(WideToUtf16(L"\U0001F600"), u"\xD83D\xDE00");
    // The literal is split so that "b" is not read as one more hex digit of the escape.
    EXPECT_EQ(Utf16ToWide(u"a\xD800"
                          "b"),
              L"a\uFFFDb");  // lone surrogate
    EXPECT_EQ(WideToUtf8(std::wstring(1, wchar_t(0xD800))), "\xEF\xBF\xBD");
    EXPECT_EQ(WideToUtf8(std::wstring(1, wchar_t(0x110000))), "\xEF\xBF\xBD");
    // Neither C0 nor a lone AF can begin a sequence, so each is replaced; E2 82 is one unfinished
    // start and gets a single mark.
    EXPECT_EQ(Utf8ToWide("\xC0\xAF"), L"\uFFFD\uFFFD");  // overlong
    EXPECT_EQ(Utf8ToWide("\xE2\x82"), L"\uFFFD");        // truncated
}

TEST(Path, InvalidUtf8BytesSurviveTheRoundTrip) {
    const std::string raw = "/tmp/caf\xE9-\xC3\xA9.ofx";
    const std::wstring wide = FromNativePath(raw);
    // E9 followed by "-" is not UTF-8 and maps to 0xDC00 + 0xE9 = 0xDCE9, which ToNativePath turns
    // back into the byte; the valid pair C3 A9 decodes normally.
    EXPECT_EQ(wide, L"/tmp/caf\xDCE9-\u00e9.ofx");
    EXPECT_EQ(ToNativePath(wide), raw);
    EXPECT_EQ(JoinPath(L"/a/", L"/b"), L"/a/b");
    EXPECT_EQ(ParentFolder(L"/a/b.ofx"), L"/a");
    EXPECT_FALSE(ProgramFolder().empty());
}

TEST(TempFolder, IsPrivateAndRemoved) {
    std::string path;
    {
        TempFolder t("test");
        ASSERT_TRUE(t.ok());
        path = t.path();
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        std::ofstream(path + "/x") << "data";
    }
    EXPECT_FALSE(Exists(path));
}

// The fold knows A-Z only: the Turkish dotted I and other letters stay.
TEST(Ascii, FoldsAsciiLettersOnly) {
    EXPECT_EQ(AsciiLower(std::string_view("OFX-Header_9 \xC3\x84")), "ofx-header_9 \xC3\x84");
    EXPECT_EQ(AsciiUpper(std::string_view("charset:1252")), "CHARSET:1252");
    EXPECT_EQ(AsciiLower(std::wstring_view(L"\u0130STANBUL \u00C9")), L"\u0130stanbul \u00C9");
    EXPECT_EQ(AsciiUpper(std::wstring_view(L"caf\u00e9 [z]")), L"CAF\u00e9 [Z]");
    // These characters sit right beside the letter ranges: "@" before "A", "[" after "Z" and "`"
    // before "a", so a bound off by one breaks the build.
    static_assert(AsciiLower('@') == '@' && AsciiLower('[') == '[' && AsciiUpper('`') == '`');
}

TEST(TempFolder, KeptFolderStays) {
    std::string path;
    {
        TempFolder t("test", TempRoot());
        ASSERT_TRUE(t.ok());
        path = t.path();
        t.Keep();
    }
    EXPECT_TRUE(IsDirectory(path));
    RemoveTree(path);
}

// The copy follows the atomic rule; a source that is a link or not there is
// refused before the target is touched.
TEST(File, CopyFileAtomic) {
    TempFolder t("copy");
    ASSERT_TRUE(t.ok());
    const std::string source = t.path() + "/source", target = t.path() + "/target";
    std::ofstream(source) << "new bytes";
    std::ofstream(target) << "old";
    chmod(target.c_str(), 0640);
    ASSERT_EQ(CopyFileAtomic(source, target), WriteResult::Ok);
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new bytes");
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    ASSERT_EQ(symlink(source.c_str(), (t.path() + "/link").c_str()), 0);
    EXPECT_EQ(CopyFileAtomic(t.path() + "/link", target), WriteResult::CannotReadSource);
    EXPECT_EQ(CopyFileAtomic(t.path() + "/none", target), WriteResult::CannotReadSource);
    EXPECT_EQ(CopyFileAtomic(t.path(), target), WriteResult::CannotReadSource);
    EXPECT_FALSE(Exists(target + ".tmp"));
}

// Both ways of starting a child: posix_spawn, and the fork and exec that sets
// the death signal.
class ProcessStart : public testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(Paths, ProcessStart, testing::Bool(),
                         [](const auto& info) { return info.param ? "DyingWithParent" : "Spawned"; });

TEST_P(ProcessStart, ExitCodeOutputAndTimeout) {
    ProcessCommand echo = Shell("printf out; printf err >&2; printf \" $X $(pwd)\"; exit 7");
    echo.captureOutput = true;
    echo.dieWithParent = GetParam();
    echo.extraEnv = {"X=y"};
    echo.workingDir = "/";
    ProcessResult r = RunProcess(echo, std::chrono::seconds(10));
    ASSERT_TRUE(r.started);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 7);
    EXPECT_EQ(r.output, "outerr y /");

    // A child that never ends, with a grandchild in its group: both are killed.
    TempFolder t("proc");
    const std::string pidFile = t.path() + "/pid";
    // "$!" is the id of the background sleep, and wait keeps the shell alive past the 300 ms
    // limit.
    ProcessCommand hang = Shell("sleep 1000 & echo $! > " + pidFile + "; wait");
    hang.dieWithParent = GetParam();
    r = RunProcess(hang, std::chrono::milliseconds(300));
    EXPECT_TRUE(r.timedOut);
    std::ifstream in(pidFile);
    pid_t grandchild = 0;
    in >> grandchild;
    ASSERT_GT(grandchild, 0);
    for (int i = 0; i < 200 && Running(grandchild); ++i) usleep(10000);
    EXPECT_FALSE(Running(grandchild));

    ProcessCommand missing;
    missing.program = "/nonexistent/program";
    missing.dieWithParent = GetParam();
    r = RunProcess(missing, std::chrono::seconds(1));
    EXPECT_FALSE(r.started);
    EXPECT_EQ(r.startError, std::strerror(ENOENT));
    missing.program = "/";
    EXPECT_FALSE(RunProcess(missing, std::chrono::seconds(1)).started);
}

// A process that runs a child with the death signal and is killed takes the
// child with it; a spawned child lives on.
TEST(Process, ChildDiesWithAKilledParent) {
    TempFolder t("orphan");
    ASSERT_TRUE(t.ok());
    for (const bool dying : {true, false}) {
        SCOPED_TRACE(dying ? "dying with parent" : "spawned");
        const std::string pidFile = t.path() + "/pid" + (dying ? "1" : "0");
        const pid_t parent = fork();
        ASSERT_GE(parent, 0);
        if (parent == 0) {
            // The id is written beside the final name and then moved, so the reader cannot see a
            // partial number. exec keeps the shell's id, which makes "$$" the sleeper's own.
            ProcessCommand sleeper =
                Shell("echo $$ > " + pidFile + ".tmp; mv " + pidFile + ".tmp " + pidFile + "; exec sleep 30");
            sleeper.dieWithParent = dying;
            RunProcess(sleeper, std::chrono::seconds(60));
            // _exit keeps the forked copy from running later tests or removing the folder it
            // shares with the test.
            _exit(0);
        }
        pid_t child = 0;
        for (int i = 0; i < 1000 && !child; ++i) {
            // A file that is not there yet leaves child at 0, so the loop goes on for up to 1000
            // waits of 10 ms.
            std::ifstream(pidFile) >> child;
            if (!child) usleep(10000);
        }
        ASSERT_GT(child, 0);
        kill(parent, SIGKILL);
        waitpid(parent, nullptr, 0);
        // The spawned child is checked at once, after its parent has been reaped; the dying one
        // gets up to 5 seconds.
        for (int i = 0; dying && i < 500 && Running(child); ++i) usleep(10000);
        EXPECT_EQ(Running(child), !dying);
        kill(child, SIGKILL);
    }
}

TEST(Process, LargeOutputDoesNotDeadlock) {
    // Far more than a pipe holds by default, so the child would block and time out if its output
    // were read only after it ended.
    ProcessCommand big = Shell("head -c 3000000 /dev/zero");
    big.captureOutput = true;
    ProcessResult r = RunProcess(big, std::chrono::seconds(20));
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.output.size(), 3000000u);
    big.outputLimit = 1000;
    r = RunProcess(big, std::chrono::seconds(20));
    EXPECT_EQ(r.output.size(), 1000u);
    // Exit code 0 shows that the child could write to the end although just 1000 bytes were kept.
    EXPECT_EQ(r.exitCode, 0);
}

TEST(Process, ChildGetsExtraEnvironment) {
    ProcessCommand env = Shell("printf %s \"$QT_QPA_PLATFORM\"");
    env.captureOutput = true;
    env.extraEnv = {"QT_QPA_PLATFORM=offscreen"};
    EXPECT_EQ(RunProcess(env, std::chrono::seconds(5)).output, "offscreen");
    EXPECT_EQ(FindOnPath("sh").empty(), false);
    EXPECT_EQ(FindOnPath("no-such-program-here"), "");
}

}  // namespace
}  // namespace platform
