/*
 * Finds the crash dumps in the log folder by file name and lists or deletes them. Listing and
 * deleting both start from FindDumps, which reads the folder anew on each call, so no state is
 * kept between calls. ListCrashDumps adds the sorting by time, on which GetNewestCrashDump and
 * HasCrashDumps rely. A missing or unreadable folder counts as having no dumps.
 */
#include "diag/crash_dumps.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

#include "diag/diag_log.h"
#include "platform/path.h"

namespace diag {
namespace {

bool IsDumpName(std::string_view name) {
    constexpr std::string_view prefix = "crash-", suffix = ".dmp";
    // The length test keeps the suffix offset from wrapping below zero on short names. The
    // shortest match is "crash-.dmp", 10 characters.
    return name.size() >= prefix.size() + suffix.size() && name.substr(0, prefix.size()) == prefix &&
           name.substr(name.size() - suffix.size()) == suffix;
}

struct DumpFile {
    std::string path;
    timespec written{};
};

// Regular files (not following links) named like a dump.
std::vector<DumpFile> FindDumps() {
    std::vector<DumpFile> found;
    const std::string folder = platform::ToNativePath(GetDiagLogFolder());
    if (folder.empty()) return found;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return found;
    while (const dirent* entry = readdir(dir)) {
        if (!IsDumpName(entry->d_name)) continue;
        // Joined without a separator, so the folder text has to end in "/".
        DumpFile file{folder + entry->d_name};
        struct stat st {};
        // A file that vanished after readdir fails lstat and is skipped as well.
        if (lstat(file.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        file.written = st.st_mtim;
        found.push_back(std::move(file));
    }
    closedir(dir);
    return found;
}

}  // namespace

std::vector<std::wstring> ListCrashDumps() {
    std::vector<DumpFile> dumps = FindDumps();
    std::sort(dumps.begin(), dumps.end(), [](const DumpFile& a, const DumpFile& b) {
        // Whole seconds decide first; nanoseconds order dumps written within the same second.
        if (a.written.tv_sec != b.written.tv_sec) return a.written.tv_sec > b.written.tv_sec;
        return a.written.tv_nsec > b.written.tv_nsec;
    });
    std::vector<std::wstring> paths;
    paths.reserve(dumps.size());
    for (const DumpFile& d : dumps) paths.push_back(platform::FromNativePath(d.path));
    return paths;
}

std::wstring GetNewestCrashDump() {
    std::vector<std::wstring> dumps = ListCrashDumps();
    return dumps.empty() ? std::wstring() : dumps.front();
}

bool HasCrashDumps() { return !GetNewestCrashDump().empty(); }

void DeleteCrashDumps() {
    for (const DumpFile& d : FindDumps()) unlink(d.path.c_str());
}

}  // namespace diag
