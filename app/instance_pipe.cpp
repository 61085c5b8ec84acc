/*
 * Passes a picture path from a newly started instance to the one already running, over a Unix
 * socket in the runtime folder. On the sending side HandOffPath gets the path from the command
 * line and SendToRunningInstance waits for the socket, checks it, connects and sends one packet.
 * On the receiving side Start binds the socket and starts a thread, which accepts clients one
 * after another, decodes their packets and calls the handler. Both sides compare the other's user
 * id with their own before any path is exchanged. Stop ends the thread through a flag and a
 * wake-up descriptor and then removes the socket file.
 */
#include "app/instance_pipe.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/runtime_folder.h"
#include "diag/diag_log.h"
#include "fin/text.h"
#include "platform/path.h"
#include "platform/utf.h"

namespace app {

namespace {

std::wstring ErrnoText(int code) { return platform::FromNativePath(std::strerror(code)); }

void LogPipe(const std::wstring& text) { diag::WriteDiagLog(L"app.pipe", text.c_str()); }

// The socket's address; false when the path does not fit (never cut).
bool MakeAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // Equality is refused too, because the terminating zero needs a byte: with the 108 bytes of
    // Linux the longest path is 107.
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool PeerIsUs(int fd, unsigned& peerUid) {
    ucred cred{};
    socklen_t size = sizeof cred;
    // The kernel supplies these credentials, so the other process cannot simply claim a user id.
    // When the query fails, peerUid keeps the caller's value.
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0) return false;
    peerUid = cred.uid;
    return cred.uid == geteuid();
}

// Sole owner of a descriptor, so that every early return closes it. Copying is off because two
// owners would close the same number twice.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    void reset(int fd) {
        if (fd_ >= 0) close(fd_);
        fd_ = fd;
    }
    // Gives up ownership without closing; the caller must close the descriptor from then on.
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// Connects to the socket at `address`; the errno of a failure, 0 on success.
int ConnectTo(const sockaddr_un& address, Fd& out) {
    Fd fd(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    if (fd.get() < 0) return errno;
    int rc;
    do rc = connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    while (rc != 0 && errno == EINTR);
    // The return value is read before the destructor of fd runs, so closing the socket cannot
    // change the reported error.
    if (rc != 0) return errno;
    out.reset(fd.release());
    return 0;
}

std::wstring Decimal(unsigned long value) { return fin::Int64ToText(static_cast<std::int64_t>(value)); }

}  // namespace

std::optional<std::string> EncodePipeMessage(std::wstring_view path) {
    const std::u16string units = platform::WideToUtf16(path);
    // The limit counts UTF-16 units, not characters: one outside the basic plane takes two units
    // and thus four bytes.
    if (units.size() > kMaxPipeMessageUnits) return std::nullopt;
    std::string bytes;
    bytes.reserve(units.size() * 2);
    for (char16_t unit : units) {
        // The low byte goes first: "A" is sent as 41 00. DecodePipeMessage relies on this order.
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

std::optional<std::wstring> DecodePipeMessage(std::string_view bytes) {
    if (bytes.size() > kMaxPipeMessageBytes || bytes.size() % 2 != 0) return std::nullopt;
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // The casts to unsigned char stop a byte of 0x80 or more from being sign-extended and
        // filling the upper half of the unit.
        const char16_t unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                    (static_cast<unsigned char>(bytes[i + 1]) << 8));
        // A zero unit ends the text and whatever follows is ignored, so a message may decode to an
        // empty path, which is not an error.
        if (unit == 0) break;
        units.push_back(unit);
    }
    return platform::Utf16ToWide(units);
}

std::optional<std::wstring> HandOffPath(std::wstring_view commandLine, std::wstring_view workingFolder) {
    // No value means that the command line is not a quoted path; an empty text means that it is
    // one with nothing between the quotes.
    if (commandLine.empty() || commandLine.front() != L'"') return std::nullopt;
    std::wstring_view path = commandLine.substr(1);
    // Only a closing quote goes: an unclosed one must not cost the path its
    // last character.
    if (!path.empty() && path.back() == L'"') path.remove_suffix(1);
    if (path.empty()) return std::wstring();
    // A relative path is joined to this process's working folder, since the receiving instance may
    // have a different one.
    if (path.front() == L'/' || workingFolder.empty()) return std::wstring(path);
    return platform::JoinPath(workingFolder, path);
}

HandOffResult SendToRunningInstance(const std::string& folder, const std::optional<std::wstring>& path,
                                    const HandOffTiming& timing, std::wstring& error) {
    auto refuse = [&error](std::wstring text) {
        error = std::move(text);
        LogInstanceProblem(error);
        return HandOffResult::Refused;
    };
    // Stays without a value when there is no path to send. The call then only finds out whether a
    // server answers, and ends with Nothing.
    std::optional<std::string> message;
    if (path && !path->empty()) {
        message = EncodePipeMessage(*path);
        if (!message)
            return refuse(L"path not handed over: " + Decimal(platform::WideToUtf16(*path).size()) +
                          L" UTF-16 units, more than " + Decimal(kMaxPipeMessageUnits));
    }
    const std::string socketPath = folder + "/" + kPipeName;
    sockaddr_un address{};
    if (!MakeAddress(socketPath, address))
        return refuse(L"pipe path too long for a socket: " + platform::FromNativePath(socketPath));

    // This wait comes before the first attempt; further attempts add the retry wait. With n
    // attempts the longest total is the first wait plus n - 1 retry waits.
    std::this_thread::sleep_for(timing.firstWait);
    Fd fd;
    for (int attempt = 0; attempt < timing.attempts; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(timing.retryWait);
        std::wstring why;
        // Repeated on every attempt, because the folder and the socket can change while this
        // process sleeps.
        if (!CheckPrivateEntry(folder, "runtime folder", why)) return refuse(why);
        struct stat st {};
        // lstat does not follow a symbolic link, so a link in the socket's place is refused below
        // as not being a socket.
        if (lstat(socketPath.c_str(), &st) != 0) continue;  // no server yet
        if (!S_ISSOCK(st.st_mode))
            return refuse(L"pipe " + platform::FromNativePath(socketPath) + L" refused: not a socket");
        if (!CheckPrivateEntry(socketPath, "pipe", why)) return refuse(why);
        // A failed connection is no refusal: the server may have bound its socket but not be
        // listening yet, so the next attempt tries again.
        if (ConnectTo(address, fd) == 0) break;
    }
    if (fd.get() < 0) return HandOffResult::NoServer;
    unsigned peer = 0;
    // Must stay ahead of the send, so that no path goes to a server of another user.
    if (!PeerIsUs(fd.get(), peer))
        return refuse(L"pipe server refused: it runs as uid " + Decimal(peer) + L", not as uid " +
                      Decimal(geteuid()));
    if (!message) return HandOffResult::Nothing;
    ssize_t sent;
    // Without MSG_NOSIGNAL a server that has closed its end would raise SIGPIPE and end this
    // process; with it the send fails with an error code.
    do sent = send(fd.get(), message->data(), message->size(), MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    if (sent != static_cast<ssize_t>(message->size())) {
        error = L"path not handed over: " + ErrnoText(errno);
        LogInstanceProblem(error);
        // Same result as when no server was found, but here the error text is set.
        return HandOffResult::NoServer;
    }
    return HandOffResult::Sent;
}

// Destroying a thread object that is still joinable terminates the program, so the thread is
// stopped and joined first.
PipeServer::~PipeServer() { Stop(); }

bool PipeServer::Start(const std::string& folder, Handler handler, std::wstring& error) {
    // A second call while the thread runs changes nothing: the new folder and handler are not
    // taken over.
    if (thread_.joinable()) return true;
    auto fail = [&error](std::wstring text) {
        error = std::move(text);
        LogInstanceProblem(error);
        return false;
    };
    const std::string path = folder + "/" + kPipeName;
    sockaddr_un address{};
    if (!MakeAddress(path, address))
        return fail(L"pipe path too long for a socket: " + platform::FromNativePath(path));

    // Non-blocking, because a client can vanish between poll and accept; a blocking accept would
    // then hang where Stop could not wake it.
    Fd fd(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.get() < 0) return fail(L"pipe socket cannot be made: " + ErrnoText(errno));
    if (bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EADDRINUSE)
            return fail(L"pipe " + platform::FromNativePath(path) + L" cannot be bound: " + ErrnoText(errno));
        // A socket file is left over. It is replaced only when it is ours and
        // nobody answers on it (a first instance that was killed).
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode))
            return fail(L"pipe " + platform::FromNativePath(path) + L" refused: not a socket");
        if (st.st_uid != geteuid())
            return fail(L"pipe " + platform::FromNativePath(path) + L" refused: owned by uid " +
                        Decimal(st.st_uid) + L", not by uid " + Decimal(geteuid()));
        Fd probe;
        // A file left by a killed process refuses the connection, while a living server accepts it
        // and keeps its socket.
        const int code = ConnectTo(address, probe);
        if (code == 0)
            return fail(L"pipe " + platform::FromNativePath(path) +
                        L" refused: another server answers on it");
        // ENOENT is fine: the file has gone in the meantime, and the name is free for the second
        // bind.
        if (unlink(path.c_str()) != 0 && errno != ENOENT)
            return fail(L"stale pipe " + platform::FromNativePath(path) + L" cannot be removed: " +
                        ErrnoText(errno));
        if (bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            return fail(L"pipe " + platform::FromNativePath(path) + L" cannot be bound: " + ErrnoText(errno));
    }
    // The folder is 0700 already; the socket itself grants the user only too.
    if (chmod(path.c_str(), 0600) != 0 || listen(fd.get(), 8) != 0) {
        // Saved first, because unlink may overwrite errno. The file exists since the bind and must
        // not stay behind after a failed start.
        const int code = errno;
        unlink(path.c_str());
        return fail(L"pipe " + platform::FromNativePath(path) + L" cannot listen: " + ErrnoText(code));
    }
    Fd wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (wake.get() < 0) {
        unlink(path.c_str());
        return fail(L"pipe wake-up cannot be made: " + ErrnoText(errno));
    }
    // Ownership passes to the members only after all descriptors are ready; until then the local
    // owners close them on failure.
    listen_ = fd.release();
    wake_ = wake.release();
    socketPath_ = path;
    handler_ = std::move(handler);
    stop_ = false;
    // Started last, because the thread reads the members set above.
    thread_ = std::thread([this] { Run(); });
    return true;
}

// Must not be called from the handler: that runs on the server thread, which cannot join itself.
// Without a running thread the call does nothing, so repeating it is harmless.
void PipeServer::Stop() {
    if (!thread_.joinable()) return;
    stop_ = true;
    const std::uint64_t one = 1;
    // Nobody reads the counter back, so the descriptor stays readable and ends every later wait as
    // well, whichever socket the thread is waiting on.
    [[maybe_unused]] const ssize_t n = write(wake_, &one, sizeof one);
    // The descriptors are closed only after the join, because the thread may still use them and a
    // closed number can be given out again.
    thread_.join();
    // The socket file goes with the server, so no later start finds it stale.
    unlink(socketPath_.c_str());
    close(listen_);
    close(wake_);
    listen_ = wake_ = -1;
}

// False means stop, timeout or a poll failure, and the callers leave their loops on each of these.
// A negative timeout waits without limit.
bool PipeServer::WaitReadable(int fd, int timeoutMs) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {wake_, POLLIN, 0}};
    for (;;) {
        if (stop_) return false;
        const int rc = poll(fds, 2, timeoutMs);
        if (rc < 0 && errno == EINTR) continue;
        if (rc <= 0 || stop_ || (fds[1].revents & POLLIN)) return false;
        // A hang-up or error counts as readable even without POLLIN, so that the following read
        // can report it.
        return fds[0].revents != 0;
    }
}

void PipeServer::Run() {
    while (WaitReadable(listen_, -1)) {
        // The accepted socket does not inherit the listener's non-blocking mode, which is why
        // ServeClient passes MSG_DONTWAIT.
        Fd client(accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC));
        if (client.get() < 0) {
            // Out of descriptors or memory: the listener stays readable, so
            // wait a little instead of spinning.
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        unsigned peer = 0;
        if (!PeerIsUs(client.get(), peer)) {
            LogPipe(L"client refused: it runs as uid " + Decimal(peer) + L", not as uid " +
                    Decimal(geteuid()));
            continue;
        }
        // Clients are served one at a time on this thread; others wait in the listen queue
        // meanwhile.
        ServeClient(client.get());
    }
}

void PipeServer::ServeClient(int client) {
    // One byte more than the limit, so that MSG_TRUNC tells an over-long
    // message apart from one that fills the buffer exactly.
    char buffer[kMaxPipeMessageBytes + 2];
    const int timeoutMs = static_cast<int>(clientTimeout_.count());
    // The timeout starts afresh for each message, so a silent client holds up the others for a
    // limited time only.
    while (WaitReadable(client, timeoutMs)) {
        iovec io{buffer, sizeof buffer};
        msghdr header{};
        header.msg_iov = &io;
        header.msg_iovlen = 1;
        ssize_t n;
        // With MSG_TRUNC the call returns the packet's real length even when it exceeds the
        // buffer, so the log can name the true size.
        do n = recvmsg(client, &header, MSG_TRUNC | MSG_DONTWAIT);
        while (n < 0 && errno == EINTR);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (n <= 0) return;  // the client closed its end
        const std::size_t size = static_cast<std::size_t>(n);
        if (size > kMaxPipeMessageBytes || (header.msg_flags & MSG_TRUNC)) {
            LogPipe(L"message dropped: " + Decimal(size) + L" bytes, more than " +
                    Decimal(kMaxPipeMessageBytes));
            // The rest of an over-long packet is discarded by the kernel, so the next read starts
            // at a new message and the connection can go on.
            continue;
        }
        const std::optional<std::wstring> path = DecodePipeMessage(std::string_view(buffer, size));
        if (!path) {
            // The size limit was checked above, so an odd length is the only reason left for a
            // failed decode.
            LogPipe(L"message dropped: odd length " + Decimal(size));
            continue;
        }
        // Runs on the server thread and holds up further messages until it returns.
        if (!path->empty()) handler_(*path);
    }
}

}  // namespace app
