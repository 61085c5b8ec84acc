// A failing device for the writers' error paths: the write runs in a forked
// child whose files may not grow past a byte limit (RLIMIT_FSIZE). SIGXFSZ is
// ignored there, so a write past the limit fails half-way with EFBIG, as on a
// full disk, instead of killing the child.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>

namespace failing_device {

struct Outcome {
    bool childEnded = false;  // the child exited normally (no crash, no signal)
    bool reportedOk = false;  // what the write returned
    std::string error;        // the error text the write gave, as UTF-8
};

// Runs write() (returning {ok, error text}) under the limit in a child.
template <typename Write>
Outcome RunWithFileSizeLimit(rlim_t limit, Write write) {
    Outcome outcome;
    int fds[2];
    if (pipe(fds) != 0) return outcome;
    const pid_t pid = fork();
    if (pid < 0) return outcome;
    if (pid == 0) {
        close(fds[0]);
        signal(SIGXFSZ, SIG_IGN);
        rlimit current{};
        getrlimit(RLIMIT_FSIZE, &current);
        const rlimit limited{limit, current.rlim_max};
        if (setrlimit(RLIMIT_FSIZE, &limited) != 0) _exit(3);
        const std::pair<bool, std::string> result = write();
        const std::string message = (result.first ? "1" : "0") + result.second;
        for (std::size_t done = 0; done < message.size();) {
            const ssize_t n = ::write(fds[1], message.data() + done, message.size() - done);
            if (n <= 0) _exit(4);
            done += static_cast<std::size_t>(n);
        }
        _exit(0);
    }
    close(fds[1]);
    std::string message;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        message.append(buf, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    outcome.childEnded = WIFEXITED(status) && WEXITSTATUS(status) == 0 && !message.empty();
    if (outcome.childEnded) {
        outcome.reportedOk = message[0] == '1';
        outcome.error = message.substr(1);
    }
    return outcome;
}

}  // namespace failing_device
