/*
 * Fetches a short version text, compares it with the running version and supplies the texts of the
 * update dialog. DownloadUrlText does the network work, FetchLatestVersion cuts its answer to
 * length, and CheckForUpdatesNow builds on that. The numeric comparisons go through
 * ParseVersionNumber, while CheckForUpdatesNow compares text with text. An empty string stands for
 * a failed fetch, and the stored settings change only after a version has arrived or the user has
 * ticked the box.
 */
#include "online/update_check.h"

#include <charconv>
#include <cmath>

#include "locale/placeholders.h"
#include "net/http.h"
#include "net/url.h"
#include "platform/utf.h"

namespace online {
namespace {

constexpr int kTries = 3;

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f';
}

std::wstring Trim(std::wstring_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return std::wstring(s);
}

// Each line without its line end, followed by "\n".
std::wstring JoinLines(std::string_view bytes) {
    std::wstring text;
    // A last line without a line end still gets one, so "1.2\r\n3" becomes "1.2\n3\n". An empty
    // body gives empty text.
    while (!bytes.empty()) {
        std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        text += platform::Utf8ToWide(line);
        text += L'\n';
        if (end == std::string_view::npos) break;
        bytes.remove_prefix(end + 1);
    }
    return text;
}

}  // namespace

std::wstring DownloadUrlText(const std::string& url, const net::Limits& limits,
                             const std::atomic<bool>* abort) {
    const auto secure = net::SecureUrl(url);
    if (!secure) return {};
    net::Request request;
    request.url = *secure;
    request.limits = limits;
    request.abort = abort;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        // Looked at before each try, so that an abort arriving between two tries starts no new
        // request.
        if (abort && abort->load()) return {};
        const net::Response response = net::Perform(request);
        if (response.ok()) return Trim(JoinLines(response.body));
        // Another try helps neither an aborted request nor a bad address; other failures use up
        // the remaining tries.
        if (response.outcome == net::Outcome::Aborted || response.outcome == net::Outcome::BadUrl) return {};
    }
    return {};
}

std::wstring FetchLatestVersion(const OnlineServices& services, const std::atomic<bool>* abort) {
    std::string url = services.versionUrl;
    if (url.empty() && services.table) url = platform::WideToUtf8(services.table->GetText(L"APP_UPDATE_URL"));
    std::wstring text = Trim(DownloadUrlText(url, services.textLimits, abort));
    if (text.size() > kVersionTextLength) text.resize(kVersionTextLength);
    return text;
}

// Collects characters up to the first that cannot belong to a number, then from_chars takes the
// longest valid start: "1.2.3" gives 1.2, "2.0beta" gives 2 and "v2" gives 0.
double ParseVersionNumber(std::wstring_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    std::string ascii;
    for (wchar_t c : text) {
        if (!((c >= L'0' && c <= L'9') || c == L'.' || c == L'+' || c == L'-' || c == L'e' || c == L'E'))
            break;
        ascii.push_back(static_cast<char>(c));
    }
    std::string_view digits(ascii);
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);  // from_chars takes no "+"
    double value = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::general);
    (void)end;
    // A number outside the range of double, such as 1e999, counts as 0 and so is not newer than
    // 1.0.
    if (error != std::errc() || !std::isfinite(value)) return 0;
    return value;
}

std::wstring RunningVersion() { return L"1.0"; }

bool IsNewerVersion(std::wstring_view version) {
    return ParseVersionNumber(version) > ParseVersionNumber(RunningVersion());
}

bool IsMajorUpdate(std::wstring_view version) {
    return std::floor(ParseVersionNumber(RunningVersion())) < std::floor(ParseVersionNumber(version));
}

// With lastUpdate = 1000 the check falls due at now = 87400. Past the first test now is at least
// lastUpdate, so the unsigned difference is the true one even for a lastUpdate far below zero.
bool IsCheckDue(std::int64_t now, std::int64_t lastUpdate) {
    if (lastUpdate > now) return true;
    // The difference of two 64-bit times fits 64 unsigned bits.
    return static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(lastUpdate) >=
           static_cast<std::uint64_t>(kCheckInterval);
}

OnDemandResult CheckForUpdatesNow(const OnlineServices& services, const std::atomic<bool>* abort) {
    OnDemandResult result;
    result.version = FetchLatestVersion(services, abort);
    if (result.version.empty()) return result;
    // The time is stored for an unchanged version too, which also puts off the background worker's
    // next daily check.
    if (services.options) {
        services.options->settings.SetLastUpdate(services.Now());
        services.options->Save();
    }
    // With an APP_VER of "1.0", the answers "1.00" and "0.9" both count as an update. Without a
    // table no update is reported.
    result.updateFound = services.table && result.version != services.table->GetText(L"APP_VER");
    return result;
}

UpdateDialogTexts MakeUpdateDialogTexts(const locale::LocaleManagerBase& table, std::wstring_view version) {
    UpdateDialogTexts t;
    t.caption = table.GetText(L"UPDATE");
    t.heading = t.caption + L" - v" + std::wstring(version);
    // The table keeps only translations with the English text's one "%s".
    t.info = locale::FormatText(table.GetText(L"UPDATE_INFO"), {version});
    t.dontCheck = table.GetText(L"DONT_UPDATE");
    t.update = t.caption;
    t.cancel = table.GetText(L"IDCANCEL");
    return t;
}

std::wstring NoUpdatesText(const locale::LocaleManagerBase& table) { return table.GetText(L"NOUPDATES"); }

std::string UpdatingPageUrl(const locale::LocaleManagerBase& table) {
    return net::SecureUrl(platform::WideToUtf8(table.GetText(L"APP_UPDATING_URL"))).value_or(std::string());
}

void ApplyDontCheckChoice(const OnlineServices& services, bool ticked) {
    // An unticked box leaves the stored choice alone; it does not switch a disabled check back on.
    if (!ticked || !services.options) return;
    {
        auto lock = services.options->settings.Lock();
        services.options->settings.disableUpdates = true;
    }
    services.options->Save();
}

}  // namespace online
