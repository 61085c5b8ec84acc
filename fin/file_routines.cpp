#include "fin/file_routines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <mutex>

#include "platform/file.h"
#include "platform/path.h"
#include "platform/utf.h"

namespace fin {
namespace {

std::string Native(const std::wstring& path) { return platform::ToNativePath(path); }

constexpr std::uint64_t kNoPracticalLimit = std::uint64_t(1) << 40;

}  // namespace

bool CopyFileOverwrite(const std::wstring& source, const std::wstring& target) {
    // Through "<target>.tmp" and a rename, so a failed copy never leaves a
    // half-copied target behind.
    std::string bytes;
    if (platform::ReadFile(Native(source), bytes, kNoPracticalLimit) != platform::ReadResult::Ok)
        return false;
    return platform::WriteFileAtomic(Native(target), bytes) == platform::WriteResult::Ok;
}

bool EnsureFolder(const std::wstring& folder) {
    if (folder.empty()) return false;
    std::string path = Native(folder);
    if (platform::Exists(path)) return true;
    for (std::size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/') continue;
        std::string part = path.substr(0, pos);
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    return platform::IsDirectory(path);
}

std::string FormatRfc2822Date(std::uint64_t fileTime) {
    if (fileTime == 0 || fileTime > 0x7FFFFFFFFFFFFFFFull) return {};
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::int64_t unixSeconds = static_cast<std::int64_t>(fileTime / 10000000ull) - 11644473600LL;
    const time_t t = static_cast<time_t>(unixSeconds);
    struct tm tm {};
    if (!gmtime_r(&t, &tm)) return {};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %02u %s %04u %02u:%02u:%02u +0000", kDays[tm.tm_wday],
                  unsigned(tm.tm_mday), kMonths[tm.tm_mon], unsigned(tm.tm_year + 1900), unsigned(tm.tm_hour),
                  unsigned(tm.tm_min), unsigned(tm.tm_sec));
    return buf;
}

std::wstring GetWorkFolder() {
    // One private folder per process (mkdtemp, mode 0700) rather than a
    // predictable name in the shared temporary folder.
    static std::mutex mutex;
    static std::wstring folder;
    std::lock_guard<std::mutex> lock(mutex);
    if (!folder.empty() && platform::IsDirectory(Native(folder))) return folder;
    std::string tmpl = platform::TempRoot() + "/kestovan-tessaly-" + std::to_string(getpid()) + "-XXXXXX";
    if (!mkdtemp(tmpl.data())) return {};
    folder = platform::FromNativePath(tmpl) + L"/";
    return folder;
}

bool HasNonAscii(const wchar_t* text) {
    for (; text && *text; ++text)
        if (static_cast<std::uint32_t>(*text) > 127) return true;
    return false;
}

bool CanReadFile(const std::wstring& path) {
    int fd = open(Native(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    char c;
    if (ok) ok = read(fd, &c, 1) >= 0;
    close(fd);
    return ok;
}

bool ReadFileBytes(const std::wstring& path, std::string& bytes) {
    return platform::ReadFile(Native(path), bytes, kNoPracticalLimit) == platform::ReadResult::Ok;
}

void DeleteFolderTree(const std::wstring& folder) {
    if (folder.empty()) return;
    platform::RemoveTree(Native(TrimTrailingSlashes(folder)));  // a linked folder goes as a link
}

std::string HtmlToText(std::string_view html) {
    std::string out;
    out.reserve(html.size());
    bool inTag = false;
    for (std::size_t i = 0; i < html.size(); ++i) {
        char c = html[i];
        if (c == '<') {
            std::string_view rest = html.substr(i);
            // A line-break tag gives its line feed only when something follows it.
            for (std::string_view tag : {"<br>", "<BR>", "<p>", "<P>"})
                if (rest.size() > tag.size() && rest.substr(0, tag.size()) == tag) out.push_back('\n');
            inTag = true;
        } else if (c == '>') {
            inTag = false;
        } else if (!inTag) {
            out.push_back(c);
        }
    }
    return out;
}

std::wstring WideTextOrEmpty(const wchar_t* text) { return text ? std::wstring(text) : std::wstring(); }

std::wstring TrimTrailingSlashes(std::wstring_view path) {
    while (!path.empty() && (path.back() == L'/' || path.back() == L'\\')) path.remove_suffix(1);
    return std::wstring(path);
}

std::wstring DecodeUtf8Text(std::string_view bytes) { return platform::Utf8ToWide(bytes); }

std::string EncodeUtf8Text(std::wstring_view text) { return platform::WideToUtf8(text); }

bool WriteFileBytes(const std::wstring& path, std::string_view bytes) {
    return platform::WriteFileAtomic(Native(path), bytes) == platform::WriteResult::Ok;
}

bool ExportHtmlAsText(const std::wstring& htmlPath, const std::wstring& textPath, std::string& error) {
    error.clear();
    std::string html;
    if (!ReadFileBytes(htmlPath, html)) {
        error = "Cannot read HTML for text export.";
        return false;
    }
    if (!WriteFileBytes(textPath, HtmlToText(html))) {
        error = "Cannot write text file.";
        return false;
    }
    return true;
}

}  // namespace fin
