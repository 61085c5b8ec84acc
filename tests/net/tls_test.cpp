#include <gtest/gtest.h>

#include "net/http.h"
#include "platform/path.h"
#include "tests/support/tls_test_server.h"

namespace net {
namespace {

// The server's certificate is signed by a CA made for this test: without that
// CA the handshake is refused, with it (through the test hook) it succeeds.
TEST(Tls, CertificatesAreVerified) {
    platform::TempFolder folder("net-tls");
    ASSERT_TRUE(folder.ok());
    const test::TestCertificates certs = test::MakeTestCertificates(folder.path());
    ASSERT_EQ(certs.error, "");
    test::TlsTestServer server(certs);
    ASSERT_NE(server.port(), 0);

    Request r;
    r.url = server.Url("/");
    r.limits.connect = std::chrono::milliseconds(5000);
    r.limits.stall = std::chrono::milliseconds(5000);
    r.limits.total = std::chrono::milliseconds(10000);

    SetTestCaFile("");
    const Response refused = Perform(r);
    EXPECT_EQ(refused.outcome, Outcome::Network);
    EXPECT_EQ(refused.error, "Network error (60)");  // the peer's certificate did not verify

    SetTestCaFile(certs.caFile);
    const Response accepted = Perform(r);
    SetTestCaFile("");
    EXPECT_TRUE(accepted.ok()) << accepted.error;
    EXPECT_EQ(accepted.status, 200);
}

}  // namespace
}  // namespace net
