/*
 * Fills in the default dependencies of the online services and tells them the time. The options
 * and text table are pointed to, not owned.
 */
#include "online/services.h"

#include <ctime>

#include "locale/locale_manager.h"
#include "locale/site.h"
#include "platform/utf.h"

namespace online {

// The recommendation service's host: the maker's second web host.
constexpr char kPromoHost[] = "service.kestovan.com";

OnlineServices OnlineServices::Default() {
    OnlineServices s;
    s.options = &app::AppOptions::Instance();
    s.table = &locale::LocaleManager::GetInstance();
    s.site = "https://" + platform::WideToUtf8(locale::kSiteHost);
    s.promoSite = std::string("https://") + kPromoHost;
    return s;
}

std::int64_t OnlineServices::Now() const {
    // Calling an empty std::function would throw, so the system clock steps in when none is set.
    return now ? now() : static_cast<std::int64_t>(std::time(nullptr));
}

}  // namespace online
