// What the online services work with: the options record (settings and their
// save), the text table, the maker's addresses, the picture cache and the
// clock. Production uses Default(); tests point it at their own server,
// folders and time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/app_options.h"
#include "locale/locale_manager_base.h"
#include "net/http.h"

namespace online {

struct OnlineServices {
    app::AppOptions* options = nullptr;
    const locale::LocaleManagerBase* table = nullptr;
    std::string site;                   // the maker's site, "https://<host>", for web links
    std::string promoSite;              // the host of the recommendation service, "https://<host>"
    std::string versionUrl;             // "" gives the text of APP_UPDATE_URL
    std::string cacheFolder;            // "" gives the per-user picture cache
    std::function<std::int64_t()> now;  // seconds since 1970, UTC; empty gives the system clock
    // The version text and the recommendation: 10 s to connect, 15 s without
    // a byte, 30 s in all, 64 KiB.
    net::Limits textLimits{std::chrono::milliseconds(10000), std::chrono::milliseconds(15000),
                           std::chrono::milliseconds(30000), 64 * 1024};
    // The recommendation's picture: a minute in all, 8 MiB.
    net::Limits pictureLimits{std::chrono::milliseconds(10000), std::chrono::milliseconds(15000),
                              std::chrono::milliseconds(60000), 8u << 20};

    // The process-wide options record and text table, the maker's hosts.
    static OnlineServices Default();

    std::int64_t Now() const;
};

}  // namespace online
