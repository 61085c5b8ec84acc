/*
 * Crashes a helper program in several ways and checks what each crash leaves behind: the exit
 * code, the log line and the dump file. RunChild starts the child with a mode and a folder, reads
 * the clock before and after, and takes the pid from the child's output; the tests then read that
 * folder and parse the dump with test::Minidump. WithinRun ties the local times in the log and in
 * the file name to those clock readings. The last two tests run no child and call the functions in
 * the test process itself.
 */
#include <dirent.h>
#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <regex>

#include "../test_env_support.h"
#include "diag/crash_handlers.h"
#include "minidump_reader.h"
#include "platform/process.h"
#include "platform/utf.h"

namespace diag {
namespace {

// Local time is UTC + 5:30 in the child, so a zone mistake shows.
constexpr char kZone[] = "TZ=IST-05:30";
// 19800 seconds. A POSIX TZ string counts west as positive, so the minus in kZone means east of
// Greenwich, and WithinRun subtracts this number to get back to UTC.
constexpr long kZoneSeconds = 5 * 3600 + 30 * 60;

struct ChildRun {
    platform::ProcessResult result;
    std::time_t before = 0, after = 0;
    std::string pid;
};

class CrashTest : public test::PrivateFolderTest {
protected:
    // The folder is handed over as it is and not created here; a caller that wants a log must make
    // it first, and one test leaves it missing on purpose.
    ChildRun RunChild(const std::string& mode, const std::string& folder) {
        platform::ProcessCommand launch;
        launch.program = DIAG_CRASH_CHILD;
        launch.args = {mode, folder};
        launch.captureOutput = true;
        // Sanitizer builds: let the child's own handlers see the signals.
        launch.extraEnv = {
            "HOME=" + home_, "XDG_DATA_HOME=" + data_, kZone,
            "ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0:"
            "allow_user_segv_handler=1:detect_leaks=0"};
        ChildRun run;
        run.before = std::time(nullptr);
        run.result = platform::RunProcess(launch, std::chrono::seconds(30));
        run.after = std::time(nullptr);
        // The child prints its pid as the first line. Without a newline find gives npos, and the
        // whole output is taken.
        run.pid = run.result.output.substr(0, run.result.output.find('\n'));
        return run;
    }

    // Gives bare names, not paths, in the order of readdir, which is not sorted. A folder that
    // cannot be opened gives the same empty list as a folder without dumps.
    std::vector<std::string> Dumps(const std::string& folder) {
        std::vector<std::string> names;
        if (DIR* d = opendir(folder.c_str())) {
            while (dirent* e = readdir(d))
                if (std::string(e->d_name).rfind("crash-", 0) == 0) names.push_back(e->d_name);
            closedir(d);
        }
        return names;
    }
};

// Fields "YYYYMMDD-hhmmss" or "YYYY-MM-DD hh:mm:ss" read as local time in the
// child's zone; true when they lie within the run.
bool WithinRun(const std::smatch& m, const ChildRun& run) {
    std::tm t{};
    // The tm fields count years from 1900 and months from 0, so 2024-03 becomes 124 and 2.
    t.tm_year = std::stoi(m[1]) - 1900;
    t.tm_mon = std::stoi(m[2]) - 1;
    t.tm_mday = std::stoi(m[3]);
    t.tm_hour = std::stoi(m[4]);
    t.tm_min = std::stoi(m[5]);
    t.tm_sec = std::stoi(m[6]);
    // timegm takes the fields as UTC whatever zone the test process has, so the child's offset
    // comes off by hand: 12:00:00 in the child is 06:30:00 UTC.
    const std::time_t utc = timegm(&t) - kZoneSeconds;
    // Stamps hold whole seconds, so the window is one second wider at both ends: a run from 100 to
    // 101 accepts 99 to 102.
    return utc >= run.before - 1 && utc <= run.after + 1;
}

TEST_F(CrashTest, EachFatalFailureLeavesALogLineAndADumpAndExitsWithCode3) {
    // The code in the log line is the signal number in hexadecimal: 0x0B is SIGSEGV (11), 0x08
    // SIGFPE (8), 0x07 SIGBUS (7). The bus case expects its instruction pointer in libc, not in
    // the child's own code.
    const struct {
        const char* mode;
        std::string line;  // regular expression of the crash text
        int signal;        // the exception stream's code; 0: no exception stream
        const char* ripModule;
    } cases[] = {
        {"segv", R"(code=0x0000000B at=diag_crash_child\+0x[0-9a-f]+ dump=yes)", SIGSEGV,
         "/diag_crash_child"},
        {"thread-segv", R"(code=0x0000000B at=diag_crash_child\+0x[0-9a-f]+ dump=yes)", SIGSEGV,
         "/diag_crash_child"},
        {"fpe", R"(code=0x00000008 at=diag_crash_child\+0x[0-9a-f]+ dump=yes)", SIGFPE, "/diag_crash_child"},
        {"bus", R"(code=0x00000007 at=libc\.so\.6\+0x[0-9a-f]+ dump=yes)", SIGBUS, "/libc.so.6"},
        {"abort", "kind=abort", 0, nullptr},
        {"throw", "kind=terminate", 0, nullptr},
        {"purecall", "kind=purecall", 0, nullptr},
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer's allocator reports and never calls the new-handler
        {"oom", "kind=bad_alloc", 0, nullptr},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const std::string folder = tmp_.path() + "/" + c.mode;
        // Each mode gets a folder of its own, so the log and the dump found there come from this
        // child alone.
        mkdir(folder.c_str(), 0700);
        const ChildRun run = RunChild(c.mode, folder);
        ASSERT_TRUE(run.result.exited) << "signal " << run.result.termSignal << ": " << run.result.output;
        EXPECT_EQ(run.result.exitCode, kCrashExitCode) << run.result.output;

        const std::string log = Slurp(folder + "/kestovan.log");
        std::smatch m;
        // regex_match has to cover the whole log, so a second line, or anything after the crash
        // line, fails the test.
        const std::regex shape(
            R"((\d{4})-(\d\d)-(\d\d) (\d\d):(\d\d):(\d\d) \| diag_crash_child 1\.0 \| crash \| )" + c.line +
            "\n");
        ASSERT_TRUE(std::regex_match(log, m, shape)) << log;
        EXPECT_TRUE(WithinRun(m, run)) << log;
        EXPECT_EQ(Mode(folder + "/kestovan.log"), 0600u);

        const std::vector<std::string> dumps = Dumps(folder);
        ASSERT_EQ(dumps.size(), 1u);
        // The groups stand in the same order as in the log pattern, year to second, so WithinRun
        // can read both.
        const std::regex name(R"(crash-(\d{4})(\d\d)(\d\d)-(\d\d)(\d\d)(\d\d)\.dmp)");
        ASSERT_TRUE(std::regex_match(dumps[0], m, name)) << dumps[0];
        EXPECT_TRUE(WithinRun(m, run)) << dumps[0];
        const std::string path = folder + "/" + dumps[0];
        EXPECT_EQ(Mode(path), 0600u);

        test::Minidump dump;
        std::string error;
        ASSERT_TRUE(dump.Parse(Slurp(path), error)) << error;
        EXPECT_EQ(dump.architecture, 9);  // AMD64
        EXPECT_EQ(dump.platform, 0x8201u);
        EXPECT_EQ(dump.osVersion.rfind("Linux ", 0), 0u) << dump.osVersion;
        EXPECT_EQ(dump.flags, 0x1000u);
        ASSERT_EQ(dump.threads.size(), 1u);
        const test::DumpThread& thread = dump.threads[0];
        EXPECT_EQ(thread.contextFlags & 0x00100000u, 0x00100000u);
        EXPECT_NE(thread.rip, 0u);
        EXPECT_NE(thread.rsp, 0u);
        // The saved stack must hold the stack pointer, with the end excluded: for start 0x7000 and
        // size 0x1000, 0x7FFF passes and 0x8000 fails.
        EXPECT_LE(thread.stackStart, thread.rsp);
        EXPECT_LT(thread.rsp, thread.stackStart + thread.stackSize);
        EXPECT_GT(thread.stackSize, 0u);
        const bool onMainThread = std::string(c.mode) != "thread-segv";
        // On Linux the main thread's id equals the process id, so the two match in each mode but
        // the one that crashes on a second thread.
        EXPECT_EQ(std::to_string(thread.id) == run.pid, onMainThread) << thread.id << " in " << run.pid;
        ASSERT_EQ(dump.memory.size(), 1u);
        // The memory list holds one range, which starts where the thread's saved stack starts.
        EXPECT_EQ(dump.memory[0].first, thread.stackStart);

        bool hasChild = false;
        for (const auto& module : dump.modules) {
            EXPECT_EQ(module.name.front(), '/') << module.name;
            // The suffix with its slash is 17 characters long; a longer name is asked for, so a
            // folder must stand before it.
            if (module.name.size() > 17 && module.name.substr(module.name.size() - 17) == "/diag_crash_child")
                hasChild = true;
        }
        EXPECT_TRUE(hasChild);

        EXPECT_EQ(dump.hasException, c.signal != 0);
        if (c.signal != 0) {
            EXPECT_EQ(dump.exceptionCode, static_cast<std::uint32_t>(c.signal));
            EXPECT_EQ(dump.exceptionThread, thread.id);
            EXPECT_EQ(dump.exceptionAddress, thread.rip);
            bool ripInModule = false;
            for (const auto& module : dump.modules) {
                const std::string& n = module.name;
                // ripModule is null in the cases without a signal; the test on c.signal above
                // keeps a string from being built from null.
                const std::string want = c.ripModule;
                if (n.size() >= want.size() && n.substr(n.size() - want.size()) == want &&
                    thread.rip >= module.base && thread.rip < module.base + module.size)
                    ripInModule = true;
            }
            EXPECT_TRUE(ripInModule) << std::hex << thread.rip;
        }
    }
}

TEST_F(CrashTest, TheCrashLineDoesNotWaitForWritersAndDoesNotBreakTheirLines) {
    const ChildRun run = RunChild("segv-while-logging", log_);
    ASSERT_TRUE(run.result.exited);
    EXPECT_EQ(run.result.exitCode, kCrashExitCode);
    const std::string log = Slurp(LogFile());
    ASSERT_FALSE(log.empty());
    // The loop below sees only text that ends in a newline, so this check is what catches a line
    // cut off at the end of the log.
    EXPECT_EQ(log.back(), '\n');
    const std::string stamp = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \| diag_crash_child 1\.0 \| )";
    const std::regex busy(stamp + R"(busy \| thread=\d line=\d+)");
    const std::regex crash(stamp + R"(crash \| code=0x0000000B at=diag_crash_child\+0x[0-9a-f]+ dump=yes)");
    std::size_t crashes = 0, lines = 0;
    for (std::size_t start = 0, nl; (nl = log.find('\n', start)) != std::string::npos;
         start = nl + 1, ++lines) {
        const std::string line = log.substr(start, nl - start);
        if (std::regex_match(line, crash))
            ++crashes;
        else
            EXPECT_TRUE(std::regex_match(line, busy)) << line;
    }
    EXPECT_EQ(crashes, 1u);
    // The crash line counts as well, so more than one line means that at least one busy line was
    // there to be broken.
    EXPECT_GT(lines, 1u);
}

#if !defined(__SANITIZE_ADDRESS__)
// Reading and writing statement files recover from a failed allocation: there
// the handler throws, and nothing is logged or dumped.
TEST_F(CrashTest, FailedAllocationInARecoverableStretchThrows) {
    const std::string folder = tmp_.path() + "/recoverable";
    mkdir(folder.c_str(), 0700);
    const ChildRun run = RunChild("oom-recoverable", folder);
    ASSERT_TRUE(run.result.exited) << "signal " << run.result.termSignal;
    EXPECT_EQ(run.result.exitCode, 0) << run.result.output;
    // The newline in front makes the word a line of its own, after the pid line.
    EXPECT_NE(run.result.output.find("\ncaught\n"), std::string::npos) << run.result.output;
    EXPECT_FALSE(Exists(folder + "/kestovan.log"));
    EXPECT_TRUE(Dumps(folder).empty());
}
#endif

TEST_F(CrashTest, WithoutALogFolderNothingIsWrittenButTheExitCodeStays) {
    const std::string folder = tmp_.path() + "/missing";
    // This folder is deliberately not created; the last check shows that the crash handling does
    // not create it either.
    const ChildRun run = RunChild("segv", folder);
    ASSERT_TRUE(run.result.exited);
    EXPECT_EQ(run.result.exitCode, kCrashExitCode);
    EXPECT_FALSE(Exists(folder));
}

TEST_F(CrashTest, WriteDumpNowWritesADumpOfTheCallingThread) {
    const std::wstring planned = BuildCrashDumpPath();
    // Only the shape of the planned path is checked. A second may pass before the dump is written,
    // so the two names can differ.
    EXPECT_TRUE(
        std::regex_match(platform::ToNativePath(planned), std::regex(log_ + R"(/crash-\d{8}-\d{6}\.dmp)")));
    const std::wstring path = WriteDumpNow();
    ASSERT_FALSE(path.empty());
    test::Minidump dump;
    std::string error;
    ASSERT_TRUE(dump.Parse(Slurp(platform::ToNativePath(path)), error)) << error;
    EXPECT_FALSE(dump.hasException);
    ASSERT_EQ(dump.threads.size(), 1u);
    EXPECT_EQ(dump.threads[0].id, static_cast<std::uint32_t>(syscall(SYS_gettid)));
    EXPECT_LE(dump.threads[0].stackStart, dump.threads[0].rsp);
    EXPECT_LT(dump.threads[0].rsp, dump.threads[0].stackStart + dump.threads[0].stackSize);

    // This redirects the log folder for the code in this process, so it has to come after the
    // checks on the usual folder.
    SetDiagLogFolderForTest(platform::FromNativePath(tmp_.path() + "/missing"));
    EXPECT_EQ(WriteDumpNow(), L"");
    EXPECT_FALSE(Exists(tmp_.path() + "/missing"));
}

TEST_F(CrashTest, FormatsAddressesByModuleAndOffset) {
    const void* code = reinterpret_cast<const void*>(&FormatCodeAddress);
    Dl_info info{};
    ASSERT_NE(dladdr(code, &info), 0);
    char expected[64];
    // The offset is the function's address less the module's load address: 0x555555556a10 in a
    // module loaded at 0x555555554000 gives +0x2a10, in lower case and without padding.
    std::snprintf(expected, sizeof expected, "diag_crash_tests+0x%lx",
                  static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(code) -
                                             reinterpret_cast<std::uintptr_t>(info.dli_fbase)));
    EXPECT_EQ(platform::WideToUtf8(FormatCodeAddress(code)), expected);
    // An address that belongs to no module is printed as 16 hexadecimal digits filled up with
    // zeros, and null is treated the same way.
    EXPECT_EQ(FormatCodeAddress(reinterpret_cast<const void*>(0x1000)), L"0x0000000000001000");
    EXPECT_EQ(FormatCodeAddress(nullptr), L"0x0000000000000000");
}

}  // namespace
}  // namespace diag
