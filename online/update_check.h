// The update check: the short version text from the maker's server, how it
// compares with the running version, when the daily check is due, and the
// texts and choices of the update dialog.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/http.h"
#include "online/services.h"

namespace online {

inline constexpr std::int64_t kCheckInterval = 86400;  // seconds
inline constexpr std::size_t kVersionTextLength = 9;   // characters kept

// Up to three tries, each within the limits and ended by abort. Only a 2xx
// answer counts. The answer is read as UTF-8, its lines joined by "\n" and
// the whole trimmed. Empty on failure.
std::wstring DownloadUrlText(const std::string& url, const net::Limits& limits,
                             const std::atomic<bool>* abort = nullptr);

// The first 9 characters of the trimmed version text at services.versionUrl
// (else the text of APP_UPDATE_URL); empty on failure.
std::wstring FetchLatestVersion(const OnlineServices& services, const std::atomic<bool>* abort = nullptr);

// The text read as a decimal number without the locale: leading blanks
// skipped, the longest number at the start taken, 0 when there is none or it
// is not finite.
double ParseVersionNumber(std::wstring_view text);
// The running version, "1.0".
std::wstring RunningVersion();
// Greater than the running version as numbers.
bool IsNewerVersion(std::wstring_view version);
// The whole-number part grew (2.0 over 1.0; not 1.5).
bool IsMajorUpdate(std::wstring_view version);

// A check is due a day after the last one, and at once when the last check
// lies in the future (a clock set back, or a damaged value).
bool IsCheckDue(std::int64_t now, std::int64_t lastUpdate);

// The Check Updates command's engine side: fetches the version, records the
// time of a successful check, and says whether the dialog shows (the text
// differs from APP_VER's) or NOUPDATES.
struct OnDemandResult {
    bool updateFound = false;
    std::wstring version;
};
OnDemandResult CheckForUpdatesNow(const OnlineServices& services, const std::atomic<bool>* abort = nullptr);

struct UpdateDialogTexts {
    std::wstring caption;    // UPDATE
    std::wstring heading;    // UPDATE, " - v", the version
    std::wstring info;       // UPDATE_INFO with the version
    std::wstring dontCheck;  // DONT_UPDATE
    std::wstring update;     // UPDATE
    std::wstring cancel;     // IDCANCEL
};
UpdateDialogTexts MakeUpdateDialogTexts(const locale::LocaleManagerBase& table, std::wstring_view version);
std::wstring NoUpdatesText(const locale::LocaleManagerBase& table);

// The program's page that Update opens (APP_UPDATING_URL, kept on https);
// "" when the text is no web address.
std::string UpdatingPageUrl(const locale::LocaleManagerBase& table);

// Either button of the dialog: a ticked box switches the daily check off for good.
void ApplyDontCheckChoice(const OnlineServices& services, bool ticked);

}  // namespace online
