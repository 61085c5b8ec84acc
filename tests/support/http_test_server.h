// A small HTTP/1.1 server for tests, on 127.0.0.1 and a port the system picks.
// Answers come from a script per path; every request is recorded. Each
// connection carries one request and is closed after the answer. Every loop
// is bounded: the server stops and joins its threads when it goes, and a
// stalled answer waits at most until then.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace test {

struct RecordedRequest {
    std::string method;
    std::string target;  // path and query as sent
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The first header of that name (ASCII case ignored), or "".
    std::string Header(std::string_view name) const;
    // The target without its query.
    std::string Path() const;
};

struct Reply {
    enum class Kind {
        Answer,     // status line, headers, body
        Close,      // close the connection without a byte
        Stall,      // send `partial` (may be empty), then nothing until the server stops
        Oversized,  // a 200 answer whose body is `oversizedBytes` bytes, sent in pieces
    };
    Kind kind = Kind::Answer;
    int status = 200;
    std::string body;
    std::vector<std::string> headers;  // extra "Name: value" lines
    std::string partial;
    std::size_t oversizedBytes = 0;

    static Reply Ok(std::string body) { return Status(200, std::move(body)); }
    static Reply Status(int status, std::string body = {}) {
        Reply r;
        r.status = status;
        r.body = std::move(body);
        return r;
    }
    static Reply CloseConnection() { return Of(Kind::Close); }
    static Reply StallForever(std::string partial = {}) {
        Reply r = Of(Kind::Stall);
        r.partial = std::move(partial);
        return r;
    }
    static Reply Huge(std::size_t bytes) {
        Reply r = Of(Kind::Oversized);
        r.oversizedBytes = bytes;
        return r;
    }

private:
    static Reply Of(Kind kind) {
        Reply r;
        r.kind = kind;
        return r;
    }
};

class HttpTestServer {
public:
    HttpTestServer();  // listens at once; port() is 0 when that failed
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by the path.
    std::string Url(std::string_view path) const;

    // Answers for a path (the target without its query): in order, and the
    // last one again for every later request. Paths without answers get 404.
    void On(const std::string& path, std::vector<Reply> replies);
    void On(const std::string& path, Reply reply) { On(path, std::vector<Reply>{std::move(reply)}); }

    std::vector<RecordedRequest> Requests() const;
    // Waits until at least n requests have been recorded or the time is up.
    bool WaitForRequests(std::size_t n, std::chrono::milliseconds timeout) const;

private:
    void AcceptLoop();
    void Serve(int fd);
    Reply NextReply(const std::string& path);
    bool SendAll(int fd, std::string_view bytes) const;

    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::map<std::string, std::vector<Reply>> replies_;
    std::vector<RecordedRequest> requests_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};

}  // namespace test
