/*
 * Splits and checks addresses with libcurl's URL parser and adds stricter rules of its own.
 * SplitUrl is the base: SecureUrl relies on it to accept an address before it decides with
 * IsLoopbackHost whether http may stay. PercentEncode stands apart and works on plain bytes.
 * Refusals are reported as an empty optional, and no state is shared between calls.
 */
#include "net/url.h"

#include <curl/curl.h>

#include <memory>

#include "platform/ascii.h"

namespace net {
namespace {

constexpr std::size_t kMaxHost = 256;
constexpr std::size_t kMaxPath = 4096;

struct UrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct TextDeleter {
    void operator()(char* p) const { curl_free(p); }
};

// An absent part, such as a port that was not written, also gives nullopt, so the caller decides
// whether that is an error.
std::optional<std::string> Part(CURLU* url, CURLUPart which) {
    char* raw = nullptr;
    if (curl_url_get(url, which, &raw, 0) != CURLUE_OK) return std::nullopt;
    std::unique_ptr<char, TextDeleter> owned(raw);
    return std::string(raw);
}

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

}  // namespace

std::optional<UrlParts> SplitUrl(std::string_view url) {
    // curl's parser stops at a NUL and would take control bytes along.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return std::nullopt;
    std::unique_ptr<CURLU, UrlDeleter> handle(curl_url());
    if (!handle) return std::nullopt;
    const std::string text(url);
    if (curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return std::nullopt;
    UrlParts parts;
    auto scheme = Part(handle.get(), CURLUPART_SCHEME);
    auto host = Part(handle.get(), CURLUPART_HOST);
    if (!scheme || !host || host->empty()) return std::nullopt;
    parts.scheme = platform::AsciiLower(*scheme);
    if (parts.scheme != "http" && parts.scheme != "https") return std::nullopt;
    // curl's parser would also take "http:/x" or "http:x".
    if (url.substr(parts.scheme.size(), 3) != "://") return std::nullopt;
    parts.host = *host;
    // "[::1]" becomes "::1", the form that IsLoopbackHost compares with.
    if (parts.host.size() >= 2 && parts.host.front() == '[' && parts.host.back() == ']')
        parts.host = parts.host.substr(1, parts.host.size() - 2);
    if (auto port = Part(handle.get(), CURLUPART_PORT)) parts.port = *port;
    parts.path = Part(handle.get(), CURLUPART_PATH).value_or("/");
    // The query counts towards kMaxPath together with its "?". A fragment is not read and so is
    // left out of the parts.
    if (auto query = Part(handle.get(), CURLUPART_QUERY)) parts.path += "?" + *query;
    if (parts.host.size() > kMaxHost || parts.path.size() > kMaxPath) return std::nullopt;
    return parts;
}

bool IsLoopbackHost(std::string_view host) {
    const std::string lower = platform::AsciiLower(host);
    if (lower == "localhost" || lower == "::1") return true;
    // 127.x.y.z, four decimal parts of at most three digits each.
    if (lower.rfind("127.", 0) != 0) return false;
    int dots = 0, digits = 0;
    for (char c : lower) {
        if (c == '.') {
            if (digits == 0) return false;
            ++dots;
            digits = 0;
        } else if (c >= '0' && c <= '9') {
            if (++digits > 3) return false;
        } else {
            return false;
        }
    }
    return dots == 3 && digits > 0;
}

std::optional<std::string> SecureUrl(std::string_view url) {
    auto parts = SplitUrl(url);
    if (!parts) return std::nullopt;
    if (parts->scheme == "https" || IsLoopbackHost(parts->host)) return std::string(url);
    // Plain http to a real host: the same address over TLS.
    const std::size_t colon = url.find(':');
    return "https" + std::string(url.substr(colon));
}

std::string PercentEncode(std::string_view utf8, std::string_view keep) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(utf8.size());
    for (char ch : utf8) {
        // Unsigned, so that the shift gives an index from 0 to 15: byte 0xE2 becomes "%E2". A "%"
        // not in keep becomes "%25", so text that is already encoded would be encoded twice.
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c) || keep.find(ch) != std::string_view::npos) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        }
    }
    return out;
}

}  // namespace net
