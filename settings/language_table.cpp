/*
 * Maps a language between its installer name, display name, Windows language id and country code.
 * The four arrays are parallel: the searches return a row number, and the caller uses it to index
 * whichever array it needs. For the environment's locale, UserLocaleFromEnvironment passes the
 * text through ParseLocaleName and PrimaryLanguageIdOf, and the resulting id and country are what
 * FindLanguageRow searches for.
 */
#include "settings/language_table.h"

#include <cstdlib>

#include "platform/ascii.h"
#include "platform/utf.h"

namespace settings {

const std::array<std::wstring_view, kLanguageRows> InstallerLanguageNames{
    L"english",    L"spanish",   L"german",     L"french",
    L"russian",    L"japanese",  L"arabic",     L"chinesesimplified",
    L"czech",      L"danish",    L"dutch",      L"finnish",
    L"greek",      L"hungarian", L"italian",    L"polish",
    L"portuguese", L"slovenian", L"turkish",    L"traditionalchinese",
    L"swedish",    L"korean",    L"vietnamese", L"norwegian",
    L"indonesian",
};

// AppSettings stores these texts as Locale and later compares them exactly, so after a change of
// spelling here a stored setting would no longer match its row.
const std::array<std::wstring_view, kLanguageRows> LanguageDisplayNames{
    L"English",  L"Español", L"Deutsch",   L"Français",         L"Русский", L"日本語",   L"العربية",
    L"简体中文", L"Čeština", L"Dansk",     L"Nederlands",       L"Suomi",   L"Ελληνικά", L"Magyar",
    L"Italiano", L"Polski",  L"Português", L"Slovenski",        L"Türkçe",  L"繁體中文", L"Svenska",
    L"한국어",   L"Việt",    L"Norsk",     L"Bahasa Indonesia",
};

// Decimal here, hexadecimal in kIsoLanguages: 25 is 0x19, Russian. FindLanguageRow can reach a row
// with 0 by its country only.
const std::array<int, kLanguageRows> PrimaryLanguageIds{
    9, 10, 7, 12, 25, 17, 1, 4, 5, 6, 19, 11, 8, 14, 16, 21, 22, 36, 31, 0, 0, 0, 0, 0, 0,
};

// "EN", "SP", "SV" and "KO" are no country's ISO code; those rows are found by
// language id or installer name only.
const std::array<std::wstring_view, kLanguageRows> CountryCodes{
    L"EN", L"SP", L"DE", L"FR", L"RU", L"JP", L"SA", L"CN", L"CZ", L"DK", L"NL", L"FI", L"GR",
    L"HU", L"IT", L"PL", L"PT", L"SI", L"TR", L"TW", L"SV", L"KO", L"VN", L"",   L"",
};

namespace {

struct IsoLanguage {
    std::string_view code;
    int id;
};

// ISO 639-1 codes and the Windows primary language ids (LANG_*) they stand for.
constexpr IsoLanguage kIsoLanguages[] = {
    {"af", 0x36}, {"ar", 0x01}, {"az", 0x2c}, {"be", 0x23}, {"bg", 0x02}, {"bn", 0x45}, {"bs", 0x1a},
    {"ca", 0x03}, {"cs", 0x05}, {"da", 0x06}, {"de", 0x07}, {"el", 0x08}, {"en", 0x09}, {"es", 0x0a},
    {"et", 0x25}, {"eu", 0x2d}, {"fa", 0x29}, {"fi", 0x0b}, {"fr", 0x0c}, {"ga", 0x3c}, {"gl", 0x56},
    {"he", 0x0d}, {"hi", 0x39}, {"hr", 0x1a}, {"hu", 0x0e}, {"hy", 0x2b}, {"id", 0x21}, {"is", 0x0f},
    {"it", 0x10}, {"ja", 0x11}, {"ka", 0x37}, {"kk", 0x3f}, {"ko", 0x12}, {"lt", 0x27}, {"lv", 0x26},
    {"mk", 0x2f}, {"ms", 0x3e}, {"nb", 0x14}, {"nl", 0x13}, {"nn", 0x14}, {"no", 0x14}, {"pl", 0x15},
    {"pt", 0x16}, {"ro", 0x18}, {"ru", 0x19}, {"sk", 0x1b}, {"sl", 0x24}, {"sq", 0x1c}, {"sr", 0x1a},
    {"sv", 0x1d}, {"sw", 0x41}, {"ta", 0x49}, {"th", 0x1e}, {"tr", 0x1f}, {"uk", 0x22}, {"ur", 0x20},
    {"uz", 0x43}, {"vi", 0x2a}, {"zh", 0x04},
};

}  // namespace

int PrimaryLanguageIdOf(std::string_view isoLanguage) {
    // The comparison is exact and the codes are lower case, so the caller has to fold the case
    // first.
    for (const IsoLanguage& l : kIsoLanguages)
        if (l.code == isoLanguage) return l.id;
    return 0;
}

UserLocale ParseLocaleName(std::string_view name) {
    UserLocale out;
    // The cut comes before the test for "C", so "C.UTF-8" names no language either. "ru_RU.UTF-8"
    // goes on as "ru_RU" and gives id 25 and country RU.
    name = name.substr(0, name.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX") return out;
    const std::size_t underscore = name.find('_');
    std::string language;
    for (char c : name.substr(0, underscore)) language.push_back(platform::AsciiLower(c));
    out.primaryLanguageId = PrimaryLanguageIdOf(language);
    if (underscore != std::string_view::npos) {
        // Territories are ISO 3166 codes, upper case as the system reports a country.
        std::string country;
        for (char c : name.substr(underscore + 1)) country.push_back(platform::AsciiUpper(c));
        out.country = platform::Utf8ToWide(country);
    }
    return out;
}

UserLocale UserLocaleFromEnvironment() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(var);
        // The first variable that is not empty decides even when it names no language: with
        // LC_ALL=C, LANG is not read.
        if (value && *value) return ParseLocaleName(value);
    }
    return {};
}

std::optional<std::size_t> FindInstallerLanguage(std::wstring_view installerName) {
    for (std::size_t row = 0; row < kLanguageRows; ++row)
        if (InstallerLanguageNames[row] == installerName) return row;
    return std::nullopt;
}

std::optional<std::size_t> FindLanguageRow(int systemLanguageId, int userLanguageId,
                                           std::wstring_view country) {
    // Both tests are made on a row before moving to the next, so a country in an early row wins
    // over an id in a later one: pl_DE stops at row 2, Deutsch, before it reaches row 15, Polski.
    for (std::size_t row = 0; row < kLanguageRows; ++row) {
        const int id = PrimaryLanguageIds[row];
        // Without the test for 0, an unknown language would match row 19, the first with no id.
        // The empty country is guarded likewise, as it would match row 23.
        if (id != 0 && (id == systemLanguageId || id == userLanguageId)) return row;
        if (!CountryCodes[row].empty() && CountryCodes[row] == country) return row;
    }
    return std::nullopt;
}

}  // namespace settings
