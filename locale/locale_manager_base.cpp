/*
 * Holds the texts of the selected language and the list of languages found as .lan files in the
 * program folder. Selecting a language stores its code, reads its file and swaps the new table in;
 * lookups then try that table before the built-in English texts. One mutex guards the code, table,
 * list and file names, and it is not recursive, so methods release it before calling others that
 * lock it.
 */
#include "locale/locale_manager_base.h"

#include <dirent.h>
#include <sys/stat.h>

#include "locale/builtin_texts.h"
#include "locale/placeholders.h"
#include "platform/ascii.h"
#include "platform/path.h"

namespace locale {

namespace {

// Position of a code point in UTF-16 code-unit order: code points above
// U+FFFF (surrogate pairs, D800..DFFF) sort before U+E000..U+FFFF.
std::uint32_t Utf16Rank(wchar_t c) {
    // U+FF01 becomes 0x20FF01, above the last code point 0x10FFFF, so U+1F600 sorts before it as
    // its surrogates would.
    const auto v = static_cast<std::uint32_t>(c);
    return (v >= 0xE000 && v <= 0xFFFF) ? v + 0x200000 : v;
}

bool EndsWithLanNoCase(std::wstring_view name) {
    if (name.size() < 4) return false;
    std::wstring_view end = name.substr(name.size() - 4);
    const wchar_t want[] = L".lan";
    for (std::size_t i = 0; i < 4; ++i) {
        if (platform::AsciiLower(end[i]) != want[i]) return false;
    }
    return true;
}

}  // namespace

// The first differing character decides, and a prefix sorts before the longer string. Ranks are
// one to one, so only identical strings count as equivalent.
bool Utf16Less::operator()(const std::wstring& a, const std::wstring& b) const {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t x = Utf16Rank(a[i]), y = Utf16Rank(b[i]);
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

LocaleManagerBase::LocaleManagerBase(std::wstring programFolder)
    : programFolder_(programFolder.empty() ? platform::ProgramFolder() : std::move(programFolder)) {
    // Paths are built by plain concatenation, so the folder must end in a slash.
    if (programFolder_.empty() || programFolder_.back() != L'/') programFolder_.push_back(L'/');
    // Runs while the object is still a LocaleManagerBase, so a file without an
    // APP_LANGUAGE line is listed under the base table's "DEFAULT_LOCALE".
    ScanLanguages();
}

LocaleManagerBase::~LocaleManagerBase() = default;

std::wstring LocaleManagerBase::GetDefaultText(std::wstring_view key) const {
    if (const TextEntry* e = FindInTable(BaseTexts(), key)) return std::wstring(e->text);
    return std::wstring(key);
}

std::wstring LocaleManagerBase::GetText(std::wstring_view key) const {
    std::wstring text;
    {
        // The text is copied under the lock because a language change may replace the table as
        // soon as the lock is released.
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = texts_.find(std::wstring(key));
        if (it != texts_.end()) text = it->second;
    }
    // An empty translation counts as a missing one.
    if (text.empty()) {
        text = GetDefaultText(key);
    } else {
        // A translation that takes other arguments than the English text would
        // break the formatted message; the English text is shown instead.
        std::wstring builtIn = GetDefaultText(key);
        // A key without a built-in text comes back as itself; there is then nothing to compare
        // with, and the file's text stays.
        if (builtIn != key && !SamePlaceholders(text, builtIn)) text.swap(builtIn);
    }
    if (text.size() > kMaxTextLength) text.resize(kMaxTextLength);
    return text;
}

// Reads fileNames_ without locking, so the caller must hold the mutex, as GetLanguageFilePath
// does.
std::wstring LocaleManagerBase::LanguageFilePath(std::wstring_view code) const {
    // Files found by the scan keep their own spelling of ".lan".
    auto it = fileNames_.find(std::wstring(code));
    if (it != fileNames_.end()) return programFolder_ + it->second;
    return programFolder_ + std::wstring(code) + L".lan";
}

void LocaleManagerBase::LoadLanguageFile() {
    const std::wstring path = GetLanguageFilePath();
    TextMap texts;
    ReadLanguageFile(path, texts);  // a file that cannot be read leaves the table empty
    std::lock_guard<std::mutex> lock(mutex_);
    // The file is read before locking, so lookups do not wait for the disk. The old table leaves
    // in the local map, which is destroyed after the lock is released.
    texts_.swap(texts);
}

void LocaleManagerBase::SetLanguage(std::wstring_view code) {
    {
        // The inner block ends the lock before LoadLanguageFile, which takes the same mutex and
        // would otherwise deadlock.
        std::lock_guard<std::mutex> lock(mutex_);
        languageCode_.assign(code);
    }
    LoadLanguageFile();
}

// Selects each language file in turn to learn its display name, so the current language changes
// during the scan and is "en" afterwards, whatever it was before.
void LocaleManagerBase::ScanLanguages() {
    LanguageList found;
    if (DIR* dir = opendir(platform::ToNativePath(programFolder_).c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string native = entry->d_name;
            const std::wstring name = platform::FromNativePath(native);
            // Five characters are the least that leave a code before the extension; a file named
            // just ".lan" is skipped.
            if (name.size() < 5 || !EndsWithLanNoCase(name)) continue;
            struct stat st {};
            const std::string full = platform::ToNativePath(programFolder_) + native;
            if (stat(full.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
            const std::wstring code = name.substr(0, name.size() - 4);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                auto [it, added] = fileNames_.try_emplace(code, name);
                // "x.lan" beside "x.LAN": the one spelt ".lan" is the language's file.
                if (!added && !it->second.ends_with(L".lan")) it->second = name;
            }
            // Must follow the fileNames_ entry, through which the path of a file spelt "x.LAN" is
            // found.
            SetLanguage(code);
            found[code] = GetText(L"APP_LANGUAGE");
        }
        closedir(dir);
    }
    // The list is never left empty, even when the folder cannot be opened.
    if (found.empty()) found.emplace(L"en", L"English");
    {
        std::lock_guard<std::mutex> lock(mutex_);
        languages_.swap(found);
    }
    SetLanguage(L"en");
}

void LocaleManagerBase::RefreshLanguageList() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        languages_.clear();
        fileNames_.clear();
    }
    ScanLanguages();
}

// Tries the languages in list order, so the first of two with the same display name wins. Without
// a match the previous language is loaded again.
void LocaleManagerBase::SelectLanguageByName(std::wstring_view displayName) {
    const std::wstring previous = GetLanguageCode();
    for (const auto& entry : GetLanguages()) {
        SetLanguage(entry.first);
        if (GetText(L"APP_LANGUAGE") == displayName) {
            LoadLanguageFile();
            return;
        }
    }
    SetLanguage(previous);
}

// The index counts in the order of GetLanguages; one past the end leaves the selection unchanged.
void LocaleManagerBase::SelectLanguageByIndex(std::size_t index) {
    const LanguageList languages = GetLanguages();
    if (index >= languages.size()) return;
    SetLanguage(std::next(languages.begin(), static_cast<std::ptrdiff_t>(index))->first);
}

std::wstring LocaleManagerBase::GetLanguageCode() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return languageCode_;
}

std::wstring LocaleManagerBase::GetLanguageFilePath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return LanguageFilePath(languageCode_);
}

// Returns a copy, so callers can iterate while selecting languages or refreshing the list.
LanguageList LocaleManagerBase::GetLanguages() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return languages_;
}

}  // namespace locale
