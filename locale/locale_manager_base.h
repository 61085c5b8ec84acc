// The key-to-text table of the user interface: the current language's texts
// from "<code>.lan" beside the program, the built-in English texts as the
// fallback, and the list of installed languages.
#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "locale/language_file.h"

namespace locale {

// Orders language codes by their UTF-16 code units, as the language list is.
struct Utf16Less {
    bool operator()(const std::wstring& a, const std::wstring& b) const;
};
using LanguageList = std::map<std::wstring, std::wstring, Utf16Less>;  // code -> display name

class LocaleManagerBase {
public:
    // Texts longer than this many characters are cut.
    static constexpr std::size_t kMaxTextLength = 4095;

    // Scans programFolder (the program's folder when empty) for language
    // files, then makes "en" current.
    explicit LocaleManagerBase(std::wstring programFolder = {});
    virtual ~LocaleManagerBase();
    LocaleManagerBase(const LocaleManagerBase&) = delete;
    LocaleManagerBase& operator=(const LocaleManagerBase&) = delete;

    // The built-in text of a key: the base table's, else the key itself.
    virtual std::wstring GetDefaultText(std::wstring_view key) const;

    // The current language's text of the key, else the built-in text, else the
    // key. A translation whose placeholders differ from the built-in text's is
    // not used. Safe to call from any thread.
    std::wstring GetText(std::wstring_view key) const;

    // Makes the code current and loads its language file.
    void SetLanguage(std::wstring_view code);
    // Selects the listed language whose APP_LANGUAGE text is the display name;
    // keeps the current language when none is.
    void SelectLanguageByName(std::wstring_view displayName);
    // Selects the language at a position of the list; beyond the list: nothing.
    void SelectLanguageByIndex(std::size_t index);
    // Scans the program folder again.
    void RefreshLanguageList();

    std::wstring GetLanguageCode() const;
    std::wstring GetLanguageFilePath() const;
    // The installed languages in code order.
    LanguageList GetLanguages() const;

    // The address rewritten for the language's localised site, or unchanged.
    static std::wstring LocalizeSiteUrl(std::wstring_view address, std::wstring_view displayName);
    // As LocalizeSiteUrl, but never for "English" nor a language without a localised site.
    static std::wstring GetLocalizedSiteUrl(std::wstring_view address, std::wstring_view displayName);

protected:
    void LoadLanguageFile();

private:
    std::wstring LanguageFilePath(std::wstring_view code) const;  // needs mutex_ held
    void ScanLanguages();

    // Guards the texts and the current code: the update worker looks texts up
    // while the user-interface thread may switch languages.
    mutable std::mutex mutex_;
    LanguageList languages_;
    std::map<std::wstring, std::wstring> fileNames_;  // code -> the file's own name
    std::wstring programFolder_;                      // with its trailing "/"
    locale::TextMap texts_;
    std::wstring languageCode_;
};

}  // namespace locale
