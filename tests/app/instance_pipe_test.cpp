/*
 * Checks how a second start of the program hands its path to the instance already running. A
 * private runtime folder holds a lock file, which decides who is first, and a Unix socket, on
 * which PipeServer receives the UTF-16 messages of SendToRunningInstance. The fixture points the
 * runtime folder and the log at a temporary folder; the tests then prepare the folder, start a
 * server and send to it. Folders and sockets with a wider mode or another owner must be turned
 * down.
 */
#include "app/instance_pipe.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "app/runtime_folder.h"
#include "app/single_instance.h"
#include "diag/diag_log.h"
#include "platform/file.h"
#include "platform/path.h"

namespace app {
namespace {

// Small waits, so that a test in which no server answers ends quickly.
constexpr HandOffTiming kQuick{std::chrono::milliseconds(0), 3, std::chrono::milliseconds(10)};

// A private runtime folder and a private log for each test.
class InstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be set before PrepareRuntimeFolder runs, as that makes its folder below this path.
        setenv("XDG_RUNTIME_DIR", tmp_.path().c_str(), 1);
        diag::SetDiagLogFolderForTest(platform::FromNativePath(tmp_.path() + "/log"));
        mkdir((tmp_.path() + "/log").c_str(), 0700);
    }
    void TearDown() override { diag::SetDiagLogFolderForTest(L""); }

    // Uses EXPECT because ASSERT returns without a value and cannot stand in a function that
    // returns a string. On failure the caller gets the empty name.
    std::string Folder() {
        std::wstring error;
        const std::string folder = PrepareRuntimeFolder(error);
        EXPECT_FALSE(folder.empty()) << testing::PrintToString(error);
        return folder;
    }
    std::string Log() {
        std::string bytes;
        platform::ReadFile(platform::ToNativePath(diag::GetDiagLogPath()), bytes, 1 << 20);
        return bytes;
    }

    // Each test has its own fixture object and so its own folder, which is removed from use only
    // after TearDown.
    platform::TempFolder tmp_;
};

// Collects what the server hands over.
struct Received {
    // Guards paths, which the handler fills while the test thread waits. The tests read paths
    // without it only after Stop has returned.
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::wstring> paths;

    // The handler keeps a pointer to this object, so declare Received before PipeServer: locals
    // are destroyed in reverse order, and the server is then gone first.
    PipeServer::Handler Handler() {
        return [this](const std::wstring& path) {
            std::lock_guard<std::mutex> lock(m);
            paths.push_back(path);
            cv.notify_all();
        };
    }
    // The condition is checked before the first wait, so paths that came in earlier count. It
    // gives false after 5 seconds, so a lost message fails the test instead of hanging it.
    bool WaitFor(std::size_t count) {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, std::chrono::seconds(5), [&] { return paths.size() >= count; });
    }
};

// Connects without the sender's own checks, so a test can send too much or nothing at all. The
// caller closes the returned descriptor.
int RawClient(const std::string& folder) {
    // SOCK_SEQPACKET keeps message borders, so one send is one message to the server.
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = folder + "/" + kPipeName;
    // The extra byte is the closing null. The path with it must fit into sun_path, 108 bytes on
    // Linux, so the temporary folder needs a short path.
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
    return fd;
}

TEST_F(InstanceTest, RuntimeFolderIsMadePrivate) {
    const std::string folder = Folder();
    EXPECT_EQ(folder, tmp_.path() + "/kestovan");
    struct stat st {};
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    // The mask 07777 takes in the set-id and sticky bits too, so the mode must be exactly 0700.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST_F(InstanceTest, RuntimeFolderWithWiderModeOrOtherOwnerIsRefused) {
    const std::string folder = Folder();
    chmod(folder.c_str(), 0755);
    std::wstring error;
    EXPECT_TRUE(PrepareRuntimeFolder(error).empty());
    EXPECT_NE(error.find(L"mode 0755"), std::wstring::npos) << testing::PrintToString(error);
    EXPECT_NE(Log().find("app.instance | runtime folder"), std::string::npos) << Log();

    // Giving a file to another user needs root. Without it the test is reported as skipped, though
    // the mode checks above have run.
    if (geteuid() != 0) GTEST_SKIP() << "changing the owner needs root";
    // Puts the mode right again, so that the owner is the only ground left for a refusal.
    chmod(folder.c_str(), 0700);
    ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
    EXPECT_TRUE(PrepareRuntimeFolder(error).empty());
    EXPECT_NE(error.find(L"owned by uid 65534"), std::wstring::npos) << testing::PrintToString(error);
}

TEST_F(InstanceTest, RuntimeFolderThatIsALinkIsRefused) {
    // The target is a folder with mode 0700 and the right owner, so the link itself must be the
    // ground for the refusal.
    mkdir((tmp_.path() + "/elsewhere").c_str(), 0700);
    ASSERT_EQ(symlink((tmp_.path() + "/elsewhere").c_str(), (tmp_.path() + "/kestovan").c_str()), 0);
    std::wstring error;
    EXPECT_TRUE(PrepareRuntimeFolder(error).empty());
}

TEST_F(InstanceTest, OneLockHolderAtATime) {
    const std::string folder = Folder();
    std::wstring error;
    auto first = std::make_unique<SingleInstanceLock>();
    EXPECT_EQ(first->Acquire(folder, error), SingleInstanceLock::State::First);
    // Both locks are in one process, so the lock must belong to the open file. A POSIX fcntl
    // record lock belongs to the process and would give First here too.
    SingleInstanceLock second;
    EXPECT_EQ(second.Acquire(folder, error), SingleInstanceLock::State::AlreadyRunning);
    // Destroying the holder frees the lock, and the object that was turned down before can try
    // again.
    first.reset();
    EXPECT_EQ(second.Acquire(folder, error), SingleInstanceLock::State::First);

    struct stat st {};
    ASSERT_EQ(stat((folder + "/" + kInstanceLockName).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(InstanceTest, LockFileThatIsALinkIsUnavailable) {
    const std::string folder = Folder();
    ASSERT_EQ(symlink("/tmp/somewhere", (folder + "/" + kInstanceLockName).c_str()), 0);
    std::wstring error;
    SingleInstanceLock lock;
    // A link in the lock's place is reported as Unavailable, apart from AlreadyRunning, so a
    // caller can tell a fault from a running instance.
    EXPECT_EQ(lock.Acquire(folder, error), SingleInstanceLock::State::Unavailable);
    EXPECT_FALSE(error.empty());
}

TEST(PipeMessageTest, EncodingAndLimit) {
    // The length 4 is given because the bytes hold nulls, at which a plain C string would end.
    // Units go low byte first, with no closing null.
    EXPECT_EQ(*EncodePipeMessage(L"a\u00e9"), std::string("a\0\xe9\0", 4));
    // U+1F600 takes two UTF-16 units.
    EXPECT_EQ(EncodePipeMessage(L"\U0001F600")->size(), 4u);
    // The limit is 511 UTF-16 units, or 1022 bytes, counted after encoding: 510 letters and one
    // U+1F600 make 512 units and are refused whole.
    EXPECT_TRUE(EncodePipeMessage(std::wstring(511, L'x')));
    EXPECT_FALSE(EncodePipeMessage(std::wstring(512, L'x')));
    EXPECT_FALSE(EncodePipeMessage(std::wstring(510, L'x') + L"\U0001F600"));

    EXPECT_EQ(*DecodePipeMessage(*EncodePipeMessage(L"/tmp/\U0001F600.ofx")), L"/tmp/\U0001F600.ofx");
    // Decoding stops at the first null unit, so 61 00 00 00 62 00 gives only the letter a. An odd
    // number of bytes cannot be whole units and is refused.
    EXPECT_EQ(*DecodePipeMessage(std::string("a\0\0\0b\0", 6)), L"a");
    EXPECT_FALSE(DecodePipeMessage(std::string(3, 'a')));
    EXPECT_FALSE(DecodePipeMessage(std::string(1024, 'a')));
}

// A path is taken from a line that opens with a quote, the form CommandLineText gives a single
// argument. Relative paths are joined to the working folder passed in. An empty pair of quotes
// gives an empty path, which is not the same as no path.
TEST(PipeMessageTest, HandOffPath) {
    const struct {
        std::wstring line;
        std::optional<std::wstring> path;
    } cases[] = {
        {L"\"/abs/a.ofx\"", L"/abs/a.ofx"},
        {L"\"rel/a b.QFX\"", L"/work/dir/rel/a b.QFX"},
        {L"\"/abs/a.qfx", L"/abs/a.qfx"},  // unclosed: the path keeps its last character
        {L"\"\"", L""},
        {L"-w 100", std::nullopt},
        {L"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HandOffPath(c.line, L"/work/dir"), c.path) << testing::PrintToString(c.line);
}

TEST_F(InstanceTest, PathsReachTheServerInOrder) {
    const std::string folder = Folder();
    Received received;
    PipeServer server;
    std::wstring error;
    ASSERT_TRUE(server.Start(folder, received.Handler(), error)) << testing::PrintToString(error);

    struct stat st {};
    ASSERT_EQ(lstat((folder + "/" + kPipeName).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);

    EXPECT_EQ(SendToRunningInstance(folder, L"/tmp/one.ofx", kQuick, error), HandOffResult::Sent);
    // Without a path nothing is sent, so this call adds no entry and the count to wait for stays
    // 2.
    EXPECT_EQ(SendToRunningInstance(folder, std::nullopt, kQuick, error), HandOffResult::Nothing);
    EXPECT_EQ(SendToRunningInstance(folder, L"/tmp/\u0436 two.QFX", kQuick, error), HandOffResult::Sent);
    ASSERT_TRUE(received.WaitFor(2));
    // Stop comes before the comparison, so that no handler call can change paths while they are
    // read.
    server.Stop();
    EXPECT_EQ(received.paths, (std::vector<std::wstring>{L"/tmp/one.ofx", L"/tmp/\u0436 two.QFX"}));
    EXPECT_NE(lstat((folder + "/" + kPipeName).c_str(), &st), 0) << "the socket goes with the server";
}

TEST_F(InstanceTest, OverLongMessageIsDroppedNotCut) {
    const std::string folder = Folder();
    Received received;
    PipeServer server;
    std::wstring error;
    ASSERT_TRUE(server.Start(folder, received.Handler(), error));

    const int fd = RawClient(folder);
    // This is 1024 bytes, two above the limit. It shares one connection with two good messages, so
    // dropping it must neither end the connection nor spoil what follows.
    const std::string tooLong(kMaxPipeMessageBytes + 2, 'a');
    const std::string longest = *EncodePipeMessage(std::wstring(kMaxPipeMessageUnits, L'b'));
    const std::string next = *EncodePipeMessage(L"/tmp/next.ofx");
    ASSERT_EQ(send(fd, tooLong.data(), tooLong.size(), 0), static_cast<ssize_t>(tooLong.size()));
    ASSERT_EQ(send(fd, longest.data(), longest.size(), 0), static_cast<ssize_t>(longest.size()));
    ASSERT_EQ(send(fd, next.data(), next.size(), 0), static_cast<ssize_t>(next.size()));
    // Messages already queued can still be read by the server after this close.
    close(fd);
    ASSERT_TRUE(received.WaitFor(2));
    server.Stop();
    EXPECT_EQ(received.paths,
              (std::vector<std::wstring>{std::wstring(kMaxPipeMessageUnits, L'b'), L"/tmp/next.ofx"}));
    EXPECT_NE(Log().find("app.pipe | message dropped: 1024 bytes, more than 1022"), std::string::npos)
        << Log();

    // The server has stopped, yet the answer is Refused and not NoServer: 600 units are turned
    // down for their length, whether or not anyone listens.
    EXPECT_EQ(SendToRunningInstance(folder, std::wstring(600, L'c'), kQuick, error), HandOffResult::Refused);
}

TEST_F(InstanceTest, NoServerMeansNothingSent) {
    std::wstring error;
    EXPECT_EQ(SendToRunningInstance(Folder(), L"/tmp/a.ofx", kQuick, error), HandOffResult::NoServer);
}

TEST_F(InstanceTest, StaleSocketIsReplacedButALiveOneIsNot) {
    const std::string folder = Folder();
    {
        // A socket file that nobody listens on any more, as a killed instance leaves it.
        const int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = folder + "/" + kPipeName;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        // bind creates the socket file, and with no listen after it a connection is refused.
        // Closing the descriptor does not remove the file.
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        close(fd);
    }
    Received received;
    PipeServer server;
    std::wstring error;
    ASSERT_TRUE(server.Start(folder, received.Handler(), error)) << testing::PrintToString(error);

    PipeServer rival;
    // The stale file could be replaced because nobody answered on it. Here the first server does
    // answer, so the second start fails.
    EXPECT_FALSE(rival.Start(folder, received.Handler(), error));
    EXPECT_NE(error.find(L"another server answers"), std::wstring::npos) << testing::PrintToString(error);

    // The failed start must leave the first server's socket in place, or this message would find
    // no server.
    EXPECT_EQ(SendToRunningInstance(folder, L"/tmp/a.ofx", kQuick, error), HandOffResult::Sent);
    EXPECT_TRUE(received.WaitFor(1));
}

TEST_F(InstanceTest, SocketWithWiderModeOrOtherOwnerIsRefused) {
    const std::string folder = Folder();
    const std::string socketPath = folder + "/" + kPipeName;
    Received received;
    PipeServer server;
    std::wstring error;
    ASSERT_TRUE(server.Start(folder, received.Handler(), error));

    // The server goes on listening, so the refusal comes from the look at the socket file and not
    // from a failed connection.
    chmod(socketPath.c_str(), 0666);
    EXPECT_EQ(SendToRunningInstance(folder, L"/tmp/a.ofx", kQuick, error), HandOffResult::Refused);
    EXPECT_NE(error.find(L"mode 0666"), std::wstring::npos) << testing::PrintToString(error);
    EXPECT_NE(Log().find("app.instance | pipe "), std::string::npos) << Log();

    if (geteuid() != 0) GTEST_SKIP() << "changing the owner needs root";
    // With the mode narrow again, the owner alone decides the next result.
    chmod(socketPath.c_str(), 0600);
    ASSERT_EQ(lchown(socketPath.c_str(), 65534, 65534), 0);
    EXPECT_EQ(SendToRunningInstance(folder, L"/tmp/a.ofx", kQuick, error), HandOffResult::Refused);
    EXPECT_NE(error.find(L"owned by uid 65534"), std::wstring::npos) << testing::PrintToString(error);
    server.Stop();
    EXPECT_TRUE(received.paths.empty());
}

TEST_F(InstanceTest, StopEndsAWaitForASilentClient) {
    const std::string folder = Folder();
    Received received;
    PipeServer server;
    std::wstring error;
    ASSERT_TRUE(server.Start(folder, received.Handler(), error));
    const int fd = RawClient(folder);  // connects and says nothing
    // Gives the server time to accept the client and start waiting for its message, which is the
    // state Stop has to break.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto before = std::chrono::steady_clock::now();
    server.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
    close(fd);
}

TEST_F(InstanceTest, SilentClientIsDroppedAfterItsTimeOut) {
    const std::string folder = Folder();
    Received received;
    PipeServer server;
    // Set before Start, so that it holds from the first client on.
    server.SetClientTimeout(std::chrono::milliseconds(100));
    std::wstring error;
    ASSERT_TRUE(server.Start(folder, received.Handler(), error));
    const int silent = RawClient(folder);
    EXPECT_EQ(SendToRunningInstance(folder, L"/tmp/b.ofx", kQuick, error), HandOffResult::Sent);
    EXPECT_TRUE(received.WaitFor(1));
    // The silent client is closed only after the wait for the path, so its hanging up cannot be
    // what freed the server.
    close(silent);
}

}  // namespace
}  // namespace app
