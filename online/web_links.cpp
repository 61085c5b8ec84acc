/*
 * Builds the addresses behind the main window's web commands and the contents of the maker
 * submenu. A link is looked up in kLinks for its path key and tracking action, the address is put
 * together from the site and the text table, and the tracking query goes on last. services.table
 * must be set, since the lookup dereferences it.
 */
#include "online/web_links.h"

#include "locale/placeholders.h"
#include "online/tracking_query.h"
#include "platform/utf.h"

namespace online {
namespace {

constexpr wchar_t kMakerName[] = L"Kestovan";

struct LinkRow {
    WebLink link;
    const wchar_t* pathKey;  // nullptr: the site itself
    const wchar_t* action;
};
// Needs a row for each WebLink value: without one the search in WebLinkAddress leaves a null
// pointer that is then dereferenced.
constexpr LinkRow kLinks[] = {
    {WebLink::Deals, L"KESTOVAN_DEALS_URL", L"kestovan_deals"},
    {WebLink::TodayOffer, L"KESTOVAN_TODAY_OFFER_URL", L"kestovan_today_offer"},
    {WebLink::Newsletter, L"KESTOVAN_NEWSLETTER_URL", L"kestovan_subscribe_newsletter"},
    {WebLink::Products, nullptr, L"kestovan_products"},
    {WebLink::Support, L"SUPPORT_URL", L"kestovan_support"},
};

}  // namespace

std::string WebLinkAddress(WebLink link, const OnlineServices& services) {
    const LinkRow* row = nullptr;
    for (const LinkRow& r : kLinks)
        if (r.link == link) row = &r;
    const locale::LocaleManagerBase& table = *services.table;
    const std::wstring site = platform::Utf8ToWide(services.site);
    // The localisation takes the language's display name.
    const std::wstring language = table.GetText(L"APP_LANGUAGE");
    // Products has no pathKey and must not reach a branch that reads one. Support localises the
    // site and path together; the rest append the path as it stands.
    std::wstring address;
    if (link == WebLink::Products)
        address = locale::LocaleManagerBase::LocalizeSiteUrl(site, language);
    else if (link == WebLink::Support)
        address =
            locale::LocaleManagerBase::GetLocalizedSiteUrl(site + table.GetText(row->pathKey), language);
    else
        address = site + table.GetText(row->pathKey);
    return platform::WideToUtf8(address) + "?" + BuildTrackingQuery(row->action, services);
}

void OpenWebLink(WebLink link, const OnlineServices& services, IBrowser& browser) {
    OpenWebAddress(browser, WebLinkAddress(link, services));
}

MakerMenuModel BuildHelpMenu(const locale::LocaleManagerBase& table) {
    MakerMenuModel menu;
    menu.title = kMakerName;
    menu.items.push_back({kCmdSupport, locale::FormatText(table.GetText(L"KVSUPPORT"), {kMakerName})});
    menu.items.push_back({kCmdCheckUpdates, table.GetText(L"CHECK_NEW_VER")});
    menu.items.push_back({0, L""});
    return menu;
}

}  // namespace online
