// The product recommendation: one short text answer from the maker's server
// ("id|body|button|picture address|target address"), its picture downloaded
// into the private cache, and the user's "No, thanks" kept in blockedPromos.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "online/services.h"

namespace online {

struct PromoOffer {
    bool loaded = false;  // the picture is on disk
    std::int32_t id = 0;
    std::wstring body;    // HTML
    std::wstring button;  // caption and main button
    std::string pictureUrl;
    std::string localPicture;  // path in the cache folder
    std::string targetUrl;     // "" unless an http or https address
};

inline constexpr std::size_t kMaxPromoAnswer = 9999;  // characters

// Reads an answer: 1 to 9,999 characters with at least one "|"; a run of "|"
// is one separator and empty fields give no token. The id must be a decimal
// number above 0, and a picture address must be a web address (kept on
// https); a target that is not one is dropped. Body and button keep the
// defaults given when their tokens are missing. Nothing when malformed.
std::optional<PromoOffer> ParsePromoAnswer(std::wstring_view answer, std::wstring_view defaultBody,
                                           std::wstring_view defaultButton, const std::string& cacheFolder);

// "<cache>/kvpromo<id><extension>".
std::string LocalPicturePath(const std::string& cacheFolder, std::int32_t id, std::string_view pictureUrl);

class CPromo {
public:
    explicit CPromo(const OnlineServices& services);
    virtual ~CPromo() = default;

    // Empty addresses, id 0, not loaded, the default texts.
    void Reset();
    // Downloads and reads the answer into the offer.
    bool Fetch(const std::atomic<bool>* abort = nullptr);
    // Fetches and makes sure the picture is in the cache.
    bool Prepare(const std::atomic<bool>* abort = nullptr);
    // Fetched and not dismissed.
    bool IsAvailable(const std::atomic<bool>* abort = nullptr);
    bool IsBlocked(const std::atomic<bool>* abort = nullptr);
    // Records the id in blockedPromos (once) and deletes the picture.
    void Dismiss();

    const PromoOffer& offer() const { return offer_; }
    const OnlineServices& services() const { return services_; }
    // The request address with its tracking query.
    std::string RequestUrl() const;

private:
    bool InBlockedList() const;

    OnlineServices services_;
    PromoOffer offer_;
    bool fetched_ = false;
};

}  // namespace online
