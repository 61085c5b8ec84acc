/*
 * Bundles small file, folder and text helpers that take wide paths and convert them to native ones
 * just before calling the platform layer. Most report failure as a plain false or an empty string,
 * without the cause; ExportHtmlAsText chains the byte reader, HtmlToText and the byte writer and
 * adds an error text. The one piece of shared state is the work folder, which a mutex protects.
 */
#include "fin/file_routines.h"

#include <ctime>
#include <memory>
#include <mutex>

#include "platform/file.h"
#include "platform/path.h"
#include "platform/utf.h"

namespace fin {
namespace {

std::string Native(const std::wstring& path) { return platform::ToNativePath(path); }

// 2^40 bytes, or 1 TiB, so ReadFileBytes is not held to the 512 MiB of ReadWholeFile.
constexpr std::uint64_t kNoPracticalLimit = std::uint64_t(1) << 40;

}  // namespace

bool CopyFileOverwrite(const std::wstring& source, const std::wstring& target) {
    // By the atomic rule, so a failed copy never leaves a half-copied target behind.
    return platform::CopyFileAtomic(Native(source), Native(target)) == platform::WriteResult::Ok;
}

bool EnsureFolder(const std::wstring& folder) { return platform::CreateFolders(Native(folder)); }

std::string FormatRfc2822Date(std::uint64_t fileTime) {
    if (fileTime == 0 || fileTime > 0x7FFFFFFFFFFFFFFFull) return {};
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // fileTime counts 100-nanosecond steps from 1601, so ten million make a second, and the
    // constant is the number of seconds from 1601 to 1970. 116444736000000000 gives 0, written as
    // "Thu, 01 Jan 1970 00:00:00 +0000". The fixed name tables keep the text English under any
    // locale.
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
    // One private folder per process rather than a predictable name in the
    // shared temporary folder; made again when something removed it, and
    // removed when the process ends.
    static std::mutex mutex;
    static std::unique_ptr<platform::TempFolder> folder;
    // Held over both the check and the replacement, so two threads cannot each make a folder. A
    // folder that could not be made is tried again on the next call, and the caller gets an empty
    // string meanwhile.
    std::lock_guard<std::mutex> lock(mutex);
    if (!folder || !folder->ok() || !platform::IsDirectory(folder->path()))
        folder = std::make_unique<platform::TempFolder>(platform::ProcessTempPrefix("kestovan-tessaly"));
    return folder->ok() ? platform::FromNativePath(folder->path()) + L"/" : std::wstring();
}

bool HasNonAscii(const wchar_t* text) {
    // Null counts as empty text. The cast matters where wchar_t is signed, since a negative value
    // would otherwise pass as below 128.
    for (; text && *text; ++text)
        if (static_cast<std::uint32_t>(*text) > 127) return true;
    return false;
}

bool CanReadFile(const std::wstring& path) { return platform::CanReadFile(Native(path)); }

bool ReadFileBytes(const std::wstring& path, std::string& bytes) {
    return platform::ReadFile(Native(path), bytes, kNoPracticalLimit) == platform::ReadResult::Ok;
}

void DeleteFolderTree(const std::wstring& folder) {
    if (folder.empty()) return;
    // With a slash at the end, the system would follow a link to its target instead of naming the
    // link itself.
    platform::RemoveTree(Native(TrimTrailingSlashes(folder)));  // a linked folder goes as a link
}

// Copies what stands outside the angle brackets: "a<br>b" becomes a, a line feed and b, while
// "a<br>" gives just a. Entities such as &amp; are copied unchanged.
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

// Strips both kinds of slash; a path of nothing but slashes comes back empty.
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
    // Cleared first, so the text is empty after success even if the caller reuses the string. The
    // input is read completely before the output is written, so both paths may name the same file.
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
