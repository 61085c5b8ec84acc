#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

constexpr std::size_t kChunk = 4u << 20;  // at most 4 MiB per system call

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) close(fd);
    }
};

}  // namespace

ReadResult ReadFile(const std::string& path, std::string& bytes, std::uint64_t maxBytes) {
    bytes.clear();
    // O_NONBLOCK: opening a FIFO must not wait for a writer; the type check follows.
    Fd f{open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (f.fd < 0) return ReadResult::CannotOpen;
    struct stat st {};
    if (fstat(f.fd, &st) != 0) return ReadResult::CannotStat;
    if (!S_ISREG(st.st_mode)) return ReadResult::NotRegular;
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    if (size > maxBytes) return ReadResult::TooLarge;
    int flags = fcntl(f.fd, F_GETFL);
    if (flags >= 0) fcntl(f.fd, F_SETFL, flags & ~O_NONBLOCK);
    bytes.resize(size);
    std::size_t done = 0;
    while (done < size) {
        std::size_t want = std::min<std::size_t>(kChunk, size - done);
        ssize_t n = read(f.fd, bytes.data() + done, want);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            bytes.resize(done);
            return ReadResult::ReadError;  // failed, or the file shrank
        }
        done += static_cast<std::size_t>(n);
    }
    return ReadResult::Ok;
}

namespace {

// forcedMode < 0: a new file gets 0666 & ~umask, a replaced one keeps its bits.
WriteResult WriteAtomic(const std::string& target, std::string_view bytes, int forcedMode) {
    // A temporary file beside the target, flushed and then renamed over it: a
    // crash or a full disk never leaves a half-written file under the target's
    // name, and rename within one folder is atomic.
    struct stat st {};
    mode_t mode = 0666;
    bool keepMode = false;
    if (lstat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return WriteResult::CannotReplace;
        // Judge by the mode bits, not access(): root would be told yes.
        const bool writable = (st.st_uid == geteuid())   ? (st.st_mode & S_IWUSR)
                              : (st.st_gid == getegid()) ? (st.st_mode & S_IWGRP)
                                                         : (st.st_mode & S_IWOTH);
        if (!writable) return WriteResult::CannotReplace;
        mode = st.st_mode & 07777;
        keepMode = true;
    }
    if (forcedMode >= 0) {
        mode = static_cast<mode_t>(forcedMode);
        keepMode = true;
    }
    const std::string tmp = target + ".tmp";
    if (lstat(tmp.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return WriteResult::CannotCreate;
        unlink(tmp.c_str());  // stale from an earlier run
    }
    Fd f{open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
              keepMode ? (mode & 0777) : 0666)};
    if (f.fd < 0) return WriteResult::CannotCreate;
    if (keepMode) fchmod(f.fd, mode);
    std::size_t done = 0;
    while (done < bytes.size()) {
        std::size_t want = std::min<std::size_t>(kChunk, bytes.size() - done);
        ssize_t n = write(f.fd, bytes.data() + done, want);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            close(f.fd);
            f.fd = -1;
            unlink(tmp.c_str());
            return WriteResult::WriteError;
        }
        done += static_cast<std::size_t>(n);
    }
    if (fsync(f.fd) != 0 || close(f.fd) != 0) {
        f.fd = -1;
        unlink(tmp.c_str());
        return WriteResult::WriteError;
    }
    f.fd = -1;
    if (rename(tmp.c_str(), target.c_str()) != 0) {
        unlink(tmp.c_str());
        return WriteResult::CannotReplace;
    }
    return WriteResult::Ok;
}

}  // namespace

WriteResult WriteFileAtomic(const std::string& target, std::string_view bytes) {
    return WriteAtomic(target, bytes, -1);
}

WriteResult WriteFileAtomic(const std::string& target, std::string_view bytes, unsigned mode) {
    return WriteAtomic(target, bytes, static_cast<int>(mode & 07777));
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) && access(path.c_str(), X_OK) == 0;
}

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

}  // namespace platform
