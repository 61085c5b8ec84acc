// The diagnostic log "kestovan.log": one line per call from any thread, in the
// form "YYYY-MM-DD hh:mm:ss | <program> <version> | <tag> | <text>". A failed
// write is silent. The file is opened, appended to and closed for every line,
// so it is complete up to the last line even when the process dies right after.
#pragma once

#include <string>
#include <string_view>

namespace diag {

// Tag and text may be null (written as empty fields).
void WriteDiagLog(const wchar_t* tag, const wchar_t* text);

// Formats with vswprintf into 1,024 wide characters (longer results are cut to
// 1,023). glibc reads "%s" as a narrow string: pass wide strings as "%ls".
// A null format writes nothing.
void WriteDiagLogF(const wchar_t* tag, const wchar_t* format, ...);

// The log file's path; empty while no usable place exists (then every call
// searches again). Once found it is kept for the life of the process.
std::wstring GetDiagLogPath();

// The log's folder with its trailing "/", or empty. Crash dumps go there too.
std::wstring GetDiagLogFolder();

// The program file's name without its last extension ("ostrilla").
std::wstring GetExeBaseName();

// The program's version text, "1.0".
std::wstring GetProgramVersion();

// The search behind GetDiagLogPath: "kestovan.log" in programFolder when it can
// be opened for appending there (created 0600 if missing), else
// $XDG_DATA_HOME (else ~/.local/share) + "/Kestovan/<appName>/kestovan.log",
// creating both folders. Empty when neither place exists.
std::wstring LocateDiagLog(std::wstring_view programFolder, std::wstring_view appName);

// Fixes the log folder (tests point it at a private folder so that nothing is
// written beside the real program or into the user's data folder). The folder
// is not checked. An empty folder forgets the path, and the next call searches.
void SetDiagLogFolderForTest(std::wstring_view folder);

// The size above which the log is moved to "<log>.1" before the next line.
inline constexpr long long kDiagLogRotationSize = 1048576;

namespace detail {
// The log path as bytes for the crash handlers ("" when none); async-signal-safe.
const char* NativeLogPathForCrash();
// The program name and version as UTF-8 for the crash handlers' lines.
const char* ExeBaseNameForCrash();
const char* VersionForCrash();
// Prepares what the two functions above return; called outside signal context.
void PrepareCrashLogging();
// Appends one "crash" line with a single raw write, without the log lock, so
// that a thread that failed while holding the lock cannot wait for itself.
// Async-signal-safe.
void WriteCrashLogLine(const char* text);
}  // namespace detail

}  // namespace diag
