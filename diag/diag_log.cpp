#include "diag/diag_log.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <memory>
#include <mutex>
#include <vector>

#include "diag/fixed_text.h"
#include "platform/path.h"
#include "platform/utf.h"

namespace diag {
namespace {

constexpr wchar_t kLogName[] = L"kestovan.log";
constexpr std::size_t kFormatChars = 1024;

// The path search and the path itself; filled by one thread at a time.
struct PathState {
    std::mutex mutex;
    std::wstring path;
    // Every native copy handed to the crash handlers stays alive, since a
    // handler may still read an older one.
    std::vector<std::unique_ptr<char[]>> published;
};

PathState& Paths() {
    static PathState state;
    return state;
}

// Serialises the rotation test, the move and each line's open, write and close.
std::mutex& WriteLock() {
    static std::mutex lock;
    return lock;
}

std::atomic<const char*> g_crashPath{""};
char g_crashExeBase[256];
char g_crashVersion[16];

void PublishLocked(PathState& state) {
    const std::string native = platform::ToNativePath(state.path);
    auto copy = std::make_unique<char[]>(native.size() + 1);
    std::memcpy(copy.get(), native.c_str(), native.size() + 1);
    g_crashPath.store(copy.get(), std::memory_order_release);
    state.published.push_back(std::move(copy));
}

// Opens a regular file for appending, creating it 0600; never follows a
// symbolic link and never blocks on a FIFO.
int OpenForAppend(const std::string& native) {
    const int fd =
        open(native.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

// Creates a folder and its missing parents (mode 0700); failures are left to
// the later open to find.
void MakeFolders(const std::string& native) {
    for (std::size_t slash = native.find('/', 1);; slash = native.find('/', slash + 1)) {
        const std::string part = native.substr(0, slash);
        if (!part.empty()) mkdir(part.c_str(), 0700);
        if (slash == std::string::npos) break;
    }
}

std::string DataHome() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share";
    return {};
}

const std::string& ExeBaseNameUtf8() {
    static const std::string name = platform::WideToUtf8(GetExeBaseName());
    return name;
}

// "YYYY-MM-DD hh:mm:ss " in local time (integer fields only: no locale applies).
std::string TimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    char out[64];
    std::snprintf(out, sizeof out, "%04u-%02u-%02u %02u:%02u:%02u ", static_cast<unsigned>(t.tm_year + 1900),
                  static_cast<unsigned>(t.tm_mon + 1), static_cast<unsigned>(t.tm_mday),
                  static_cast<unsigned>(t.tm_hour), static_cast<unsigned>(t.tm_min),
                  static_cast<unsigned>(t.tm_sec));
    return out;
}

}  // namespace

std::wstring LocateDiagLog(std::wstring_view programFolder, std::wstring_view appName) {
    if (!programFolder.empty()) {
        const std::wstring beside = platform::JoinPath(programFolder, kLogName);
        const std::string native = platform::ToNativePath(beside);
        if (native.size() < PATH_MAX) {
            const int fd = OpenForAppend(native);
            if (fd >= 0) {
                close(fd);
                return beside;
            }
        }
    }
    const std::string dataHome = DataHome();
    if (dataHome.empty()) return {};
    const std::string app = platform::ToNativePath(appName.empty() ? std::wstring_view(L"Product") : appName);
    const std::string folder = dataHome + "/Kestovan/" + app;
    const std::string path = folder + "/" + platform::ToNativePath(kLogName);
    // A path that does not fit is refused rather than cut.
    if (path.size() >= PATH_MAX) return {};
    MakeFolders(folder);
    return platform::FromNativePath(path);
}

std::wstring GetDiagLogPath() {
    PathState& state = Paths();
    std::lock_guard<std::mutex> hold(state.mutex);
    if (state.path.empty()) {
        state.path = LocateDiagLog(platform::ProgramFolder(), GetExeBaseName());
        if (!state.path.empty()) PublishLocked(state);
    }
    return state.path;
}

std::wstring GetDiagLogFolder() {
    const std::wstring path = GetDiagLogPath();
    const auto slash = path.rfind(L'/');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring GetExeBaseName() {
    std::wstring name = platform::ProgramBaseName();
    const auto dot = name.rfind(L'.');
    if (dot != std::wstring::npos && dot > 0) name.resize(dot);
    return name;
}

std::wstring GetProgramVersion() { return L"1.0"; }

void SetDiagLogFolderForTest(std::wstring_view folder) {
    PathState& state = Paths();
    std::lock_guard<std::mutex> hold(state.mutex);
    state.path = folder.empty() ? std::wstring() : platform::JoinPath(folder, kLogName);
    PublishLocked(state);
}

bool WriteDiagLog(const wchar_t* tag, const wchar_t* text) {
    const std::wstring path = GetDiagLogPath();
    if (path.empty()) return false;
    const std::string native = platform::ToNativePath(path);
    static const std::string version = platform::WideToUtf8(GetProgramVersion());
    std::string body = ExeBaseNameUtf8() + " " + version + " | ";
    if (tag) body += platform::WideToUtf8(tag);
    body += " | ";
    if (text) body += platform::WideToUtf8(text);
    body += "\n";

    std::lock_guard<std::mutex> hold(WriteLock());
    NoteLocalZoneOffset();
    struct stat st {};
    if (lstat(native.c_str(), &st) == 0 && st.st_size > kDiagLogRotationSize) {
        rename(native.c_str(), (native + ".1").c_str());  // a failed move is tried again next line
    }
    const int fd = OpenForAppend(native);
    if (fd < 0) return false;
    // One write per line: O_APPEND keeps it whole beside the crash handlers'
    // lines, which do not take the lock. A line cut short by a full device is
    // taken back, so the log never ends in half a line.
    const std::string line = TimeStamp() + "| " + body;
    const off_t before = fstat(fd, &st) == 0 ? st.st_size : -1;
    const bool written = WriteAll(fd, line.data(), line.size());
    if (!written && before >= 0) (void)ftruncate(fd, before);
    close(fd);
    return written;
}

bool WriteDiagLogF(const wchar_t* tag, const wchar_t* format, ...) {
    if (!format) return false;
    wchar_t buffer[kFormatChars] = {};
    va_list args;
    va_start(args, format);
    // glibc keeps the first 1,023 characters and answers -1 when it cuts.
    std::vswprintf(buffer, kFormatChars, format, args);
    va_end(args);
    buffer[kFormatChars - 1] = L'\0';
    return WriteDiagLog(tag, buffer);
}

namespace detail {

const char* NativeLogPathForCrash() { return g_crashPath.load(std::memory_order_acquire); }
const char* ExeBaseNameForCrash() { return g_crashExeBase; }
const char* VersionForCrash() { return g_crashVersion; }

void PrepareCrashLogging() {
    GetDiagLogPath();
    NoteLocalZoneOffset();
    const std::string& base = ExeBaseNameUtf8();
    std::snprintf(g_crashExeBase, sizeof g_crashExeBase, "%s", base.c_str());
    std::snprintf(g_crashVersion, sizeof g_crashVersion, "%s",
                  platform::WideToUtf8(GetProgramVersion()).c_str());
}

void WriteCrashLogLine(const char* text) {
    const char* path = NativeLogPathForCrash();
    if (!path || !*path) return;
    char buffer[2048];
    FixedText line(buffer, sizeof buffer - 1);  // room kept for the newline
    const CivilTime t = LocalTimeNow();
    line.AppendDec(t.year, 4).AppendChar('-').AppendDec(t.month, 2).AppendChar('-').AppendDec(t.day, 2);
    line.AppendChar(' ').AppendDec(t.hour, 2).AppendChar(':').AppendDec(t.minute, 2).AppendChar(':');
    line.AppendDec(t.second, 2);
    line.Append(" | ").Append(g_crashExeBase).AppendChar(' ').Append(g_crashVersion);
    line.Append(" | crash | ").Append(text);
    std::size_t size = line.size();
    buffer[size++] = '\n';
    const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) return;
    WriteAll(fd, buffer, size);
    close(fd);
}

}  // namespace detail
}  // namespace diag
