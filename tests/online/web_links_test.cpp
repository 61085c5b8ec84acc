/*
 * Checks which address each web command opens, what the menu offers and which addresses get as far
 * as the browser. A WebLink value is turned into a page address, the query from BuildTrackingQuery
 * follows after a question mark, and the result goes to a browser object that only records it
 * here. The language in use can change the host, which the German test covers.
 */
#include <gtest/gtest.h>

#include "online/tracking_query.h"
#include "online/web_links.h"
#include "tests/online/online_test_support.h"

namespace online {
namespace {

class WebLinks : public test::OnlineTest {};

TEST_F(WebLinks, EachCommandOpensItsPageWithItsQuery) {
    struct Case {
        WebLink link;
        const char* page;
        const wchar_t* action;
    };
    const Case cases[] = {
        {WebLink::Deals, "https://www.kestovan.com/actions/promo.html", L"kestovan_deals"},
        {WebLink::TodayOffer, "https://www.kestovan.com/actions/todayoffer.html", L"kestovan_today_offer"},
        {WebLink::Newsletter, "https://www.kestovan.com/subscribe.html", L"kestovan_subscribe_newsletter"},
        {WebLink::Products, "https://www.kestovan.com", L"kestovan_products"},
        {WebLink::Support, "https://www.kestovan.com/support.html", L"kestovan_support"},
    };
    test::RecordingBrowser browser;
    for (const Case& c : cases) OpenWebLink(c.link, services_, browser);
    const auto opened = browser.Opened();
    // Stops the test on a wrong number, because the loop below uses one index for both lists.
    ASSERT_EQ(opened.size(), std::size(cases));
    // The expected query comes from the same function the command uses, so this pins the page, the
    // action name and the order, not the text of the query.
    for (std::size_t i = 0; i < opened.size(); ++i)
        EXPECT_EQ(opened[i],
                  std::string(cases[i].page) + "?" + BuildTrackingQuery(cases[i].action, services_));
}

TEST_F(WebLinks, GermanGetsTheLocalisedSite) {
    WriteLanguage("de", "APP_LANGUAGE=Deutsch\r\n");
    // rfind with position 0 can match only at the very start, so 0 means that the address begins
    // with this text. The query after it is left open.
    EXPECT_EQ(WebLinkAddress(WebLink::Support, services_).rfind("https://www.kestovan.de/support.html?", 0),
              0u);
    // This page has no path, so the question mark follows the host directly.
    EXPECT_EQ(WebLinkAddress(WebLink::Products, services_).rfind("https://www.kestovan.de?", 0), 0u);
    // The deals page stays on the .com host even in German.
    EXPECT_EQ(
        WebLinkAddress(WebLink::Deals, services_).rfind("https://www.kestovan.com/actions/promo.html?", 0),
        0u);
}

TEST_F(WebLinks, MakerMenuHoldsSupportCheckAndSeparator) {
    const MakerMenuModel menu = BuildHelpMenu(*table_);
    EXPECT_EQ(menu.title, L"Kestovan");
    ASSERT_EQ(menu.items.size(), 3u);
    EXPECT_EQ(menu.items[0].id, kCmdSupport);
    EXPECT_EQ(menu.items[0].text, L"Kestovan Support");
    EXPECT_EQ(menu.items[1].id, kCmdCheckUpdates);
    EXPECT_EQ(menu.items[1].text, L"Check new version");
    // The id 0 marks the separator.
    EXPECT_EQ(menu.items[2].id, 0);
    // These four commands have ids of their own but must not appear in this menu.
    for (const MenuItemModel& item : menu.items)
        for (int hidden : {kCmdDeals, kCmdTodayOffer, kCmdNewsletter, kCmdProducts})
            EXPECT_NE(item.id, hidden);
}

TEST(Browser, OnlyWebAddressesAreOpened) {
    test::RecordingBrowser browser;
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "mailto:a@b.c", "", "http:/x",
                            "https://h/a b", "https://www.kestovan.com/x", "http://www.kestovan.com/y"})
        OpenWebAddress(browser, url);
    EXPECT_EQ(browser.Opened(),
              (std::vector<std::string>{"https://www.kestovan.com/x", "http://www.kestovan.com/y"}));
}

}  // namespace
}  // namespace online
