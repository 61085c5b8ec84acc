#include "diag/crash_handlers.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <vector>

#include "diag/diag_log.h"
#include "diag/fixed_text.h"
#include "diag/minidump_writer.h"
#include "diag/process_maps.h"
#include "platform/memory.h"
#include "platform/path.h"

namespace diag {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr std::size_t kAltStackBytes = 256 * 1024;  // sanitizer builds have large frames
constexpr std::size_t kLookupModules = 1024;
constexpr std::size_t kLookupNames = 256 * 1024;

std::atomic<bool> g_installed{false};
std::atomic<long> g_crashingThread{0};
alignas(16) char g_altStack[kAltStackBytes];
char g_dumpPath[PATH_MAX];
MappedModule g_lookupModules[kLookupModules];
char g_lookupNames[kLookupNames];

long ThreadId() { return syscall(SYS_gettid); }

// What the dumps need from outside signal context, done once.
void PrepareDumps() {
    static std::once_flag once;
    std::call_once(once, PrepareMinidumpWriter);
    NoteLocalZoneOffset();
}

// The log folder (with its "/") as bytes; false when there is none.
bool NativeLogFolder(FixedText& out) {
    const char* path = detail::NativeLogPathForCrash();
    const char* slash = path ? std::strrchr(path, '/') : nullptr;
    if (!slash) return false;
    out.Append(path, static_cast<std::size_t>(slash - path) + 1);
    return !out.truncated();
}

bool BuildDumpPath(FixedText& out) {
    if (!NativeLogFolder(out)) return false;
    const CivilTime t = LocalTimeNow();
    out.Append("crash-").AppendDec(t.year, 4).AppendDec(t.month, 2).AppendDec(t.day, 2).AppendChar('-');
    out.AppendDec(t.hour, 2).AppendDec(t.minute, 2).AppendDec(t.second, 2).Append(".dmp");
    return !out.truncated();
}

// Creates a new dump file (replacing one of the same name) and writes it;
// a file that could not be written whole is removed. Async-signal-safe.
bool WriteCrashDump(char* pathOut, std::size_t pathCapacity, const ucontext_t* context, int signal,
                    const siginfo_t* info) {
    FixedText path(pathOut, pathCapacity);
    if (!BuildDumpPath(path)) return false;
    unlink(path.c_str());
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ucontext_t here;
    if (!context) {
        getcontext(&here);
        context = &here;
    }
    CrashContext crash;
    crash.context = context;
    crash.signal = signal;
    crash.signalCode = info ? info->si_code : 0;
    crash.faultAddress = info ? reinterpret_cast<std::uint64_t>(info->si_addr) : 0;
    crash.threadId = static_cast<std::uint32_t>(ThreadId());
    const bool ok = WriteMinidump(fd, crash);
    if (close(fd) != 0 || !ok) {
        unlink(path.c_str());
        return false;
    }
    return true;
}

void AppendAddress(FixedText& out, std::uint64_t address, const ProcessMaps& maps) {
    if (const MappedModule* m = address ? maps.FindModule(address) : nullptr) {
        const char* name = maps.name(*m);
        const char* slash = std::strrchr(name, '/');
        out.Append(slash ? slash + 1 : name).Append("+0x").AppendHex(address - m->base);
    } else {
        out.Append("0x").AppendHex(address, 16, true);
    }
}

// Only one thread writes the crash report; another one that fails meanwhile
// waits for the process to end, and a fault inside the report ends it at once.
void EnterCrash() {
    long expected = 0;
    const long self = ThreadId();
    if (g_crashingThread.compare_exchange_strong(expected, self)) return;
    if (expected == self) _exit(kCrashExitCode);
    for (;;) pause();
}

[[noreturn]] void DieWithKind(const char* kind) {
    EnterCrash();
    detail::WriteCrashLogLine(kind);
    WriteCrashDump(g_dumpPath, sizeof g_dumpPath, nullptr, 0, nullptr);
    _exit(kCrashExitCode);
}

void OnFatalSignal(int signal, siginfo_t* info, void* raw) {
    const auto* context = static_cast<const ucontext_t*>(raw);
    EnterCrash();
    if (signal == SIGABRT) {
        detail::WriteCrashLogLine("kind=abort");
        WriteCrashDump(g_dumpPath, sizeof g_dumpPath, context, 0, info);
        _exit(kCrashExitCode);
    }
    // The dump first, before anything else can disturb the state.
    const bool dumped = WriteCrashDump(g_dumpPath, sizeof g_dumpPath, context, signal, info);
#if defined(__x86_64__)
    const std::uint64_t address = static_cast<std::uint64_t>(context->uc_mcontext.gregs[REG_RIP]);
#else
    const std::uint64_t address = reinterpret_cast<std::uint64_t>(info->si_addr);
#endif
    ProcessMaps maps(g_lookupModules, kLookupModules, g_lookupNames, kLookupNames);
    maps.Read(0);
    char buffer[1024];
    FixedText line(buffer, sizeof buffer);
    line.Append("code=0x").AppendHex(static_cast<std::uint64_t>(signal), 8, true).Append(" at=");
    AppendAddress(line, address, maps);
    line.Append(" dump=").Append(dumped ? "yes" : "failed");
    detail::WriteCrashLogLine(line.c_str());
    _exit(kCrashExitCode);
}

}  // namespace

void InstallCrashHandlers() {
    if (g_installed.exchange(true)) return;
    detail::PrepareCrashLogging();
    PrepareDumps();

    stack_t stack{};
    stack.ss_sp = g_altStack;
    stack.ss_size = sizeof g_altStack;
    sigaltstack(&stack, nullptr);

    std::set_terminate(OnTerminate);
    // A failed allocation ends in OnOutOfMemory and never throws.
    std::set_new_handler(OnOutOfMemory);

    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigfillset(&action.sa_mask);
    for (int signal : kFatalSignals) sigaction(signal, &action, nullptr);
}

void OnTerminate() { DieWithKind("kind=terminate"); }
void OnPureCall() { DieWithKind("kind=purecall"); }
// The new-handler is given no size on this platform, so the line has none.
// Code that turns a failed allocation into an error of its own gets the
// exception instead (platform/memory.h).
void OnOutOfMemory() {
    if (platform::AllocationFailureIsRecoverable()) throw std::bad_alloc();
    DieWithKind("kind=bad_alloc");
}

std::wstring WriteDumpNow() {
    // Not the handlers' static path: this runs on an ordinary thread.
    PrepareDumps();
    char path[PATH_MAX];
    if (!WriteCrashDump(path, sizeof path, nullptr, 0, nullptr)) return {};
    return platform::FromNativePath(path);
}

std::wstring BuildCrashDumpPath() {
    NoteLocalZoneOffset();
    char buffer[PATH_MAX];
    FixedText path(buffer, sizeof buffer);
    if (!BuildDumpPath(path)) return {};
    return platform::FromNativePath(path.c_str());
}

std::wstring FormatCodeAddress(const void* address) {
    std::vector<MappedModule> modules(kLookupModules);
    std::vector<char> names(kLookupNames);
    ProcessMaps maps(modules.data(), modules.size(), names.data(), names.size());
    maps.Read(0);
    char buffer[PATH_MAX + 64];
    FixedText text(buffer, sizeof buffer);
    AppendAddress(text, reinterpret_cast<std::uint64_t>(address), maps);
    return platform::FromNativePath(text.c_str());
}

}  // namespace diag

// The C++ run-time calls this for a pure virtual call. Before the handlers are
// installed it behaves as the run-time's own: a message and std::terminate.
extern "C" [[noreturn]] void __cxa_pure_virtual() {
    if (diag::g_installed.load()) diag::OnPureCall();
    static const char message[] = "pure virtual method called\n";
    diag::WriteAll(2, message, sizeof message - 1);
    std::terminate();
}
