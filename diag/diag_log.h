// The diagnostic log "kestovan.log": one line per call, from any thread,
// "YYYY-MM-DD hh:mm:ss | <program> <version> | <tag> | <text>". Each line opens,
// appends and closes the file, so a dying process loses no line before it; a
// line that cannot be written whole is taken back, never shown to the user.
#pragma once

#include <string>
#include <string_view>

namespace diag {

// Tag and text may be null (written as empty fields). False when the line
// could not be written whole (nothing of it is left then); callers may ignore it.
bool WriteDiagLog(const wchar_t* tag, const wchar_t* text);

// printf-style, for fixed formats of the program only (never a translated
// text). The result is cut to 1,023 characters; wide strings go as "%ls"; a
// null format writes nothing.
bool WriteDiagLogF(const wchar_t* tag, const wchar_t* format, ...);

// The log file's path; empty while no usable place exists (then every call
// searches again). Once found it is kept for the life of the process.
std::wstring GetDiagLogPath();

// The log's folder with its trailing "/", or empty. Crash dumps go there too.
std::wstring GetDiagLogFolder();

// The program file's name without its last extension ("ostrilla").
std::wstring GetExeBaseName();

// The program's version text, "1.0".
std::wstring GetProgramVersion();

// Where the log goes: beside the program when that file can be appended to
// (made 0600), else in "Kestovan/<appName>/" of the user's data folder
// ($XDG_DATA_HOME or ~/.local/share), made as needed; empty when neither works.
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
