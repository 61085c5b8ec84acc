#include "locale/locale_manager_base.h"

#include <dirent.h>
#include <sys/stat.h>

#include "locale/builtin_texts.h"
#include "locale/placeholders.h"
#include "platform/path.h"

namespace {

// Position of a code point in UTF-16 code-unit order: code points above
// U+FFFF (surrogate pairs, D800..DFFF) sort before U+E000..U+FFFF.
std::uint32_t Utf16Rank(wchar_t c) {
    const auto v = static_cast<std::uint32_t>(c);
    return (v >= 0xE000 && v <= 0xFFFF) ? v + 0x200000 : v;
}

bool EndsWithLanNoCase(std::wstring_view name) {
    if (name.size() < 4) return false;
    std::wstring_view end = name.substr(name.size() - 4);
    const wchar_t want[] = L".lan";
    for (std::size_t i = 0; i < 4; ++i) {
        wchar_t c = end[i];
        if (c >= L'A' && c <= L'Z') c = wchar_t(c + 32);
        if (c != want[i]) return false;
    }
    return true;
}

}  // namespace

bool Utf16Less::operator()(const std::wstring& a, const std::wstring& b) const {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t x = Utf16Rank(a[i]), y = Utf16Rank(b[i]);
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

LocaleManagerBase::LocaleManagerBase(std::wstring programFolder)
    : m_programFolder(programFolder.empty() ? platform::ProgramFolder() : std::move(programFolder)) {
    if (m_programFolder.empty() || m_programFolder.back() != L'/') m_programFolder.push_back(L'/');
    // Runs while the object is still a LocaleManagerBase, so a file without an
    // APP_LANGUAGE line is listed under the base table's "DEFAULT_LOCALE".
    ScanLanguages();
}

LocaleManagerBase::~LocaleManagerBase() = default;

std::wstring LocaleManagerBase::GetDefaultText(std::wstring_view key) const {
    if (const loc::TextEntry* e = loc::FindInTable(loc::BaseTexts(), key)) return std::wstring(e->text);
    return std::wstring(key);
}

std::wstring LocaleManagerBase::GetText(std::wstring_view key) const {
    std::wstring text;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_texts.find(std::wstring(key));
        if (it != m_texts.end()) text = it->second;
    }
    if (text.empty()) {
        text = GetDefaultText(key);
    } else {
        // A translation that takes other arguments than the English text would
        // break the formatted message; the English text is shown instead.
        std::wstring builtIn = GetDefaultText(key);
        if (builtIn != key && !loc::SamePlaceholders(text, builtIn)) text.swap(builtIn);
    }
    if (text.size() > kMaxTextLength) text.resize(kMaxTextLength);
    return text;
}

std::wstring LocaleManagerBase::LanguageFilePath(std::wstring_view code) const {
    // Files found by the scan keep their own spelling of ".lan".
    auto it = m_fileNames.find(std::wstring(code));
    if (it != m_fileNames.end()) return m_programFolder + it->second;
    return m_programFolder + std::wstring(code) + L".lan";
}

void LocaleManagerBase::LoadLanguageFile() {
    const std::wstring path = GetLanguageFilePath();
    loc::TextMap texts;
    loc::ReadLanguageFile(path, texts);  // a file that cannot be read leaves the table empty
    std::lock_guard<std::mutex> lock(m_mutex);
    m_texts.swap(texts);
}

void LocaleManagerBase::SetLanguage(std::wstring_view code) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_languageCode.assign(code);
    }
    LoadLanguageFile();
}

void LocaleManagerBase::ScanLanguages() {
    LanguageList found;
    if (DIR* dir = opendir(platform::ToNativePath(m_programFolder).c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string native = entry->d_name;
            const std::wstring name = platform::FromNativePath(native);
            if (name.size() < 5 || !EndsWithLanNoCase(name)) continue;
            struct stat st {};
            const std::string full = platform::ToNativePath(m_programFolder) + native;
            if (stat(full.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
            const std::wstring code = name.substr(0, name.size() - 4);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                auto [it, added] = m_fileNames.try_emplace(code, name);
                // "x.lan" beside "x.LAN": the one spelt ".lan" is the language's file.
                if (!added && !it->second.ends_with(L".lan")) it->second = name;
            }
            SetLanguage(code);
            found[code] = GetText(L"APP_LANGUAGE");
        }
        closedir(dir);
    }
    if (found.empty()) found.emplace(L"en", L"English");
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_languages.swap(found);
    }
    SetLanguage(L"en");
}

void LocaleManagerBase::RefreshLanguageList() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_languages.clear();
        m_fileNames.clear();
    }
    ScanLanguages();
}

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

void LocaleManagerBase::SelectLanguageByIndex(std::size_t index) {
    const LanguageList languages = GetLanguages();
    if (index >= languages.size()) return;
    SetLanguage(std::next(languages.begin(), static_cast<std::ptrdiff_t>(index))->first);
}

std::wstring LocaleManagerBase::GetLanguageCode() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_languageCode;
}

std::wstring LocaleManagerBase::GetLanguageFilePath() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return LanguageFilePath(m_languageCode);
}

LanguageList LocaleManagerBase::GetLanguages() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_languages;
}
