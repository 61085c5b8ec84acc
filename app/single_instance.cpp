/*
 * Decides whether this process is the first instance by taking an exclusive flock on a file. The
 * descriptor kept in fd_ carries the lock: it stays open as long as the object lives, and closing
 * it lets the lock go.
 */
#include "app/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/runtime_folder.h"
#include "platform/path.h"

namespace app {

SingleInstanceLock::~SingleInstanceLock() {
    if (fd_ >= 0) close(fd_);
}

SingleInstanceLock::State SingleInstanceLock::Acquire(const std::string& folder, std::wstring& error) {
    // A second open of the file would conflict with our own lock, so a repeated call stops here.
    if (fd_ >= 0) return State::First;
    const std::string path = folder + "/" + kInstanceLockName;
    // O_CLOEXEC keeps a program started from this process from inheriting the descriptor, which
    // would hold the lock after we end.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = L"instance lock " + platform::FromNativePath(path) + L" cannot be opened: " +
                platform::FromNativePath(std::strerror(errno));
        LogInstanceProblem(error);
        return State::Unavailable;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        error = L"instance lock " + platform::FromNativePath(path) + L" refused: not a regular file";
        LogInstanceProblem(error);
        return State::Unavailable;
    }
    int rc;
    do rc = flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        fd_ = fd;
        return State::First;
    }
    // Saved first, since close may change errno.
    const int code = errno;
    close(fd);
    if (code == EWOULDBLOCK) return State::AlreadyRunning;
    error = L"instance lock " + platform::FromNativePath(path) + L" cannot be taken: " +
            platform::FromNativePath(std::strerror(code));
    LogInstanceProblem(error);
    return State::Unavailable;
}

}  // namespace app
