// The institution directory "fi-directory.txt": its search, its reader and the
// lookup of a bank in it.
#include "fin/institution_directory.h"

#include <cstdlib>
#include <filesystem>

#include "fin/codepage.h"
#include "fin/file_io.h"
#include "fin/text.h"
#include "platform/file.h"
#include "platform/path.h"

namespace fin {

namespace {

constexpr const wchar_t* kFileName = L"fi-directory.txt";
// The variable's value is refused, not cut, when it is longer than this (in UTF-16 units).
constexpr std::size_t kMaxVariableUnits = 1023;

std::size_t Utf16Units(std::wstring_view text) {
    std::size_t n = 0;
    for (wchar_t c : text) n += static_cast<std::uint32_t>(c) > 0xFFFF ? 2 : 1;
    return n;
}

bool IsFile(const std::wstring& path) { return platform::IsRegularFile(platform::ToNativePath(path)); }

// "." and ".." resolved by the text alone, as a full-path call does.
std::wstring FullPath(const std::wstring& path) {
    const std::filesystem::path native(platform::ToNativePath(path));
    return platform::FromNativePath(native.lexically_normal().string());
}

}  // namespace

InstitutionBlock FiDirectoryEntry::ToInstitutionBlock() const {
    InstitutionBlock block;
    block.org = org;
    block.fid = fid;
    block.intuBid = intuBid;
    block.displayName = name.empty() ? org : name;
    return block;
}

std::wstring FindFiDirectory() {
    if (const char* value = std::getenv("VORNAQ_FI_DIRECTORY")) {
        const std::wstring path = platform::FromNativePath(value);
        if (!path.empty() && Utf16Units(path) <= kMaxVariableUnits && IsFile(path)) return path;
    }
    const std::wstring folder = platform::ProgramFolder();
    const wchar_t* const places[] = {L"/tools/", L"/", L"/../../distrib/tools/",
                                     L"/../../../../distrib/tools/"};
    std::wstring first;
    for (const wchar_t* place : places) {
        const std::wstring candidate = FullPath(folder + place + kFileName);
        if (first.empty()) first = candidate;
        if (IsFile(candidate)) return candidate;
    }
    return first;
}

bool LoadFiDirectory(const std::wstring& path, std::vector<FiDirectoryEntry>& entries, std::wstring& error) {
    error.clear();
    std::string bytes;
    if (!ReadWholeFile(path, bytes, error)) {
        if (error.empty()) error = L"Cannot read the institution directory: " + path;
        return false;
    }
    const std::wstring text = DecodeText(bytes, L"", L"");
    std::int64_t dataLines = 0, skipped = 0, added = 0;
    for (const std::wstring& line : SplitLines(text)) {
        const std::wstring trimmed = Trim(line);
        if (trimmed.empty() || trimmed.front() == L'#') continue;
        ++dataLines;
        // Fields are cut from the line as it stands: trimming it first would
        // shift the columns of a line whose name is empty.
        const std::vector<std::wstring> fields = SplitText(line, L'\t');
        auto field = [&](std::size_t i) { return i < fields.size() ? Trim(fields[i]) : std::wstring(); };
        FiDirectoryEntry entry{field(0), field(1), field(2), field(3), ToUpper(field(4))};
        if (entry.name.empty() || entry.org.empty() || entry.fid.empty()) {
            ++skipped;
            continue;
        }
        entries.push_back(std::move(entry));
        ++added;
    }
    if (added > 0) return true;
    error = L"No usable entries in the institution directory: " + path;
    if (skipped > 0)
        error += L" (" + Int64ToText(skipped) + L" of " + Int64ToText(dataLines) +
                 L" line(s) were missing a name, an ORG or a FID)";
    return false;
}

std::vector<FiDirectoryEntry> FindInstitution(const std::vector<FiDirectoryEntry>& entries,
                                              std::wstring_view query) {
    const std::wstring q = Trim(query);
    auto matches = [&](const FiDirectoryEntry& e) {
        return q.empty() || ContainsNoCase(e.name, q) || EqualsNoCase(e.fid, q) || EqualsNoCase(e.intuBid, q);
    };
    std::vector<FiDirectoryEntry> found;
    for (const FiDirectoryEntry& e : entries)
        if (!e.intuBid.empty() && matches(e)) found.push_back(e);
    // Without an INTU.BID the entry cannot make a file that the import accepts.
    for (const FiDirectoryEntry& e : entries)
        if (e.intuBid.empty() && matches(e)) found.push_back(e);
    return found;
}

}  // namespace fin
