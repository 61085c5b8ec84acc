/*
 * Builds the query string that tells the site where a visit comes from. ReadTrackingValues takes a
 * snapshot of the settings and the text table, and BuildTrackingQuery formats it, so the
 * formatting needs no lock and works on values made by hand. The overload that takes the services
 * joins both steps.
 */
#include "online/tracking_query.h"

#include "net/url.h"
#include "platform/utf.h"

namespace online {
namespace {

// The maker's product codes and numbers, compared exactly in this order.
struct ProductRow {
    const wchar_t* code;
    int id;
};
constexpr ProductRow kProducts[] = {
    {L"ledv", 89},  {L"ostr", 89},  {L"kvpdf", 12}, {L"kvimg", 31}, {L"kvmail", 40},
    {L"kvcsv", 57}, {L"kvqbo", 57}, {L"kvofx", 58}, {L"kvpst", 64}, {L"kvraw", 93},
};

constexpr char kProgramVersion[] = "1.0";

// For example, "a&b" becomes "a%26b" and cannot start a new parameter.
std::string Value(std::wstring_view text) { return net::PercentEncode(platform::WideToUtf8(text), ","); }

}  // namespace

TrackingValues ReadTrackingValues(const OnlineServices& services) {
    TrackingValues v;
    if (services.options) {
        settings::AppSettings& s = services.options->settings;
        // Held for the whole block, so the values belong to one state of the settings.
        auto lock = s.Lock();
        v.installerLanguage = s.GetInstallerLanguage();
        v.productId = GetProductId(s.programShort);
        v.partnerCode = s.partnerCode;
        v.partnerCampaign = s.partnerCompaignInfo;
        v.themeName = s.themeName;
        v.disableAI = s.disableAI != 0;
        v.days = s.DaysSinceFirstCreated(services.Now());
    }
    if (services.table) v.appName = services.table->GetText(L"APP_NAME");
    return v;
}

// The two fallbacks differ: without a partner code the query carries a_aid=kestovan but
// utm_source=unknown.
std::wstring GetAffiliateId(const TrackingValues& v) {
    return v.partnerCode.empty() ? L"kestovan" : v.partnerCode;
}

std::wstring GetUtmSource(const TrackingValues& v) {
    return v.partnerCode.empty() ? L"unknown" : v.partnerCode;
}

std::wstring BuildUtmCampaign(const TrackingValues& v) {
    if (v.partnerCampaign.empty()) return L"none";
    return L"Build " + v.appName + L" - " + v.partnerCampaign + L" - " + GetUtmSource(v);
}

int GetProductId(std::wstring_view programShort) {
    for (const ProductRow& row : kProducts)
        if (programShort == row.code) return row.id;
    // An unknown code gets the same number as TrackingValues starts with when there are no
    // options.
    return 89;
}

std::string BuildTrackingQuery(std::wstring_view action, const TrackingValues& v) {
    const std::string lang = Value(v.installerLanguage);
    // Gives, for example, "action-load_promo,v-1.0,lang-en,days-3". It is joined into the query
    // without another encoding, because its variable texts are encoded already and a second pass
    // would turn each "%" into "%25".
    const std::string content = "action-" + Value(action) + ",v-" + kProgramVersion + ",lang-" + lang +
                                ",days-" + std::to_string(v.days);
    return "lang=" + lang + "&pid=" + std::to_string(v.productId) + "&a_aid=" + Value(GetAffiliateId(v)) +
           "&noAI=" + (v.disableAI ? "yes" : "no") + "&theme=" + Value(v.themeName) +
           "&utm_nooverride=1&utm_source=" + Value(GetUtmSource(v)) +
           "&utm_medium=program&utm_campaign=" + Value(BuildUtmCampaign(v)) + "&utm_content=" + content +
           "&utm_term=" + Value(v.appName);
}

std::string BuildTrackingQuery(std::wstring_view action, const OnlineServices& services) {
    return BuildTrackingQuery(action, ReadTrackingValues(services));
}

}  // namespace online
