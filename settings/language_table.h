// The language table of first-start detection: installer name, display name,
// Windows primary language id and country code of each language, and the
// user's language and country as the environment's locale gives them.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace settings {

inline constexpr std::size_t kLanguageRows = 25;

extern const std::array<std::wstring_view, kLanguageRows> InstallerLanguageNames;
extern const std::array<std::wstring_view, kLanguageRows> LanguageDisplayNames;
extern const std::array<int, kLanguageRows> PrimaryLanguageIds;          // 0: none (rows 19 to 24)
extern const std::array<std::wstring_view, kLanguageRows> CountryCodes;  // "": none (rows 23, 24)

// The user's language as a Windows primary language id (0 when unknown) and
// country as two letters ("" when the locale names none).
struct UserLocale {
    int primaryLanguageId = 0;
    std::wstring country;
};

// Reads "ll_CC.codeset@modifier" (e.g. "ru_RU.UTF-8"). "C" and "POSIX" name no language.
UserLocale ParseLocaleName(std::string_view name);
// The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty.
UserLocale UserLocaleFromEnvironment();

// Windows primary language id of an ISO 639 language code; 0 when unknown.
int PrimaryLanguageIdOf(std::string_view isoLanguage);

// The first row whose installer name equals the text exactly.
std::optional<std::size_t> FindInstallerLanguage(std::wstring_view installerName);
// The first row whose language id is one of the two ids, or failing that whose
// country code equals the country; tested row by row.
std::optional<std::size_t> FindLanguageRow(int systemLanguageId, int userLanguageId,
                                           std::wstring_view country);

}  // namespace settings
