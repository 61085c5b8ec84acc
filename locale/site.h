// The maker's web site and support address, as the built-in texts and the
// localised site addresses use them.
#pragma once

#define OSTRILLA_SITE_HOST L"www.kestovan.com"
#define OSTRILLA_SUPPORT_EMAIL L"support@kestovan.com"

namespace locale {

// Addresses that contain this word are on the maker's site.
inline constexpr wchar_t kSiteDomainWord[] = L"kestovan";
inline constexpr wchar_t kSiteHost[] = OSTRILLA_SITE_HOST;
inline constexpr wchar_t kSupportEmail[] = OSTRILLA_SUPPORT_EMAIL;

}  // namespace locale
