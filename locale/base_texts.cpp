// The base table of the built-in English texts: the program's identity, the
// update check, the web links and the recommendation.
#include "locale/builtin_texts.h"

namespace locale {
namespace {

// A new key must go in at its code-unit position: a shorter key precedes its extensions (UPDATE
// before UPDATE_INFO), and the underscore sorts after capital letters. GetText compares a
// translation's placeholders with those of the text here, so changing a %s also decides which
// translations are still shown.
constexpr TextEntry kBaseTexts[] = {
    {L"APP_LANGUAGE", L"DEFAULT_LOCALE"},
    {L"APP_NAME", L"Ledvane"},
    {L"APP_VER", L"1.0"},
    {L"CHECK_NEW_VER", L"Check new version"},
    {L"CLICKTODOWNLOAD",
     L"<br>Click the download and install now button to learn the features and functions"},
    {L"DONT_UPDATE", L"Do not check for updates."},
    {L"DOWNLODANDINSTALL", L"Download and install"},
    {L"ERROR", L"Error"},
    {L"FREE_NEWS", L"Free %s newsletter"},
    {L"KESTOVAN_DEALS_URL", L"/actions/promo.html"},
    {L"KESTOVAN_NEWSLETTER_URL", L"/subscribe.html"},
    {L"KESTOVAN_TODAY_OFFER_URL", L"/actions/todayoffer.html"},
    {L"KVSUPPORT", L"%s Support"},
    {L"NOTHANKS", L"No, thanks"},
    {L"NOUPDATES", L"No Updates Found"},
    {L"REMINDLETTER", L"Remind me letter"},
    {L"SOFTWARE_DEALS", L"Software Deals"},
    {L"STATIC_LANGUAGE", L"Language"},
    {L"SUPPORT_URL", L"/support.html"},
    {L"TERM_CLOSE", L"Close"},
    {L"TODAYS_OFFER", L"Today's Special Offer"},
    {L"UPDATE", L"Update"},
    {L"UPDATE_INFO", L"A new version (%s) of the program is now available. Would you like to update?"},
    {L"VENDOR_PRODUCTS", L"%s products"},
    {L"WERECOMMENT", L"We recommend!"},
};
// A misplaced or repeated key stops the build here, before a binary search could miss it.
static_assert(IsSortedUnique(kBaseTexts));

}  // namespace

// The span views a constant array, so entries found through it stay valid for the whole run.
std::span<const TextEntry> BaseTexts() { return kBaseTexts; }

}  // namespace locale
