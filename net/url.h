// Addresses as the HTTP layer takes them: split, checked, and kept on https.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace net {

struct UrlParts {
    std::string scheme;  // lower case
    std::string host;    // without brackets for IPv6
    std::string port;    // "" when the address gives none
    std::string path;    // path and query, at least "/"
};

// The parts of an absolute http or https address; nothing for anything else,
// for a host longer than 256 characters or a path longer than 4,096.
std::optional<UrlParts> SplitUrl(std::string_view url);

// "localhost", 127.0.0.0/8 and ::1.
bool IsLoopbackHost(std::string_view host);

// The address as it may be requested: https stays, http becomes https unless
// its host is loopback (the test server), anything else is refused.
std::optional<std::string> SecureUrl(std::string_view url);

// Percent-encodes every byte of the UTF-8 text except the unreserved
// characters (A-Z a-z 0-9 - . _ ~) and the ones in keep.
std::string PercentEncode(std::string_view utf8, std::string_view keep = {});

}  // namespace net
