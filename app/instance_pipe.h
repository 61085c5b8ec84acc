// The pipe between a later start and the running instance: a Unix-domain
// SOCK_SEQPACKET socket in the runtime folder, so each write arrives as one
// message. A message is one path as UTF-16LE without a terminator, at most
// 511 characters; the running instance answers nothing. Both ends check that
// the other runs as the same user.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace app {

inline constexpr char kPipeName[] = "mypipe";
inline constexpr std::size_t kMaxPipeMessageUnits = 511;  // UTF-16 code units
inline constexpr std::size_t kMaxPipeMessageBytes = 2 * kMaxPipeMessageUnits;

// UTF-16LE bytes of the path; empty when it needs more than 511 units.
std::optional<std::string> EncodePipeMessage(std::wstring_view path);
// The text of a message up to its first zero unit; nothing for a message that
// is too long or has an odd length.
std::optional<std::wstring> DecodePipeMessage(std::string_view bytes);

// The path that a later start hands over: its command-line text when that
// begins with a double quote, without that quote and a closing one, made
// absolute against `workingFolder`. Nothing for any other command line.
std::optional<std::wstring> HandOffPath(std::wstring_view commandLine, std::wstring_view workingFolder);

struct HandOffTiming {
    std::chrono::milliseconds firstWait{500};
    int attempts = 50;
    std::chrono::milliseconds retryWait{500};
};

enum class HandOffResult {
    Sent,      // the path went over
    Nothing,   // connected; there was no path to send
    NoServer,  // no attempt reached a server
    Refused,   // the socket, its folder or its peer failed a check, or the path is too long
};

// The later start's side: connects (retrying), writes the path as one message
// when there is one, and closes without waiting for an answer. For Refused,
// `error` says why and an "app.instance" line was logged.
HandOffResult SendToRunningInstance(const std::string& folder, const std::optional<std::wstring>& path,
                                    const HandOffTiming& timing, std::wstring& error);

// The running instance's side: a thread that accepts one client at a time
// and hands every non-empty path to `handler`, which runs on the server
// thread and returns when the path has been dealt with. Stop() wakes and
// joins the thread; the destructor calls it.
class PipeServer {
public:
    using Handler = std::function<void(const std::wstring& path)>;

    PipeServer() = default;
    ~PipeServer();
    PipeServer(const PipeServer&) = delete;
    PipeServer& operator=(const PipeServer&) = delete;

    // Binds the socket in `folder` (replacing a stale one that nobody
    // answers on) and starts the thread. False with `error` when the socket
    // cannot be made; an "app.instance" line was logged.
    bool Start(const std::string& folder, Handler handler, std::wstring& error);
    void Stop();

    // Set once Stop() began: a handler that waits polls it.
    const std::atomic<bool>& StopFlag() const { return stop_; }
    // A client that sends nothing is dropped after this long.
    void SetClientTimeout(std::chrono::milliseconds timeout) { clientTimeout_ = timeout; }

private:
    void Run();
    void ServeClient(int client);
    // Waits until `fd` is readable; false on stop or time-out.
    bool WaitReadable(int fd, int timeoutMs);

    std::atomic<bool> stop_{false};
    int listen_ = -1;
    int wake_ = -1;  // eventfd written by Stop()
    std::string socketPath_;
    Handler handler_;
    std::chrono::milliseconds clientTimeout_{5000};
    std::thread thread_;
};

}  // namespace app
