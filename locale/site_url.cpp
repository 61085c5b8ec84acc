// Localised addresses of the maker's web site.
#include <array>

#include "locale/locale_manager_base.h"
#include "locale/site.h"

namespace locale {

namespace {

struct SiteSuffix {
    std::wstring_view displayName;
    std::wstring_view suffix;
};

constexpr std::array<SiteSuffix, 9> kSiteSuffixes{{
    {L"Español", L".com/es"},
    {L"Deutsch", L".de"},
    {L"Français", L".fr"},
    {L"Русский", L".ru"},
    {L"日本語", L".com/ja"},
    {L"العربية", L".com/ar"},
    {L"简体中文", L".com/zh"},
    {L"Italiano", L".com/it"},
    {L"Português", L".com/pt"},
}};

// Languages that have a localised site.
constexpr std::array<std::wstring_view, 10> kSiteLanguageNames{
    L"English", L"Español", L"Deutsch",  L"Français", L"Русский",
    L"日本語",  L"العربية", L"简体中文", L"Italiano", L"Português",
};

// The pattern must not be empty: an empty one would match without moving i. The scan runs over the
// original text and skips what it matched, so a replacement that holds the pattern, such as
// ".com/es" for ".com", is not replaced again.
std::wstring ReplaceAll(std::wstring_view text, std::wstring_view pattern, std::wstring_view replacement) {
    std::wstring out;
    for (std::size_t i = 0; i < text.size();) {
        if (text.substr(i, pattern.size()) == pattern) {
            out += replacement;
            i += pattern.size();
        } else {
            out.push_back(text[i++]);
        }
    }
    return out;
}

}  // namespace

// The suffix stays empty for an address without the site word and for a name without a row; either
// way the address comes back as it was. An address ending in ".com/a" ends in ".com/es/a" for
// "Español" and in ".de/a" for "Deutsch".
std::wstring LocaleManagerBase::LocalizeSiteUrl(std::wstring_view address, std::wstring_view displayName) {
    std::wstring_view suffix;
    if (address.find(kSiteDomainWord) != std::wstring_view::npos) {
        for (const SiteSuffix& row : kSiteSuffixes)
            if (row.displayName == displayName) suffix = row.suffix;
    }
    if (suffix.empty()) return std::wstring(address);
    // An ".org" address takes the suffix in place of ".org"; any other in place of ".com".
    if (address.find(L".org") != std::wstring_view::npos) return ReplaceAll(address, L".org", suffix);
    return ReplaceAll(address, L".com", suffix);
}

std::wstring LocaleManagerBase::GetLocalizedSiteUrl(std::wstring_view address,
                                                    std::wstring_view displayName) {
    if (displayName == L"English") return std::wstring(address);
    // A language needs its name both in this list and in kSiteSuffixes: with a table row alone,
    // this method returns the address unchanged while LocalizeSiteUrl rewrites it.
    for (std::wstring_view name : kSiteLanguageNames)
        if (name == displayName) return LocalizeSiteUrl(address, displayName);
    return std::wstring(address);
}

}  // namespace locale
