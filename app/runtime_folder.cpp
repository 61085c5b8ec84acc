/*
 * Picks and checks the per-user folder that the single-instance code works in.
 * PrepareRuntimeFolder chooses the path, makes the folder, looks at what really stands there and
 * has CheckPrivateEntry judge owner and mode. CheckPrivateEntry only fills in the error text, so
 * the log line is its caller's job.
 */
#include "app/runtime_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "diag/diag_log.h"
#include "platform/path.h"

namespace app {

namespace {

std::wstring Native(const std::string& path) { return platform::FromNativePath(path); }

// Four digits from the highest down, so mode 0750 gives "0750"; bits above 07777 are dropped.
std::wstring Octal(unsigned mode) {
    std::wstring text;
    for (int shift = 9; shift >= 0; shift -= 3) text += static_cast<wchar_t>(L'0' + ((mode >> shift) & 7));
    return text;
}

// Digits go in front one by one, and the do-while makes 0 come out as "0".
std::wstring Decimal(unsigned long value) {
    std::wstring text;
    do {
        text.insert(text.begin(), static_cast<wchar_t>(L'0' + value % 10));
        value /= 10;
    } while (value);
    return text;
}

std::wstring ErrnoText(int code) { return platform::FromNativePath(std::strerror(code)); }

}  // namespace

void LogInstanceProblem(const std::wstring& text) { diag::WriteDiagLog(L"app.instance", text.c_str()); }

bool CheckPrivateEntry(const std::string& path, const char* what, std::wstring& error) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
        error = Native(what) + L" " + Native(path) + L" cannot be examined: " + ErrnoText(errno);
        return false;
    }
    if (st.st_uid != geteuid()) {
        error = Native(what) + L" " + Native(path) + L" refused: owned by uid " + Decimal(st.st_uid) +
                L", not by uid " + Decimal(geteuid());
        return false;
    }
    // Mode 0750 leaves 050 under this mask and is refused.
    if ((st.st_mode & 077) != 0) {
        error = Native(what) + L" " + Native(path) + L" refused: mode " + Octal(st.st_mode & 07777) +
                L" gives access to others (at most 0700 allowed)";
        return false;
    }
    return true;
}

std::string PrepareRuntimeFolder(std::wstring& error) {
    std::string folder;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative XDG_RUNTIME_DIR is ignored, as the base-directory rules say.
    if (runtime && runtime[0] == '/')
        folder = std::string(runtime) + "/kestovan";
    else
        folder = "/tmp/kestovan-" + std::to_string(geteuid());

    // EEXIST is normal once an earlier start made the folder. mkdir leaves an existing entry as it
    // is, so type, owner and mode still have to be looked at below.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = L"runtime folder " + Native(folder) + L" cannot be made: " + ErrnoText(errno);
        LogInstanceProblem(error);
        return {};
    }
    struct stat st {};
    // lstat does not follow links, so a symbolic link is refused here even when it leads to a
    // folder.
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = L"runtime folder " + Native(folder) + L" refused: not a folder";
        LogInstanceProblem(error);
        return {};
    }
    if (!CheckPrivateEntry(folder, "runtime folder", error)) {
        LogInstanceProblem(error);
        return {};
    }
    return folder;
}

}  // namespace app
