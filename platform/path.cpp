/*
 * Converts paths between wide text and kernel bytes, finds the running program's folder and name,
 * and manages temporary folders. ProcessTempPrefix and the TempFolder constructor together build
 * names of the form prefix, pid and six characters, which SweepStaleTempFolders takes apart again,
 * so the layout must change in all three at once. Both the TempFolder destructor and the sweep
 * delete through RemoveTree, which takes native bytes, not wide text.
 */
#include "platform/path.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/utf.h"

namespace platform {

std::string ToNativePath(std::wstring_view path) {
    std::string out;
    out.reserve(path.size());
    std::size_t start = 0;
    // Runs one step past the last character so that the final stretch of plain text is flushed
    // too.
    for (std::size_t i = 0; i <= path.size(); ++i) {
        // A carried byte ends the current stretch and goes out raw: U+DCE9 becomes the byte 0xE9.
        const bool escaped = i < path.size() && path[i] >= 0xDC80 && path[i] <= 0xDCFF;
        if (i == path.size() || escaped) {
            out += WideToUtf8(path.substr(start, i - start));
            if (escaped) out.push_back(static_cast<char>(path[i] - 0xDC00));
            start = i + 1;
        }
    }
    return out;
}

std::wstring FromNativePath(std::string_view path) {
    // Decode valid UTF-8 as text; carry every byte of an ill-formed sequence as
    // U+DC80+byte so that ToNativePath gives the same bytes back.
    std::wstring out;
    out.reserve(path.size());
    std::size_t i = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(path.data());
    while (i < path.size()) {
        unsigned char b = p[i];
        // Length promised by the lead byte; 0 marks bytes that cannot start a sequence, such as
        // 0x80 or 0xFF.
        int len = b < 0x80                   ? 1
                  : (b >= 0xC2 && b <= 0xDF) ? 2
                  : (b >= 0xE0 && b <= 0xEF) ? 3
                  : (b >= 0xF0 && b <= 0xF4) ? 4
                                             : 0;
        bool ok = len > 0 && i + len <= path.size();
        if (ok && len > 1) {
            std::wstring w = Utf8ToWide(path.substr(i, len));
            // U+FFFD is taken as a decoding failure. A name that really contains it (EF BF BD) is
            // therefore carried as U+DCEF U+DCBF U+DCBD and still converts back to the same bytes.
            ok = w.size() == 1 && w[0] != 0xFFFD;
            if (ok) out += w;
        } else if (ok) {
            out.push_back(static_cast<wchar_t>(b));
        }
        if (!ok) {
            out.push_back(static_cast<wchar_t>(0xDC00 + b));
            // Skips one byte only, since the next may begin a valid sequence.
            i += 1;
        } else {
            i += len;
        }
    }
    return out;
}

static std::string SelfExe() {
    std::vector<char> buf(256);
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return {};
        // readlink cuts a long result silently and adds no terminator, so a completely filled
        // buffer may be truncated and is doubled for another try.
        if (static_cast<std::size_t>(n) < buf.size())
            return std::string(buf.data(), static_cast<std::size_t>(n));
        buf.resize(buf.size() * 2);
    }
}

std::wstring ProgramFolder() {
    std::string exe = SelfExe();
    auto slash = exe.rfind('/');
    if (slash == std::string::npos) return {};
    return FromNativePath(exe.substr(0, slash));
}

std::wstring ProgramBaseName() {
    std::string exe = SelfExe();
    auto slash = exe.rfind('/');
    return FromNativePath(slash == std::string::npos ? exe : exe.substr(slash + 1));
}

std::wstring JoinPath(std::wstring_view folder, std::wstring_view name) {
    std::wstring out(folder);
    while (!name.empty() && name.front() == L'/') name.remove_prefix(1);
    // An empty folder gets no slash, so the result stays relative: "" and "/a" give "a".
    if (!out.empty() && out.back() != L'/') out.push_back(L'/');
    out.append(name);
    return out;
}

std::wstring ParentFolder(std::wstring_view path) {
    auto slash = path.rfind(L'/');
    if (slash == std::wstring_view::npos) return {};
    // The parent of "/a" is the root itself, not an empty string.
    if (slash == 0) return L"/";
    return std::wstring(path.substr(0, slash));
}

std::string TempRoot() {
    const char* t = std::getenv("TMPDIR");
    struct stat st {};
    if (t && *t && stat(t, &st) == 0 && S_ISDIR(st.st_mode)) return t;
    return "/tmp";
}

TempFolder::TempFolder(std::string_view prefix) : TempFolder(prefix, TempRoot()) {}

TempFolder::TempFolder(std::string_view prefix, const std::string& root) {
    std::string tmpl = root;
    if (tmpl.empty() || tmpl.back() != '/') tmpl.push_back('/');
    tmpl.append(prefix);
    tmpl.append("-XXXXXX");
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    // mkdtemp overwrites the X characters in place, hence the writable, terminated copy. On
    // failure path_ stays empty, which makes ok() false and leaves the destructor nothing to
    // remove.
    if (mkdtemp(buf.data())) path_ = buf.data();  // mkdtemp creates it 0700
}

TempFolder::~TempFolder() {
    if (!path_.empty() && !keep_) RemoveTree(path_);
}

std::string ProcessTempPrefix(std::string_view prefix) {
    return std::string(prefix) + "-" + std::to_string(getpid());
}

void SweepStaleTempFolders(const std::string& root, std::string_view prefix) {
    DIR* d = opendir(root.c_str());
    if (!d) return;
    const std::string head = std::string(prefix) + "-";
    // Paths are gathered first and removed after closedir, so the scan does not run over a folder
    // it is changing.
    std::vector<std::string> stale;
    while (const dirent* e = readdir(d)) {
        const std::string_view name = e->d_name;
        if (!name.starts_with(head)) continue;
        // "<pid>-" and the six characters of mkdtemp.
        const std::string_view rest = name.substr(head.size());
        const std::size_t dash = rest.find('-');
        // For "1234-abcDEF" dash is 4 and the size 11, that is 4 + 7. At most nine digits are
        // accepted, so the pid cannot overflow.
        if (dash == 0 || dash == std::string_view::npos || dash > 9 || rest.size() != dash + 7) continue;
        long pid = 0;
        bool digits = true;
        for (char c : rest.substr(0, dash)) {
            digits = digits && c >= '0' && c <= '9';
            pid = pid * 10 + (c - '0');
        }
        if (!digits || pid <= 0 || pid == getpid()) continue;
        // Signal 0 delivers nothing and only tests for existence. Only ESRCH proves the process
        // gone; EPERM, for one, means it runs under another user.
        if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // alive, or not ours to ask
        const std::string path = root + "/" + std::string(name);
        struct stat st {};
        if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid())
            stale.push_back(path);
    }
    closedir(d);
    for (const std::string& path : stale) RemoveTree(path);
}

void RemoveTree(const std::string& nativePath) {
    struct stat st {};
    // lstat keeps a link to a folder from being entered: the link is unlinked and its target
    // stays.
    if (lstat(nativePath.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        if (DIR* d = opendir(nativePath.c_str())) {
            while (dirent* e = readdir(d)) {
                std::string n = e->d_name;
                if (n == "." || n == "..") continue;
                RemoveTree(nativePath + "/" + n);
            }
            closedir(d);
        }
        // Succeeds only once the folder is empty, so the entries go first.
        rmdir(nativePath.c_str());
    } else {
        unlink(nativePath.c_str());
    }
}

}  // namespace platform
