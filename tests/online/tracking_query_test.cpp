/*
 * Checks the query string that is appended to web addresses: its exact bytes for fixed values, the
 * encoding of each value, and where the values come from. The plain tests fill a TrackingValues by
 * hand and pass it to BuildTrackingQuery, so they need neither settings nor services. The fixture
 * test goes through ReadTrackingValues and the overload that takes the services. Two tests compare
 * the whole string, so a change in the order, name or default of a parameter fails them.
 */
#include <gtest/gtest.h>

#include "net/url.h"
#include "online/tracking_query.h"
#include "tests/online/online_test_support.h"

namespace online {
namespace {

// Sets four fields and leaves the rest at their defaults. The expected string of the first test
// shows what those defaults turn into, such as utm_source=unknown and days-0.
TrackingValues Fresh() {
    TrackingValues v;
    v.installerLanguage = L"English";
    v.productId = 89;
    v.themeName = L"KestovanNew";
    v.appName = L"Ledvane";
    return v;
}

TEST(TrackingQuery, FreshInstallationByteForByte) {
    EXPECT_EQ(
        BuildTrackingQuery(L"kestovan_support", Fresh()),
        "lang=English&pid=89&a_aid=kestovan&noAI=no&theme=KestovanNew&utm_nooverride=1&utm_source=unknown"
        "&utm_medium=program&utm_campaign=none&utm_content=action-kestovan_support,v-1.0,lang-English,days-0"
        "&utm_term=Ledvane");
}

TEST(TrackingQuery, PartnerCampaignAndSwitches) {
    TrackingValues v = Fresh();
    v.partnerCode = L"abc";
    v.partnerCampaign = L"Spring";
    v.disableAI = true;
    v.days = 42;
    v.productId = GetProductId(L"kvpdf");
    // A partner code shows up three times: as a_aid, as utm_source and at the end of the campaign.
    // The campaign joins its parts with " - ", and each space becomes %20.
    EXPECT_EQ(BuildTrackingQuery(L"load_promo", v),
              "lang=English&pid=12&a_aid=abc&noAI=yes&theme=KestovanNew&utm_nooverride=1&utm_source=abc"
              "&utm_medium=program&utm_campaign=Build%20Ledvane%20-%20Spring%20-%20abc"
              "&utm_content=action-load_promo,v-1.0,lang-English,days-42&utm_term=Ledvane");
    // Names that are not in the list fall back to 89, the same number Fresh() uses.
    EXPECT_EQ(GetProductId(L""), 89);
    EXPECT_EQ(GetProductId(L"KVPDF"), 89);  // exact, case-sensitive
    EXPECT_EQ(GetProductId(L"kvpd"), 89);
}

// Values from the settings or a language file cannot add, end or change a
// parameter: each is encoded on its own.
TEST(TrackingQuery, HostileValuesStayInsideTheirParameter) {
    TrackingValues v = Fresh();
    v.partnerCode = L"x&pid=1#frag";
    // The percent sign has to be encoded too: %20 becomes %2520, so the receiver gets the same
    // text back and not a space.
    v.partnerCampaign = L"a+b%20=c";
    v.appName = L"Led vane&utm_term=evil";
    v.themeName = L"\u00c9t\u00e9";
    v.installerLanguage = L"Fran\u00e7ais";
    const std::string q = BuildTrackingQuery(L"act=ion&x", v);
    EXPECT_NE(q.find("&a_aid=x%26pid%3D1%23frag&"), std::string::npos) << q;
    EXPECT_NE(q.find("&theme=%C3%89t%C3%A9&"), std::string::npos);
    EXPECT_NE(
        q.find(
            "utm_campaign=Build%20Led%20vane%26utm_term%3Devil%20-%20a%2Bb%2520%3Dc%20-%20x%26pid%3D1%23frag&"),
        std::string::npos);
    EXPECT_NE(q.find("utm_content=action-act%3Dion%26x,v-1.0,lang-Fran%C3%A7ais,days-0&"), std::string::npos);
    EXPECT_EQ(q.find('#'), std::string::npos);
    EXPECT_EQ(q.find(' '), std::string::npos);
    // Splits the query at each ampersand and keeps what stands before the first equals sign. A
    // value that broke out would add a key, here a second pid or utm_term.
    std::vector<std::string> keys;
    std::size_t at = 0;
    while (true) {
        const std::size_t amp = q.find('&', at);
        // For the last parameter amp is npos; the count is then larger than the rest of the
        // string, and substr stops at its end.
        const std::string param = q.substr(at, amp - at);
        keys.push_back(param.substr(0, param.find('=')));
        if (amp == std::string::npos) break;
        at = amp + 1;
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"lang", "pid", "a_aid", "noAI", "theme", "utm_nooverride",
                                              "utm_source", "utm_medium", "utm_campaign", "utm_content",
                                              "utm_term"}));
}

class TrackingFromSettings : public test::OnlineTest {};

TEST_F(TrackingFromSettings, ReadsTheSettingsAndCountsDays) {
    {
        // The inner block gives the lock back before ReadTrackingValues is called.
        auto lock = options_->settings.Lock();
        options_->settings.partnerCode = L"abc";
        options_->settings.programShort = L"kvraw";
        options_->settings.disableAI = 1;
        // Three days and five seconds ago: whole days count, so the result is 3.
        options_->settings.firstCreated = now_ - 3 * 86400 - 5;
    }
    const TrackingValues v = ReadTrackingValues(services_);
    EXPECT_EQ(v.partnerCode, L"abc");
    EXPECT_EQ(v.productId, 93);
    EXPECT_TRUE(v.disableAI);
    EXPECT_EQ(v.days, 3);
    EXPECT_EQ(v.appName, L"Ledvane");
    EXPECT_EQ(v.installerLanguage, options_->settings.GetInstallerLanguage());
    EXPECT_NE(BuildTrackingQuery(L"x", services_).find(",days-3&"), std::string::npos);
}

}  // namespace
}  // namespace online
