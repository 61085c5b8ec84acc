/*
 * Serves scripted HTTP replies on a loopback port. One thread accepts connections and hands each
 * to a thread of its own, which reads a single request, records it and plays the next reply for
 * its path. mutex_ guards the scripts and the recorded requests; changed_ wakes both tests that
 * wait for requests and stalled replies that wait for shutdown. Socket waits are cut into short
 * polls, so the threads notice stop_ soon and the destructor can join them.
 */
#include "tests/support/http_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>

namespace test {
namespace {

// Bounds how long a thread sleeps on a socket before it looks at stop_ again.
constexpr int kPollMs = 20;
// 128 MiB, counted over head and body together.
constexpr std::size_t kMaxRequestBytes = 128u << 20;
// Limits the reading of one whole request, not the gap between two packets.
constexpr auto kReadCap = std::chrono::seconds(30);

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// HTTP header names ignore case, so "content-length" must match "Content-Length".
bool SameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

const char* Reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}

// Parses the head (request line and headers); false when it is not HTTP.
bool ParseHead(std::string_view head, RecordedRequest& r) {
    std::size_t eol = head.find("\r\n");
    const std::string_view line = head.substr(0, eol);
    // Splits at the first and last space: "GET /a?b=1 HTTP/1.1" gives "GET" and "/a?b=1". A line
    // with a single space has s1 == s2 and is refused.
    const std::size_t s1 = line.find(' '), s2 = line.rfind(' ');
    if (s1 == std::string_view::npos || s2 == s1) return false;
    r.method = std::string(line.substr(0, s1));
    r.target = std::string(line.substr(s1 + 1, s2 - s1 - 1));
    while (eol != std::string_view::npos) {
        const std::size_t start = eol + 2;
        // The caller cuts the head before its final blank line, so the last header has no line end
        // and npos stops the loop.
        eol = head.find("\r\n", start);
        const std::string_view h =
            head.substr(start, eol == std::string_view::npos ? head.npos : eol - start);
        // Only the first colon splits, so "Host: localhost:80" keeps "localhost:80" as its value.
        const std::size_t colon = h.find(':');
        if (colon == std::string_view::npos) continue;
        r.headers.emplace_back(std::string(Trim(h.substr(0, colon))), std::string(Trim(h.substr(colon + 1))));
    }
    return true;
}

}  // namespace

std::string RecordedRequest::Header(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (SameNoCase(k, name)) return v;
    return {};
}

// Without a '?', find gives npos and substr returns the whole target.
std::string RecordedRequest::Path() const { return target.substr(0, target.find('?')); }

HttpTestServer::HttpTestServer() {
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) return;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname reads back below, so servers
    // running side by side do not collide.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listenFd_, 16) != 0 ||
        getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        close(listenFd_);
        listenFd_ = -1;
        return;
    }
    port_ = ntohs(addr.sin_port);
    // Started last, when the socket listens and port_ is set. After a failed setup there is no
    // thread to join.
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

HttpTestServer::~HttpTestServer() {
    {
        // Under the lock, so that a stalled answer cannot miss the wake-up.
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    if (acceptor_.joinable()) acceptor_.join();
    // The acceptor has ended, so the list no longer grows.
    for (std::thread& t : connections_) t.join();
    // Closed only after the acceptor has ended, since that thread still polls this descriptor.
    if (listenFd_ >= 0) close(listenFd_);
}

std::string HttpTestServer::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void HttpTestServer::On(const std::string& path, std::vector<Reply> replies) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Replaces what is left of an earlier script for the same path.
    replies_[path] = std::move(replies);
}

std::vector<RecordedRequest> HttpTestServer::Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

bool HttpTestServer::WaitForRequests(std::size_t n, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    // Returns at once if enough requests are already recorded, and false if the time runs out
    // first.
    return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= n; });
}

void HttpTestServer::AcceptLoop() {
    while (!stop_) {
        pollfd p{listenFd_, POLLIN, 0};
        if (poll(&p, 1, kPollMs) <= 0) continue;
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Only the acceptor thread adds to this list, and the destructor reads it after joining
        // that thread, so it needs no lock.
        connections_.emplace_back([this, fd] {
            Serve(fd);
            close(fd);
        });
    }
}

Reply HttpTestServer::NextReply(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = replies_.find(path);
    if (it == replies_.end() || it->second.empty()) return Reply::Status(404, "not found");
    Reply reply = it->second.front();
    // The last reply stays and repeats: with 500 and 200 scripted, the first request gets 500 and
    // later ones get 200.
    if (it->second.size() > 1) it->second.erase(it->second.begin());
    return reply;
}

bool HttpTestServer::SendAll(int fd, std::string_view bytes) const {
    while (!bytes.empty() && !stop_) {
        pollfd p{fd, POLLOUT, 0};
        if (poll(&p, 1, kPollMs) <= 0) continue;
        // MSG_NOSIGNAL turns a client that hung up into an error return; otherwise SIGPIPE could
        // end the test program.
        const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return bytes.empty();
}

void HttpTestServer::Serve(int fd) {
    // Read the head, then as many body bytes as Content-Length says.
    std::string data;
    RecordedRequest request;
    std::size_t headEnd = std::string::npos, need = 0;
    const auto deadline = std::chrono::steady_clock::now() + kReadCap;
    char buf[65536];
    while (!stop_ && std::chrono::steady_clock::now() < deadline) {
        // The 4 is the blank line "\r\n\r\n": a 100-byte head with Content-Length 20 is complete
        // at 124 bytes.
        if (headEnd != std::string::npos && data.size() >= headEnd + 4 + need) break;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, kPollMs) <= 0) continue;
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return;
        data.append(buf, static_cast<std::size_t>(n));
        if (data.size() > kMaxRequestBytes) return;
        if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
            if (!ParseHead(std::string_view(data).substr(0, headEnd), request)) return;
            const std::string length = request.Header("Content-Length");
            // from_chars leaves need at 0 when the header is absent or not a number, so the
            // request counts as having no body.
            std::from_chars(length.data(), length.data() + length.size(), need);
        }
    }
    // The loop also ends on shutdown or at the deadline; a request cut short that way is neither
    // recorded nor answered.
    if (headEnd == std::string::npos || data.size() < headEnd + 4 + need) return;
    request.body = data.substr(headEnd + 4, need);
    // Taken now because the request is moved into the list below.
    const std::string path = request.Path();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(std::move(request));
    }
    changed_.notify_all();

    // The request is recorded before any reply goes out, so a client that has its answer will find
    // it in Requests().
    const Reply reply = NextReply(path);
    switch (reply.kind) {
        case Reply::Kind::Close: return;
        case Reply::Kind::Stall: {
            SendAll(fd, reply.partial);
            std::unique_lock<std::mutex> lock(mutex_);
            // Keeps the connection open and silent after the partial bytes until the server is
            // destroyed.
            changed_.wait(lock, [this] { return stop_.load(); });
            return;
        }
        case Reply::Kind::Oversized: {
            // Sends no Content-Length, so the client learns where the body ends only when the
            // connection closes.
            if (!SendAll(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Type: text/plain\r\n\r\n"))
                return;
            const std::string piece(16384, 'x');
            // The last piece is cut to fit: 20000 bytes go out as 16384 and 3616.
            for (std::size_t sent = 0; sent < reply.oversizedBytes && !stop_; sent += piece.size())
                if (!SendAll(fd, std::string_view(piece).substr(0, reply.oversizedBytes - sent))) return;
            return;
        }
        case Reply::Kind::Answer: break;
    }
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) + "\r\n";
    head += "Connection: close\r\nContent-Length: " + std::to_string(reply.body.size()) + "\r\n";
    for (const std::string& h : reply.headers) head += h + "\r\n";
    head += "\r\n";
    SendAll(fd, head + reply.body);
}

}  // namespace test
