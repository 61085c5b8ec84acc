// The tracking query that every address of the maker's site carries: which
// program, version, language, theme and installation partner the visit comes
// from, and what the user clicked. Each value is percent-encoded as UTF-8
// (all but the unreserved characters and ","), so that no value can add or
// change a parameter.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "online/services.h"

namespace online {

// What the query is made of, read once from the settings and the text table.
struct TrackingValues {
    std::wstring installerLanguage;  // lang
    int productId = 89;              // pid
    std::wstring partnerCode;
    std::wstring partnerCampaign;
    std::wstring themeName;
    bool disableAI = false;
    std::wstring appName;   // the text of APP_NAME
    std::int64_t days = 0;  // since the settings were first made
};

TrackingValues ReadTrackingValues(const OnlineServices& services);

// partnerCode, or "kestovan".
std::wstring GetAffiliateId(const TrackingValues& v);
// partnerCode, or "unknown".
std::wstring GetUtmSource(const TrackingValues& v);
// "Build <APP_NAME> - <campaign> - <source>", or "none" without a campaign.
std::wstring BuildUtmCampaign(const TrackingValues& v);
// The number of the first product code equal to programShort, else 89.
int GetProductId(std::wstring_view programShort);

// The query without its leading "?".
std::string BuildTrackingQuery(std::wstring_view action, const TrackingValues& v);
std::string BuildTrackingQuery(std::wstring_view action, const OnlineServices& services);

}  // namespace online
