// Crash handlers: every fatal failure (SIGSEGV, SIGBUS, SIGILL, SIGFPE and
// SIGABRT, std::terminate, a pure virtual call, a failed operator new) becomes a
// "crash" line in the diagnostic log and a dump "crash-YYYYMMDD-hhmmss.dmp" in
// the log folder, and the process ends at once with exit code 3.
//
// The handlers run on an alternate signal stack and use only async-signal-safe
// calls: what they need (the log path, the program name, the zone offset, the
// system facts of the dump) is prepared when they are installed.
#pragma once

#include <string>

namespace diag {

inline constexpr int kCrashExitCode = 3;

// Installs the handlers once; later calls do nothing. Call first at start-up,
// after the log folder is settled, before other threads exist.
void InstallCrashHandlers();

// The handlers themselves; none returns. OnOutOfMemory throws std::bad_alloc
// inside a platform::RecoverableAllocations stretch of the failing thread.
[[noreturn]] void OnTerminate();
[[noreturn]] void OnPureCall();
[[noreturn]] void OnOutOfMemory();

// Writes a dump of the calling thread now; the path ("" on failure).
std::wstring WriteDumpNow();

// The path of a new dump named after the local time; "" without a log folder.
std::wstring BuildCrashDumpPath();

// "<module file name>+0x<offset>" for an address inside a mapped file, else
// "0x" and the address in 16 upper-case hex digits.
std::wstring FormatCodeAddress(const void* address);

}  // namespace diag
