/*
 * Keeps named, typed values in a text file, one a line, with cached reads and merged writes. Open
 * parses the file into values_, the setters put changes into staged_, and queries look in staged_
 * first. Flush takes the store lock, reads the file again, lays the staged values over it and
 * replaces it, so Open or Create has to succeed before values can be saved. Parse and Serialize
 * mirror each other, and a change of format has to be made in both. A file that does not parse may
 * be moved aside, whereas one that cannot be read is left alone.
 */
#include "platform/registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/ascii.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/utf.h"

namespace platform {
namespace {

constexpr std::uint64_t kMaxStoreBytes = RegistryKey::kMaxStoreBytes;
constexpr int kMaxKeptAside = 1000;  // ".bad" and ".bad.1" to ".bad.999"
// Parse skips this line for its "#". The newline has to stay, or the first value would become part
// of the comment.
constexpr char kHeader[] = "# Settings store: name<TAB>type<TAB>value; types string, dword, binary (hex)\n";

constexpr wchar_t Fold(wchar_t c) { return AsciiLower(c); }

bool EqualsNoCase(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Fold(a[i]) != Fold(b[i])) return false;
    return true;
}

// Takes the first absolute folder of XDG_CONFIG_HOME, HOME and the effective user's password
// entry, adding .config to the last two. Empty means that none was found, and CurrentUserKeyFile
// then gives no path.
std::string ConfigHome() {
    // Relative values are to be ignored (XDG base directory rules).
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config";
    struct passwd pw {};
    struct passwd* found = nullptr;
    std::vector<char> buf(16384);
    if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return std::string(found->pw_dir) + "/.config";
    return {};
}

void AppendUtf8(std::string& out, char32_t cp) {
    const wchar_t c = static_cast<wchar_t>(cp);
    out += WideToUtf8(std::wstring_view(&c, 1));
}

void AppendUnitEscape(std::string& out, char16_t u) {
    static const char hex[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out.push_back(hex[(u >> shift) & 0xF]);
}

// Text of UTF-16 units with backslash escapes for controls, backslashes and
// lone surrogates, so that one value stays on one line and round-trips exactly.
void AppendEscaped(std::string& out, std::u16string_view units) {
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            // The pair 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. It is written
            // as one character, so the ++i steps over its second half.
            AppendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            // A surrogate without its partner has no UTF-8 form; the escape lets UnescapeUnits
            // restore the same unit.
            AppendUnitEscape(out, u);
        } else if (u == u'\\') {
            out += "\\\\";
        } else if (u == u'\t') {
            out += "\\t";
        } else if (u == u'\n') {
            out += "\\n";
        } else if (u == u'\r') {
            out += "\\r";
        } else if (u == 0) {
            out += "\\0";
        } else if (u < 0x20 || u == 0x7F) {
            AppendUnitEscape(out, u);
        } else {
            AppendUtf8(out, u);
        }
    }
}

bool HexDigit(char c, unsigned& v) {
    if (c >= '0' && c <= '9')
        v = unsigned(c - '0');
    else if (c >= 'a' && c <= 'f')
        v = unsigned(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
        v = unsigned(c - 'A' + 10);
    else
        return false;
    return true;
}

// Undoes AppendEscaped. run marks the start of plain text not yet copied, and flush converts it up
// to the next backslash. For the four characters a\tb, flush(1) adds "a", the escape adds a tab,
// run becomes 3 and the last flush adds "b". Cutting at backslashes cannot split a character, as
// that byte does not occur inside a multi-byte UTF-8 sequence. On false, units may hold a part of
// the text.
bool UnescapeUnits(std::string_view text, std::u16string& units) {
    units.clear();
    std::size_t run = 0;
    auto flush = [&](std::size_t end) {
        const std::string_view part = text.substr(run, end - run);
        bool ascii = true;
        for (char c : part) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        if (ascii)
            units.append(part.begin(), part.end());
        else
            units += WideToUtf16(Utf8ToWide(part));
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') continue;
        flush(i);
        if (i + 1 >= text.size()) return false;
        const char e = text[++i];
        if (e == '\\')
            units.push_back(u'\\');
        else if (e == 't')
            units.push_back(u'\t');
        else if (e == 'n')
            units.push_back(u'\n');
        else if (e == 'r')
            units.push_back(u'\r');
        else if (e == '0')
            units.push_back(0);
        else if (e == 'u') {
            if (i + 4 >= text.size()) return false;
            unsigned value = 0;
            for (int k = 1; k <= 4; ++k) {
                unsigned d = 0;
                if (!HexDigit(text[i + k], d)) return false;
                value = value * 16 + d;
            }
            units.push_back(static_cast<char16_t>(value));
            i += 4;
        } else {
            return false;
        }
        run = i + 1;
    }
    flush(text.size());
    return true;
}

// Low byte first, then a two-byte terminator: "A" becomes 41 00 00 00.
std::vector<std::uint8_t> StringBytes(std::u16string_view units) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve((units.size() + 1) * 2);
    for (char16_t u : units) {
        bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

// Takes off one terminator at most, so further NULs that belong to the text stay. An odd last byte
// is ignored.
std::u16string StringUnits(const std::vector<std::uint8_t>& bytes) {
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        units.push_back(char16_t(bytes[i] | (bytes[i + 1] << 8)));
    if (!units.empty() && units.back() == 0) units.pop_back();  // the terminator
    return units;
}

// Corrupt and Failed must stay apart: a Corrupt store may be set aside and replaced, while Failed
// makes the callers give up with the file untouched.
enum class StoreRead { Ok, Missing, Corrupt, Failed };

// On Corrupt, values may hold the lines before the bad one, so callers clear it before use.
StoreRead ReadStore(const std::string& file, RegValueMap& values) {
    values.clear();
    struct stat st {};
    // lstat does not follow links, so a symbolic link fails the regular-file test below, as a
    // folder does.
    if (lstat(file.c_str(), &st) != 0) return errno == ENOENT ? StoreRead::Missing : StoreRead::Failed;
    if (!S_ISREG(st.st_mode)) return StoreRead::Failed;
    std::string bytes;
    const ReadResult r = ReadFile(file, bytes, kMaxStoreBytes);
    if (r == ReadResult::TooLarge) return StoreRead::Corrupt;
    if (r != ReadResult::Ok) return StoreRead::Failed;
    return RegistryKey::Parse(bytes, values) ? StoreRead::Ok : StoreRead::Corrupt;
}

// Renames without replacing what is at `to` (false with EEXIST when it exists).
bool RenameNoReplace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // These two errors can mean that the flag is not supported. Others, such as EEXIST, go back to
    // the caller in errno.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: a hard link fails on an existing name too.
    if (link(from.c_str(), to.c_str()) != 0) return false;
    unlink(from.c_str());
    return true;
}

// A store that cannot be parsed is kept for the user to look at, never over an
// earlier one. When every numbered name is taken the store is left in place
// and the next save writes over it.
void KeepAside(const std::string& file) {
    // Goes on to the next name only when the current one is taken; another error ends the search.
    // Both callers hold the StoreLock.
    for (int n = 0; n < kMaxKeptAside; ++n) {
        const std::string aside = file + (n == 0 ? std::string(".bad") : ".bad." + std::to_string(n));
        if (RenameNoReplace(file, aside) || errno != EEXIST) return;
    }
}

bool CreateEmptyStore(const std::string& file) {
    // O_EXCL leaves an existing store as it is, and EEXIST counts as success. The new file is
    // empty, which Parse accepts as a store without values.
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return errno == EEXIST;
    close(fd);
    return true;
}

bool MakeFolders(const std::string& folder) {
    if (folder.empty() || IsDirectory(folder)) return true;
    if (!MakeFolders(folder.substr(0, folder.rfind('/')))) return false;
    // Another process may have made the folder since the check above; that is a success as long as
    // it is a folder.
    return mkdir(folder.c_str(), 0700) == 0 || (errno == EEXIST && IsDirectory(folder));
}

// Serialises writers of the store: a mutex between this process's threads and
// an flock between processes (flock alone also excludes threads, since each
// lock takes its own open file description, but the mutex keeps that explicit).
class StoreLock {
public:
    explicit StoreLock(const std::string& file) : guard_(Mutex()) {
        // The lock is on a side file because a save replaces the store: a lock on the old file
        // would not hold back a writer that opens the new one. If open or flock fails, the object
        // still holds the mutex but not the flock, so users have to check ok().
        fd_ = open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ < 0) return;
        while (flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                close(fd_);
                fd_ = -1;
                return;
            }
        }
    }
    ~StoreLock() {
        if (fd_ >= 0) close(fd_);  // releases the flock
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    bool ok() const { return fd_ >= 0; }

private:
    static std::mutex& Mutex() {
        // One mutex serves the stores of the whole process, whatever their file. It is not
        // recursive, so a thread must not make a second StoreLock while it holds one.
        static std::mutex m;
        return m;
    }
    std::unique_lock<std::mutex> guard_;
    int fd_ = -1;
};

}  // namespace

// If the shared part is equal, the shorter name comes first. "Width" and "WIDTH" compare equal, so
// a map holds one entry for both, under the spelling inserted first.
bool RegNameLess::operator()(const std::wstring& a, const std::wstring& b) const {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const wchar_t x = Fold(a[i]), y = Fold(b[i]);
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

std::string CurrentUserKeyFile(std::wstring_view subKey) {
    std::vector<std::wstring_view> parts;
    while (true) {
        const std::size_t sep = subKey.find(L'\\');
        parts.push_back(subKey.substr(0, sep));
        if (sep == std::wstring_view::npos) break;
        subKey.remove_prefix(sep + 1);
    }
    if (!parts.empty() && EqualsNoCase(parts.front(), L"Software")) parts.erase(parts.begin());
    if (parts.empty()) return {};
    std::string path = ConfigHome();
    if (path.empty()) return {};
    for (std::wstring_view part : parts) {
        // Each part has to stay a single name below the config folder; a slash or ".." would lead
        // the path elsewhere. An empty subKey also ends here, as its one part is empty.
        if (part.empty() || part == L"." || part == L".." || part.find(L'/') != std::wstring_view::npos)
            return {};
        path += '/';
        path += ToNativePath(part);
    }
    return path;
}

std::string RegistryKey::Serialize(const RegValueMap& values) {
    static const char hex[] = "0123456789abcdef";
    std::string out = kHeader;
    out.reserve(64 * values.size() + out.size());
    for (const auto& [name, value] : values) {
        // A line that opens with "#" is a comment to the parser.
        const std::u16string units = WideToUtf16(name);
        if (!units.empty() && units.front() == u'#') {
            AppendUnitEscape(out, u'#');
            AppendEscaped(out, std::u16string_view(units).substr(1));
        } else {
            AppendEscaped(out, units);
        }
        switch (value.type) {
            case RegType::String:
                out += "\tstring\t";
                AppendEscaped(out, StringUnits(value.bytes));
                break;
            case RegType::Dword: {
                // Bytes are little-endian and missing high ones count as zero: 2c 01 00 00 gives
                // 0x12c, written as 300.
                std::uint32_t v = 0;
                for (std::size_t i = 0; i < 4 && i < value.bytes.size(); ++i)
                    v |= std::uint32_t(value.bytes[i]) << (8 * i);
                out += "\tdword\t" + std::to_string(v);
                break;
            }
            case RegType::Binary:
                out += "\tbinary\t";
                for (std::uint8_t b : value.bytes) {
                    out.push_back(hex[b >> 4]);
                    out.push_back(hex[b & 0xF]);
                }
                break;
        }
        out.push_back('\n');
    }
    return out;
}

// One bad line rejects the whole text, and values then keeps the lines read before it. Empty text
// is a valid store without values.
bool RegistryKey::Parse(std::string_view text, RegValueMap& values) {
    values.clear();
    while (!text.empty()) {
        const std::size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        // Accepts CRLF line ends. Serialize writes a carriage return inside a name or string as an
        // escape, so none is lost here.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        const std::size_t tab1 = line.find('\t');
        if (tab1 == std::string_view::npos) return false;
        const std::size_t tab2 = line.find('\t', tab1 + 1);
        if (tab2 == std::string_view::npos) return false;
        const std::string_view type = line.substr(tab1 + 1, tab2 - tab1 - 1);
        const std::string_view data = line.substr(tab2 + 1);
        std::u16string nameUnits;
        if (!UnescapeUnits(line.substr(0, tab1), nameUnits)) return false;
        RegValue value;
        if (type == "string") {
            std::u16string units;
            if (!UnescapeUnits(data, units)) return false;
            value.type = RegType::String;
            value.bytes = StringBytes(units);
        } else if (type == "dword") {
            std::uint32_t v = 0;
            // Overflow is an error, so 4294967295 is accepted and 4294967296 refused. The end
            // check refuses trailing text, as in 12x.
            const auto [end, ec] = std::from_chars(data.data(), data.data() + data.size(), v);
            if (ec != std::errc() || end != data.data() + data.size() || data.empty()) return false;
            value.type = RegType::Dword;
            for (int i = 0; i < 4; ++i) value.bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        } else if (type == "binary") {
            if (data.size() % 2 != 0) return false;
            value.type = RegType::Binary;
            for (std::size_t i = 0; i < data.size(); i += 2) {
                unsigned hi = 0, lo = 0;
                if (!HexDigit(data[i], hi) || !HexDigit(data[i + 1], lo)) return false;
                value.bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
            }
        } else {
            return false;
        }
        // On a repeated name the later line wins, under the earlier spelling.
        values[Utf16ToWide(nameUnits)] = std::move(value);
    }
    return true;
}

// Values staged but not flushed are dropped. file_ is set last, so IsOpen is false after a call
// that did not return Ok.
RegistryKey::Status RegistryKey::Open(const std::string& file) {
    file_.clear();
    values_.clear();
    staged_.clear();
    if (file.empty()) return Status::Failed;
    StoreRead r = ReadStore(file, values_);
    if (r == StoreRead::Corrupt) {
        // The first read needs no lock, since a save swaps the file as a whole. Moving the file
        // does, or a good store just saved by another writer could be set aside.
        StoreLock lock(file);
        if (!lock.ok()) return Status::Failed;
        r = ReadStore(file, values_);  // a writer may have just replaced it
        if (r == StoreRead::Corrupt) {
            KeepAside(file);
            values_.clear();
            r = StoreRead::Ok;
        }
    }
    if (r == StoreRead::Missing) return Status::NotFound;
    if (r != StoreRead::Ok) return Status::Failed;
    file_ = file;
    return Status::Ok;
}

RegistryKey::Status RegistryKey::Create(const std::string& file) {
    if (file.empty()) return Status::Failed;
    const std::size_t slash = file.rfind('/');
    if (slash != std::string::npos && !MakeFolders(file.substr(0, slash))) return Status::Failed;
    {
        // The scope ends the lock before Open, which may take a StoreLock itself and would
        // deadlock on the mutex.
        StoreLock lock(file);
        if (!lock.ok() || !CreateEmptyStore(file)) return Status::Failed;
    }
    return Open(file);
}

// size goes in as the capacity and comes out as the length. A staged value hides the stored one,
// so a caller sees its own changes before Flush. For a value that is too large, size stays as it
// was and does not tell the room needed.
bool RegistryKey::QueryValue(std::wstring_view name, void* data, std::size_t& size) const {
    const std::wstring key(name);
    auto it = staged_.find(key);
    if (it == staged_.end()) {
        it = values_.find(key);
        if (it == values_.end()) return false;
    }
    const std::vector<std::uint8_t>& bytes = it->second.bytes;
    if (bytes.size() > size) return false;
    if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
    size = bytes.size();
    return true;
}

bool RegistryKey::HasValue(std::wstring_view name) const {
    const std::wstring key(name);
    return staged_.count(key) != 0 || values_.count(key) != 0;
}

// A dword of 65 has the bytes 41 00 00 00 and reads as "A". An odd last byte is dropped, and text
// is set only on success.
bool RegistryKey::QueryText(std::wstring_view name, std::size_t maxBytes, std::wstring& text) const {
    std::vector<std::uint8_t> bytes(maxBytes);
    std::size_t size = bytes.size();
    if (!QueryValue(name, bytes.data(), size)) return false;
    std::u16string units;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        const char16_t u = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        if (u == 0) break;
        units.push_back(u);
    }
    text = Utf16ToWide(units);
    return true;
}

void RegistryKey::SetString(std::wstring_view name, std::wstring_view text) {
    staged_[std::wstring(name)] = RegValue{RegType::String, StringBytes(WideToUtf16(text))};
}

void RegistryKey::SetDword(std::wstring_view name, std::uint32_t value) {
    RegValue v{RegType::Dword, {}};
    for (int i = 0; i < 4; ++i) v.bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    staged_[std::wstring(name)] = std::move(v);
}

// Copies the bytes, so the caller's buffer need not outlive the call. As with the other setters,
// an earlier staged value of that name is replaced and no file is touched.
void RegistryKey::SetBinary(std::wstring_view name, const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    staged_[std::wstring(name)] = RegValue{RegType::Binary, std::vector<std::uint8_t>(p, p + size)};
}

bool RegistryKey::Flush() {
    error_ = Error::None;
    if (staged_.empty()) return true;
    // Set before the work starts, so that the early returns below report Failed.
    error_ = Error::Failed;
    if (file_.empty()) return false;
    StoreLock lock(file_);
    if (!lock.ok()) return false;
    // Read again under the lock: another thread or process may have saved
    // values of its own since this key was opened.
    RegValueMap merged;
    const StoreRead r = ReadStore(file_, merged);
    // Drops what Parse read before the bad line. A Missing store starts from nothing, but Failed
    // has to stop the save, or values that could not be read would be overwritten.
    if (r == StoreRead::Corrupt)
        merged.clear();
    else if (r != StoreRead::Ok && r != StoreRead::Missing)
        return false;
    for (auto& [name, value] : staged_) {
        // Keep the name's first spelling, as the registry does.
        auto it = merged.find(name);
        // Values are copied, not moved, so staged_ stays whole if the write fails and a later
        // Flush can try again.
        if (it != merged.end())
            it->second = value;
        else
            merged.emplace(name, value);
    }
    // The reader's limit, checked before anything is written: a store it would
    // refuse is set aside as corrupt on the next open, with every value lost.
    const std::string text = Serialize(merged);
    if (text.size() > kMaxStoreBytes) {
        error_ = Error::TooLarge;
        return false;
    }
    // Done after the size check, so a save refused as too large leaves the corrupt file in its
    // place.
    if (r == StoreRead::Corrupt) KeepAside(file_);
    // 0600 whatever mode the file was found with: the store is the user's alone.
    if (WriteFileAtomic(file_, text, 0600) != WriteResult::Ok) return false;
    values_ = std::move(merged);
    staged_.clear();
    error_ = Error::None;
    return true;
}

// A failure here goes unreported and the staged values are lost; a caller that needs the result
// has to call Flush first.
RegistryKey::~RegistryKey() { Flush(); }

}  // namespace platform
