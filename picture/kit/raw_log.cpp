/*
 * Appends time-stamped lines to a log file in the user's state folder. Each WriteRawLog call works
 * out the path, makes the folders, opens, checks, writes and closes, so no descriptor is kept
 * between calls. A failure on the way drops the message without telling the caller.
 */
#include "picture/kit/raw_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <ctime>

namespace picture {

std::string RawLogPath() {
    // A per-user folder: a fixed name in a shared temporary folder could be
    // a link planted by another user.
    std::string base;
    // An unset, empty or relative value is passed over and HOME is tried.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/') {
        base = state;
    } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        base = std::string(home) + "/.local/state";
    } else {
        return {};
    }
    return base + "/kestovan/osl_raw.log";
}

std::string LogNumber(long long value) {
    // The longest 64-bit value takes 20 characters with its sign, so the conversion cannot run out
    // of room.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

namespace {

// Starts after the root slash and leaves out the last part, the file itself. Results are ignored
// because existing folders fail too; a folder that is really lacking makes the later open fail.
void MakeFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0700);
}

void Two(std::string& out, int v) {
    out.push_back(static_cast<char>('0' + v / 10 % 10));
    out.push_back(static_cast<char>('0' + v % 10));
}

}  // namespace

void WriteRawLog(std::string_view message) {
    const std::string path = RawLogPath();
    if (path.empty()) return;
    MakeFolders(path);
    const int fd =
        open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) return;
    struct stat st {};
    // Asks the open descriptor, not the path, so the file tested is the one written.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return;
    }
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    std::string line = LogNumber(t.tm_year + 1900);
    line += '-';
    Two(line, t.tm_mon + 1);
    line += '-';
    Two(line, t.tm_mday);
    line += ' ';
    Two(line, t.tm_hour);
    line += ':';
    Two(line, t.tm_min);
    line += ':';
    Two(line, t.tm_sec);
    line += ' ';
    line += message;
    line += '\n';
    // One write per line: O_APPEND keeps lines of several threads whole.
    const ssize_t n = write(fd, line.data(), line.size());
    (void)n;
    close(fd);
}

}  // namespace picture
