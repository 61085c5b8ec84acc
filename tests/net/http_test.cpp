/*
 * Runs Perform against a local server and checks what is sent, how each kind of failure is
 * reported and how long it may take. A test registers a reply for a path, builds a Request with
 * short limits through the fixture, and reads the outcome, status, body and error text of the
 * Response. The limits are set so that the elapsed time also shows which of them ended the
 * request.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "net/http.h"
#include "tests/support/http_test_server.h"

namespace net {
namespace {

using std::chrono::milliseconds;
using test::Reply;

class HttpTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with a server
    // that has no port.
    void SetUp() override { ASSERT_NE(server_.port(), 0); }

    // The stall limit is far below the total one, so a silent server ends the request after about
    // 400 ms and not after 5000. The body cap is 65536 bytes. A test that needs other limits
    // changes them on the returned copy.
    Request Get(const std::string& path) {
        Request r;
        r.url = server_.Url(path);
        r.limits.connect = milliseconds(2000);
        r.limits.stall = milliseconds(400);
        r.limits.total = milliseconds(5000);
        r.limits.maxResponseBytes = 64 * 1024;
        return r;
    }

    test::HttpTestServer server_;
};

TEST_F(HttpTest, PostReachesTheServerAsSent) {
    server_.On("/kvcrm/api/uploadlog.php", Reply::Ok("stored"));
    Request r = Get("/kvcrm/api/uploadlog.php?x=1");
    r.method = "POST";
    r.headers = {"Content-Type: multipart/form-data; boundary=b"};
    // The length is given because the text holds a zero byte, at which the plain constructor would
    // stop: 4 letters, 2 line-break bytes, the zero and 5 letters make 12.
    r.body = std::string("line\r\n\0bytes", 12);
    r.userAgent = "Kestovan ostrilla/1.0";
    const Response response = Perform(r);
    ASSERT_TRUE(response.ok()) << response.error;
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "stored");
    EXPECT_EQ(response.error, "");

    const auto seen = server_.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].target, "/kvcrm/api/uploadlog.php?x=1");
    EXPECT_EQ(seen[0].Header("Content-Type"), "multipart/form-data; boundary=b");
    EXPECT_EQ(seen[0].Header("User-Agent"), "Kestovan ostrilla/1.0");
    EXPECT_EQ(seen[0].Header("Content-Length"), "12");
    // With an Expect header a client may hold the body back until the server sends an interim
    // answer.
    EXPECT_EQ(seen[0].Header("Expect"), "");
    EXPECT_EQ(seen[0].body, r.body);
}

// Every failure ends within its own limit (with room for a slow machine),
// and none of them counts as sent.
TEST_F(HttpTest, FailuresCarryTheirTextsAndEndInTime) {
    struct Case {
        const char* path;
        Reply reply;
        Outcome outcome;
        const char* error;
    };
    // Redirect statuses are failures here just like 404 and 500. The stall is tried both before
    // any answer and after 3 of 10 promised bytes, and the huge reply of 1048576 is set against
    // the cap of 65536.
    const Case cases[] = {
        {"/moved", Reply::Status(301), Outcome::HttpStatus, "HTTP 301"},
        {"/missing", Reply::Status(404), Outcome::HttpStatus, "HTTP 404"},
        {"/broken", Reply::Status(500, "oops"), Outcome::HttpStatus, "HTTP 500"},
        {"/found", Reply::Status(302), Outcome::HttpStatus, "HTTP 302"},
        {"/closed", Reply::CloseConnection(), Outcome::Network, "Network error (52)"},
        {"/stalled", Reply::StallForever(), Outcome::TimedOut, "Network error (28)"},
        {"/stalled-in-body", Reply::StallForever("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc"),
         Outcome::TimedOut, "Network error (28)"},
        {"/huge", Reply::Huge(1 << 20), Outcome::TooLarge, "Network error (63)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        server_.On(c.path, c.reply);
        const auto start = std::chrono::steady_clock::now();
        const Response response = Perform(Get(c.path));
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_FALSE(response.ok());
        EXPECT_EQ(response.outcome, c.outcome);
        EXPECT_EQ(response.error, c.error);
        EXPECT_LE(response.body.size(), 64u * 1024);
        // The bound lies below the total limit of 5000 ms, so a stalled case passes only if the
        // stall limit ended it.
        EXPECT_LT(took, milliseconds(3000));
    }
}

TEST_F(HttpTest, DeclaredLengthOverTheCapIsRefusedAndTotalCapHolds) {
    // 70000 bytes exceed the default cap of 65536. The second request raises the cap to exactly
    // 70000 and must succeed, so a body as long as the cap is still accepted.
    Reply big = Reply::Ok(std::string(70000, 'v'));
    server_.On("/big", big);
    EXPECT_EQ(Perform(Get("/big")).outcome, Outcome::TooLarge);
    Request r = Get("/big");
    r.limits.maxResponseBytes = 70000;
    EXPECT_TRUE(Perform(r).ok());

    // A server that trickles bytes never stalls but still meets the total cap.
    server_.On("/slow", Reply::StallForever("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n"));
    Request slow = Get("/slow");
    // With the stall limit at 5000 ms and the total at 300, an end within 3000 ms has to come from
    // the total limit.
    slow.limits.stall = milliseconds(5000);
    slow.limits.total = milliseconds(300);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Perform(slow).outcome, Outcome::TimedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(3000));
}

TEST_F(HttpTest, AbortEndsARunningRequest) {
    server_.On("/stalled", Reply::StallForever());
    std::atomic<bool> abort{false};
    Request r = Get("/stalled");
    // Both limits are raised to a minute, so only the abort flag can end this request within the
    // 3000 ms checked below.
    r.limits.stall = milliseconds(60000);
    r.limits.total = milliseconds(60000);
    // The request holds only the flag's address, so the flag must outlive the call of Perform.
    r.abort = &abort;
    std::thread stopper([&] {
        // Waiting for the server to see the request makes the abort hit a running transfer and not
        // one that has yet to start.
        server_.WaitForRequests(1, milliseconds(5000));
        abort = true;
    });
    const auto start = std::chrono::steady_clock::now();
    const Response response = Perform(r);
    stopper.join();
    EXPECT_EQ(response.outcome, Outcome::Aborted);
    EXPECT_EQ(response.error, "Cancelled");
    EXPECT_LT(std::chrono::steady_clock::now() - start, milliseconds(3000));
}

TEST_F(HttpTest, PlainHttpOnlyToLoopbackAndProxiesSkipIt) {
    // Refused before any connection: nothing leaves the machine.
    for (const char* url :
         {"http://www.example.org/x", "ftp://127.0.0.1/x", "file:///etc/hostname", "nonsense"}) {
        Request r;
        r.url = url;
        const Response response = Perform(r);
        EXPECT_EQ(response.outcome, Outcome::BadUrl) << url;
        EXPECT_EQ(response.error, "Bad URL");
    }
    // A proxy in the environment that does not exist: loopback goes around it.
    server_.On("/v", Reply::Ok("1.0"));
    // Both spellings are set, and no_proxy is emptied so that the environment itself does not
    // exempt loopback. A request that went to the proxy would fail on port 1.
    setenv("http_proxy", "http://127.0.0.1:1", 1);
    setenv("HTTP_PROXY", "http://127.0.0.1:1", 1);
    setenv("no_proxy", "", 1);
    const Response response = Perform(Get("/v"));
    unsetenv("http_proxy");
    unsetenv("HTTP_PROXY");
    unsetenv("no_proxy");
    EXPECT_TRUE(response.ok()) << response.error;
}

TEST_F(HttpTest, ParallelRequestsFromSeveralThreads) {
    server_.On("/v", Reply::Ok("2.0"));
    std::vector<std::thread> threads;
    std::atomic<int> good{0};
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            if (Perform(Get("/v")).body == "2.0") ++good;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(good, 4);
}

}  // namespace
}  // namespace net
