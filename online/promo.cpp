/*
 * Obtains one offer from the server, caches its picture and tracks whether the user dismissed it.
 * Prepare is the full path: Fetch downloads the text, ParsePromoAnswer turns it into a PromoOffer,
 * and the picture is reused from the cache folder or downloaded into it. IsAvailable and IsBlocked
 * need only the text, so they fetch when nothing has been fetched yet and then look the id up in
 * the shared settings under their lock. Dismiss acts only on a loaded offer, so Prepare has to
 * succeed first.
 */
#include "online/promo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <vector>

#include "net/http.h"
#include "net/url.h"
#include "online/picture_cache.h"
#include "online/tracking_query.h"
#include "online/update_check.h"
#include "platform/file.h"
#include "platform/utf.h"

namespace online {
namespace {

// Fields have no fixed place: an empty one vanishes and the later ones move up, so "7||Buy" yields
// "7" and "Buy", and "Buy" is read as the body. The views point into the caller's text and must
// not outlive it.
std::vector<std::wstring_view> Tokens(std::wstring_view text) {
    std::vector<std::wstring_view> tokens;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t bar = text.find(L'|', at);
        const std::size_t end = bar == std::wstring_view::npos ? text.size() : bar;
        if (end > at) tokens.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return tokens;
}

// A decimal number above 0 that fits 32 bits, and nothing else.
std::optional<std::int32_t> ParseId(std::wstring_view token) {
    std::string ascii;
    for (wchar_t c : token) {
        // Checked before the conversion because from_chars would take a leading minus; it also
        // makes the narrowing cast lossless.
        if (c < L'0' || c > L'9') return std::nullopt;
        ascii.push_back(static_cast<char>(c));
    }
    std::int32_t id = 0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), id);
    // An id such as "2147483648" fails here as out of range, and "0" by the last test; "007" is
    // accepted as 7.
    if (error != std::errc() || end != ascii.data() + ascii.size() || id <= 0) return std::nullopt;
    return id;
}

std::wstring DefaultBody(const OnlineServices& s) {
    return s.table ? s.table->GetText(L"WERECOMMENT") + s.table->GetText(L"CLICKTODOWNLOAD") : std::wstring();
}
std::wstring DefaultButton(const OnlineServices& s) {
    return s.table ? s.table->GetText(L"DOWNLODANDINSTALL") : std::wstring();
}

std::string CacheFolder(const OnlineServices& s) {
    return s.cacheFolder.empty() ? PrivateCacheFolder() : s.cacheFolder;
}

// lstat looks at the entry itself, so a link to a picture does not count as a cached file.
bool IsRegular(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string LocalPicturePath(const std::string& cacheFolder, std::int32_t id, std::string_view pictureUrl) {
    return cacheFolder + "/kvpromo" + std::to_string(id) + PictureExtension(pictureUrl);
}

std::optional<PromoOffer> ParsePromoAnswer(std::wstring_view answer, std::wstring_view defaultBody,
                                           std::wstring_view defaultButton, const std::string& cacheFolder) {
    if (answer.empty() || answer.size() > kMaxPromoAnswer || answer.find(L'|') == std::wstring_view::npos)
        return std::nullopt;
    const std::vector<std::wstring_view> tokens = Tokens(answer);
    // An answer of bars alone, such as "||", passes the test above but yields no token.
    if (tokens.empty()) return std::nullopt;
    // 0 ends the blocked list, so an offer with id 0 could never be dismissed.
    const auto id = ParseId(tokens[0]);
    if (!id) return std::nullopt;
    PromoOffer offer;
    offer.id = *id;
    offer.body = tokens.size() > 1 ? std::wstring(tokens[1]) : std::wstring(defaultBody);
    offer.button = tokens.size() > 2 ? std::wstring(tokens[2]) : std::wstring(defaultButton);
    if (tokens.size() > 3) {
        auto picture = net::SecureUrl(platform::WideToUtf8(tokens[3]));
        if (!picture) return std::nullopt;  // file:, javascript: and the like
        offer.pictureUrl = *picture;
    }
    if (tokens.size() > 4) {
        const std::string target = platform::WideToUtf8(tokens[4]);
        if (net::SplitUrl(target)) offer.targetUrl = target;
    }
    // Built from the id and the address alone, so the same offer maps to the same file in a later
    // run: id 12 with a path ending in "a.png" gives "kvpromo12.png".
    offer.localPicture = LocalPicturePath(cacheFolder, offer.id, offer.pictureUrl);
    return offer;
}

// The services are copied, but the options and table inside are plain pointers and must outlive
// this object.
CPromo::CPromo(const OnlineServices& services) : services_(services) { Reset(); }

void CPromo::Reset() {
    offer_ = PromoOffer();
    fetched_ = false;
    offer_.body = DefaultBody(services_);
    offer_.button = DefaultButton(services_);
}

std::string CPromo::RequestUrl() const {
    return services_.promoSite + "/actions/promos.php?" + BuildTrackingQuery(L"load_promo", services_);
}

bool CPromo::Fetch(const std::atomic<bool>* abort) {
    const std::wstring answer = DownloadUrlText(RequestUrl(), services_.textLimits, abort);
    const std::string cache = CacheFolder(services_);
    if (cache.empty()) return false;
    // An empty answer needs no test of its own, since the parser turns it down.
    auto offer = ParsePromoAnswer(answer, DefaultBody(services_), DefaultButton(services_), cache);
    if (!offer) return false;
    // Replaced only after a full parse, so a failed fetch leaves the former offer as it was.
    offer_ = std::move(*offer);
    fetched_ = true;
    return true;
}

bool CPromo::Prepare(const std::atomic<bool>* abort) {
    // An offer loaded earlier is dropped first; otherwise a failed fetch would leave it looking
    // ready.
    if (offer_.loaded) Reset();
    if (!Fetch(abort)) return false;
    // Fetch checks only the default folder; one set in the services is created and checked here.
    if (!EnsurePrivateFolder(CacheFolder(services_))) return false;
    // A cached file spares the download. It is matched by name alone, not by content.
    if (IsRegular(offer_.localPicture)) {
        offer_.loaded = true;
        return true;
    }
    if (offer_.pictureUrl.empty()) return false;
    net::Request request;
    request.url = offer_.pictureUrl;
    request.limits = services_.pictureLimits;
    request.abort = abort;
    const net::Response response = net::Perform(request);
    // An empty file must not be stored, because the next Prepare would take it for a cached
    // picture.
    if (!response.ok() || response.body.empty()) return false;
    // "<name>.tmp" made exclusively without following links, then renamed;
    // a link planted under the final name is refused, not written through.
    offer_.loaded =
        platform::WriteFileAtomic(offer_.localPicture, response.body) == platform::WriteResult::Ok;
    return offer_.loaded;
}

bool CPromo::IsAvailable(const std::atomic<bool>* abort) {
    // fetched_ spares a second request, but a failed fetch leaves it false, so the next call tries
    // again.
    if (!offer_.loaded && !fetched_ && !Fetch(abort)) return false;
    return !InBlockedList();
}

bool CPromo::IsBlocked(const std::atomic<bool>* abort) {
    // The result can be ignored: after a failure the id is still 0, which InBlockedList reports as
    // not blocked.
    if (!offer_.loaded && !fetched_) Fetch(abort);
    return InBlockedList();
}

bool CPromo::InBlockedList() const {
    if (!services_.options || offer_.id <= 0) return false;
    settings::AppSettings& s = services_.options->settings;
    auto lock = s.Lock();
    for (std::int32_t blocked : s.blockedPromos) {
        // The first 0 marks the end of the used slots; in 5, 9, 0, 0 only 5 and 9 are compared.
        if (blocked == 0) break;
        if (blocked == offer_.id) return true;
    }
    return false;
}

void CPromo::Dismiss() {
    if (!offer_.loaded || !services_.options) return;
    settings::AppSettings& s = services_.options->settings;
    bool save = false;
    {
        // The inner block releases the lock before Save is called.
        auto lock = s.Lock();
        for (std::int32_t& slot : s.blockedPromos) {
            if (slot == offer_.id) return;  // dismissed before: nothing saved, nothing deleted
            if (slot == 0) {
                // Taking the first free slot keeps the used ones together at the front, as
                // InBlockedList expects.
                slot = offer_.id;
                save = true;
                break;
            }
        }
    }
    if (save) services_.options->Save();
    unlink(offer_.localPicture.c_str());
}

}  // namespace online
