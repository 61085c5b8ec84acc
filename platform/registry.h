// A small per-user key-value store in place of a registry key: one text file,
// one value a line with its type. Reads give the stored bytes whatever the type,
// as the registry does. Saves are read-modify-write under a process-wide mutex
// and an flock on a side lock file, so writers in several threads and several
// processes keep each other's values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class RegType : std::uint32_t { String = 1, Binary = 3, Dword = 4 };

struct RegValue {
    RegType type = RegType::Binary;
    std::vector<std::uint8_t> bytes;  // a String holds UTF-16LE units and its terminator
};

// Value names compare without regard to ASCII case, as the registry's do.
struct RegNameLess {
    bool operator()(const std::wstring& a, const std::wstring& b) const;
};
using RegValueMap = std::map<std::wstring, RegValue, RegNameLess>;

// File of a key under HKEY_CURRENT_USER, e.g. "Software\\kestovan\\Ledvane" ->
// "$XDG_CONFIG_HOME/kestovan/Ledvane" (else "~/.config/..."). The leading
// "Software" part is dropped. "" when no config folder is known or a part of
// the key is empty, "." or "..".
std::string CurrentUserKeyFile(std::wstring_view subKey);

class RegistryKey {
public:
    enum class Status { Ok, NotFound, Failed };
    // Why the last Flush failed: TooLarge when the store would pass kMaxStoreBytes.
    enum class Error { None, TooLarge, Failed };

    // The largest store that Open reads; Flush refuses to write a larger one.
    static constexpr std::uint64_t kMaxStoreBytes = 16u << 20;

    // Opens the key stored in `file`. Missing file: NotFound (nothing made).
    // A file that cannot be parsed is kept aside as "<file>.bad" (".bad.1",
    // ".bad.2", ... when that is taken) and the key reads as empty.
    Status Open(const std::string& file);
    // Makes the folders (0700) and an empty store (0600) when missing, then opens it.
    Status Create(const std::string& file);

    bool IsOpen() const { return !file_.empty(); }
    const std::string& File() const { return file_; }

    // Copies a value into data when it fits `size` bytes and sets size to its
    // length. Missing, or larger than size: false, and data is left as it was.
    bool QueryValue(std::wstring_view name, void* data, std::size_t& size) const;
    bool HasValue(std::wstring_view name) const;
    // A value of at most maxBytes read as UTF-16LE text up to its first NUL,
    // whatever type it was stored with. Missing or larger: false.
    bool QueryText(std::wstring_view name, std::size_t maxBytes, std::wstring& text) const;

    // Staged until Flush (the destructor flushes what is left).
    void SetString(std::wstring_view name, std::wstring_view text);  // with terminator
    void SetDword(std::wstring_view name, std::uint32_t value);
    void SetBinary(std::wstring_view name, const void* data, std::size_t size);

    // Writes the staged values: reads the file again under the locks, changes
    // only the staged names, and replaces the file atomically with mode 0600.
    // A store that would pass kMaxStoreBytes is not written (the file stays as
    // it was, the values stay staged) and LastError says TooLarge.
    bool Flush();
    Error LastError() const { return error_; }

    RegistryKey() = default;
    ~RegistryKey();
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // The text form of a store and its parser (false: the text is not a store).
    static std::string Serialize(const RegValueMap& values);
    static bool Parse(std::string_view text, RegValueMap& values);

private:
    std::string file_;
    RegValueMap values_;  // the file as last read or written
    RegValueMap staged_;
    Error error_ = Error::None;
};

}  // namespace platform
