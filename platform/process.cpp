/*
 * Runs a child program to its end, gathers its output and exit status, and finds programs on PATH.
 * RunProcess prepares the pipe, arguments and environment, then starts the child through
 * posix_spawn or, for dieWithParent, through a fork and exec that sets up the same conditions by
 * hand; a change to those conditions has to be made in both. One loop then waits on the output
 * pipe and the child together until the child is reaped or the deadline passes. Both routes put
 * the child in a process group whose id is its pid, which the time-out kill relies on.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/file.h"

extern char** environ;

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// The descriptor turns readable when the process ends, so one poll can wait for output and exit.
// On -1 RunProcess falls back to calling waitpid at short intervals.
int PidFdOpen(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

// An inherited variable that extra also names is left out: PATH=/bin in environ and PATH=/opt in
// extra give just PATH=/opt. Duplicates inside extra are not merged.
std::vector<std::string> BuildEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const auto& x : extra)
            if (x.substr(0, x.find('=')) == name) replaced = true;
        if (!replaced) env.push_back(std::move(entry));
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// pid must still be unreaped, since its number cannot be reused until waitpid collects it. The
// second kill reaches the child even if it does not lead its own group yet.
void KillGroupAndReap(pid_t pid, int& status) {
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
}

// The fork and exec path of dieWithParent. Between fork and exec the child
// makes only async-signal-safe calls; argv, envp and the paths are ready
// before the fork. An exec failure comes back as errno through a pipe that
// exec closes. Returns 0 or the errno of the failure.
int ForkExecDyingWithParent(const ProcessCommand& launch, char* const argv[], char* const envp[], int outFd,
                            pid_t& pid) {
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return errno;
    const pid_t parent = getpid();
    const char* const program = launch.program.c_str();
    const char* const folder = launch.workingDir.empty() ? nullptr : launch.workingDir.c_str();
    rlimit files{};
    // Bounds the descriptor loop in the child. A limit of 1024 gives 1024; a failed query, or a
    // limit of 1048576 or more, gives 65536.
    const int maxFd = getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < (1u << 20)
                          ? static_cast<int>(files.rlim_cur)
                          : (1 << 16);
    pid = fork();
    if (pid < 0) {
        const int e = errno;
        close(report[0]);
        close(report[1]);
        return e;
    }
    if (pid == 0) {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);  // the parent died before the signal was set
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        // Ignored signals and the blocked mask survive an exec, so both are reset for the new
        // program.
        for (int s = 1; s < NSIG; ++s) sigaction(s, &dfl, nullptr);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        int e = 0;
        const int in = open("/dev/null", O_RDONLY);
        const int out = outFd >= 0 ? outFd : open("/dev/null", O_WRONLY);
        if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) e = errno;
        if (e == 0 && folder && chdir(folder) != 0) e = errno;
        if (e == 0) {
            // Nothing else is inherited; the report pipe stays open until exec.
            if (close_range(3, ~0u, CLOSE_RANGE_CLOEXEC) != 0)  // kernels before 5.11
                for (int fd = 3; fd < maxFd; ++fd) fcntl(fd, F_SETFD, FD_CLOEXEC);
            execve(program, argv, envp);
            e = errno;
        }
        (void)!write(report[1], &e, sizeof e);
        _exit(127);
    }
    // Without this close the read below would find no end of file after a successful exec, and
    // would block.
    close(report[1]);
    setpgid(pid, pid);  // also here, so that a group kill right away finds the group
    int childError = 0;
    ssize_t n;
    while ((n = read(report[0], &childError, sizeof childError)) < 0 && errno == EINTR) {}
    close(report[0]);
    // A full int means that setup or exec failed; the child is reaped here because the caller gets
    // no process to wait for. End of file without data counts as started.
    if (n == sizeof childError) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        return childError != 0 ? childError : ECHILD;
    }
    return 0;
}

}  // namespace

ProcessResult RunProcess(const ProcessCommand& launch, std::chrono::milliseconds timeout) {
    ProcessResult result;
    int outPipe[2] = {-1, -1};
    if (launch.captureOutput && pipe2(outPipe, O_CLOEXEC) != 0) {
        result.startError = std::string("pipe: ") + std::strerror(errno);
        return result;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (launch.captureOutput) {
        posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
        posix_spawn_file_actions_adddup2(&actions, outPipe[1], 2);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    // Has to follow the copies onto 1 and 2, as it also closes the pipe descriptors they are made
    // from.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // The folder changes before the exec, on both start routes, so a relative program path is
    // looked up from workingDir.
    if (!launch.workingDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, launch.workingDir.c_str());

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> argStore;
    argStore.push_back(launch.program);
    argStore.insert(argStore.end(), launch.args.begin(), launch.args.end());
    std::vector<char*> argv;
    // Pointers are taken once argStore is complete; a later push_back could move the strings and
    // leave argv dangling. The same holds for envStore and envp.
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore = BuildEnvironment(launch.extraEnv);
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = -1;
    const int rc = launch.dieWithParent
                       ? ForkExecDyingWithParent(launch, argv.data(), envp.data(),
                                                 launch.captureOutput ? outPipe[1] : -1, pid)
                       : posix_spawn(&pid, launch.program.c_str(), &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (launch.captureOutput) close(outPipe[1]);
    if (rc != 0) {
        if (launch.captureOutput) close(outPipe[0]);
        result.startError = std::strerror(rc);
        return result;
    }
    result.started = true;
    if (launch.captureOutput) fcntl(outPipe[0], F_SETFL, fcntl(outPipe[0], F_GETFL) | O_NONBLOCK);

    const bool limited = timeout.count() > 0;
    const auto deadline = Clock::now() + timeout;
    int pidfd = PidFdOpen(pid);
    int outFd = launch.captureOutput ? outPipe[0] : -1;
    int status = 0;
    bool reaped = false;
    char buf[65536];

    while (!reaped) {
        int waitMs = -1;
        if (limited) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            // left is cut to whole milliseconds, so 0.9 ms remaining counts as 0 and times out.
            if (left <= 0) {
                result.timedOut = true;
                KillGroupAndReap(pid, status);
                reaped = true;
                break;
            }
            // 1 << 30 ms is about 12 days and fits an int; a longer wait goes round the loop
            // again.
            waitMs = static_cast<int>(std::min<long long>(left, 1 << 30));
        }
        if (pidfd < 0) waitMs = (waitMs < 0) ? 20 : std::min(waitMs, 20);  // poll waitpid without a pidfd

        pollfd fds[2];
        int nfds = 0;
        if (outFd >= 0) fds[nfds++] = {outFd, POLLIN, 0};
        if (pidfd >= 0) fds[nfds++] = {pidfd, POLLIN, 0};
        int pr = poll(fds, static_cast<nfds_t>(nfds), waitMs);
        // EINTR goes on to waitpid. Another error leaves the loop with the child unreaped, and the
        // kill after the drain ends it.
        if (pr < 0 && errno != EINTR) break;

        if (outFd >= 0 && pr > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            ssize_t n = read(outFd, buf, sizeof buf);
            if (n > 0) {
                // Reading goes on past the limit so that the child does not block on a full pipe.
                // With a limit of 100 and 90 bytes held, a read of 64 keeps 10; the inner min
                // stops the subtraction from wrapping.
                std::size_t keep = std::min<std::size_t>(
                    static_cast<std::size_t>(n),
                    launch.outputLimit - std::min(launch.outputLimit, result.output.size()));
                result.output.append(buf, keep);
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                // Takes the pipe out of the poll set, as a hung-up pipe would wake poll at once on
                // every round.
                close(outFd);
                outFd = -1;
            }
        }
        pid_t w = waitpid(pid, &status, WNOHANG);
        if (w == pid) reaped = true;
    }
    // Drain what the child wrote before it ended.
    if (outFd >= 0) {
        // The drain must not block: a descendant of the child may still hold the write end, and
        // then no end of file comes.
        fcntl(outFd, F_SETFL, fcntl(outFd, F_GETFL) | O_NONBLOCK);
        ssize_t n;
        while ((n = read(outFd, buf, sizeof buf)) > 0) {
            std::size_t keep = std::min<std::size_t>(
                static_cast<std::size_t>(n),
                launch.outputLimit - std::min(launch.outputLimit, result.output.size()));
            result.output.append(buf, keep);
        }
        close(outFd);
    }
    if (pidfd >= 0) close(pidfd);
    if (!reaped) KillGroupAndReap(pid, status);

    // After a time-out the exit fields keep their defaults, since status may show nothing but our
    // own kill.
    if (!result.timedOut) {
        if (WIFEXITED(status)) {
            result.exited = true;
            result.exitCode = WEXITSTATUS(status);
        } else if (WIFSIGNALED(status)) {
            result.termSignal = WTERMSIG(status);
        }
    }
    return result;
}

std::string FindOnPath(const std::string& name) {
    if (name.empty()) return {};
    if (name.find('/') != std::string::npos) return IsExecutableFile(name) ? name : std::string();
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    // The <= makes a trailing colon count: for "/bin:" start reaches 5, the size, and the empty
    // part there becomes ".". A PATH that is set but empty also searches the current folder, while
    // an unset one uses the default list.
    while (start <= p.size()) {
        std::size_t end = p.find(':', start);
        if (end == std::string::npos) end = p.size();
        std::string dir = p.substr(start, end - start);
        if (dir.empty()) dir = ".";
        std::string candidate = dir + "/" + name;
        if (IsExecutableFile(candidate)) return candidate;
        start = end + 1;
    }
    return {};
}

}  // namespace platform
