/*
 * Checks the URL rules: how an address is split, which hosts count as this machine, when plain
 * http is turned into https, and how text is percent-encoded. Splitting and securing give an empty
 * result for an address they refuse, so callers must test it before use.
 */
#include <gtest/gtest.h>

#include "net/url.h"

namespace net {
namespace {

TEST(Url, Split) {
    struct Case {
        const char* url;
        const char *scheme, *host, *port, *path;
    };
    // The scheme is lowered, the brackets of an IPv6 host are removed, a missing port stays empty,
    // and a missing path becomes a slash.
    const Case cases[] = {
        {"https://www.example.org/kvcrm/api/uploadlog.php", "https", "www.example.org", "",
         "/kvcrm/api/uploadlog.php"},
        {"HTTP://127.0.0.1:8080/a?b=c&d", "http", "127.0.0.1", "8080", "/a?b=c&d"},
        {"https://[::1]:99", "https", "::1", "99", "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        auto parts = SplitUrl(c.url);
        ASSERT_TRUE(parts);
        EXPECT_EQ(parts->scheme, c.scheme);
        EXPECT_EQ(parts->host, c.host);
        EXPECT_EQ(parts->port, c.port);
        EXPECT_EQ(parts->path, c.path);
    }
    // Strings, not character pointers, carry the zero byte of the last entry: a length of 11 takes
    // the 10 characters up to the slash and the zero.
    for (const std::string& bad : std::vector<std::string>{
             "", "ftp://h/x", "file:///etc/passwd", "javascript:alert(1)", "/relative", "http:/x",
             "https:h/x", "https://h/a b", std::string("https://h/\0x", 11)}) {
        EXPECT_FALSE(SplitUrl(bad)) << bad;
    }
    // With its slash this path is 4096 characters long, the most accepted; one more is refused.
    EXPECT_TRUE(SplitUrl("https://h/" + std::string(4095, 'p')));
    EXPECT_FALSE(SplitUrl("https://h/" + std::string(4096, 'p')));
}

TEST(Url, LoopbackAndSecureForm) {
    for (const char* host : {"localhost", "LocalHost", "127.0.0.1", "127.1.2.3", "::1"})
        EXPECT_TRUE(IsLoopbackHost(host)) << host;
    // A leading 127 is not enough: the host must be a complete four-part address.
    for (const char* host :
         {"127.0.0.1.example.org", "128.0.0.1", "127.0.0", "localhost.", "1270.0.0.1", "", "::2"})
        EXPECT_FALSE(IsLoopbackHost(host)) << host;

    EXPECT_EQ(SecureUrl("http://www.example.org/ver.html"), "https://www.example.org/ver.html");
    // Only the scheme changes; an explicit port is kept.
    EXPECT_EQ(SecureUrl("HTTP://www.example.org:8080/x"), "https://www.example.org:8080/x");
    EXPECT_EQ(SecureUrl("https://www.example.org/x"), "https://www.example.org/x");
    EXPECT_EQ(SecureUrl("http://127.0.0.1:5000/x"), "http://127.0.0.1:5000/x");
    EXPECT_FALSE(SecureUrl("ftp://www.example.org/x"));
    EXPECT_FALSE(SecureUrl("file:///tmp/x"));
}

TEST(Url, PercentEncode) {
    EXPECT_EQ(PercentEncode("Aa0-._~"), "Aa0-._~");
    EXPECT_EQ(PercentEncode("a b&c=d#e+f%g"), "a%20b%26c%3Dd%23e%2Bf%25g");
    // The second argument names further characters to leave unencoded.
    EXPECT_EQ(PercentEncode("x,y", ","), "x,y");
    EXPECT_EQ(PercentEncode("\xc3\xa9"), "%C3%A9");
}

}  // namespace
}  // namespace net
