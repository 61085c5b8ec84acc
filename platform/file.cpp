#include "platform/file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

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

// Writes every byte; false on a failed write.
bool WriteAll(int fd, const char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const std::size_t want = std::min<std::size_t>(kChunk, size - done);
        const ssize_t n = write(fd, data + done, want);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A "<target>.tmp" found before a write is removed when a run of ours left
// it and is gone: a regular file of our user that no writer holds locked. One
// that a live writer holds, or that is not ours, stays and the write is
// refused.
bool RemoveStaleTmp(const std::string& tmp) {
    Fd f{open(tmp.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY)};
    struct stat st {};
    if (f.fd < 0) {
        // A link (ours to remove: it cannot be a writer's file) or already gone.
        if (lstat(tmp.c_str(), &st) != 0) return errno == ENOENT;
        return S_ISLNK(st.st_mode) && st.st_uid == geteuid() && unlink(tmp.c_str()) == 0;
    }
    if (fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) return false;
    if (flock(f.fd, LOCK_EX | LOCK_NB) != 0) return false;  // a live writer holds it
    // Still the same file under the name: then it is the stale one.
    struct stat now {};
    if (lstat(tmp.c_str(), &now) != 0 || now.st_ino != st.st_ino || now.st_dev != st.st_dev) return false;
    return unlink(tmp.c_str()) == 0;
}

// The replace rule of every output: a temporary file beside the target,
// flushed and then renamed over it, so a crash or a full disk never leaves a
// half-written file under the target's name (rename within one folder is
// atomic). fill writes the content into the open temporary file and returns
// the result that stops the write, or Ok. forcedMode < 0: a new file gets
// 0666 & ~umask and a replaced one keeps its bits; else the file gets exactly
// forcedMode, never readable by others in between.
template <typename Fill>
WriteResult ReplaceAtomically(const std::string& target, int forcedMode, Fill fill) {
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
    if (lstat(tmp.c_str(), &st) == 0 && !RemoveStaleTmp(tmp)) return WriteResult::CannotCreate;
    // Exclusive and without following links: a name planted in between is refused.
    Fd f{open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
              keepMode ? (mode & 0777) : 0666)};
    if (f.fd < 0) return WriteResult::CannotCreate;
    // Held until the file is renamed or removed: it tells a later run that
    // this one is alive. Before it was taken, another run may have found the
    // new file unlocked and removed it as stale: then the name is no longer
    // ours, and the write stops without touching it.
    struct stat mine {
    }, named{};
    if (flock(f.fd, LOCK_EX | LOCK_NB) != 0 || fstat(f.fd, &mine) != 0 || lstat(tmp.c_str(), &named) != 0 ||
        mine.st_ino != named.st_ino || mine.st_dev != named.st_dev)
        return WriteResult::CannotCreate;
    if (keepMode) fchmod(f.fd, mode);
    const WriteResult filled = fill(f.fd);
    if (filled != WriteResult::Ok) {
        unlink(tmp.c_str());
        return filled;
    }
    const bool flushed = fsync(f.fd) == 0;
    const bool closed = close(f.fd) == 0;
    f.fd = -1;
    if (!flushed || !closed) {
        unlink(tmp.c_str());
        return WriteResult::WriteError;
    }
    if (rename(tmp.c_str(), target.c_str()) != 0) {
        unlink(tmp.c_str());
        return WriteResult::CannotReplace;
    }
    return WriteResult::Ok;
}

WriteResult WriteBytesAtomically(const std::string& target, std::string_view bytes, int forcedMode) {
    return ReplaceAtomically(target, forcedMode, [bytes](int fd) {
        return WriteAll(fd, bytes.data(), bytes.size()) ? WriteResult::Ok : WriteResult::WriteError;
    });
}

}  // namespace

WriteResult WriteFileAtomic(const std::string& target, std::string_view bytes) {
    return WriteBytesAtomically(target, bytes, -1);
}

WriteResult WriteFileAtomic(const std::string& target, std::string_view bytes, unsigned mode) {
    return WriteBytesAtomically(target, bytes, static_cast<int>(mode & 07777));
}

bool RemoveStalePending(const std::string& target) {
    const std::string tmp = target + ".tmp";
    struct stat st {};
    return lstat(tmp.c_str(), &st) != 0 || RemoveStaleTmp(tmp);
}

WriteResult CopyFileAtomic(const std::string& source, const std::string& target) {
    Fd in{open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY)};
    struct stat st {};
    if (in.fd < 0 || fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode)) return WriteResult::CannotReadSource;
    return ReplaceAtomically(target, -1, [&in](int fd) {
        std::vector<char> buf(1u << 20);
        for (;;) {
            const ssize_t n = read(in.fd, buf.data(), buf.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return WriteResult::CannotReadSource;
            if (n == 0) return WriteResult::Ok;
            if (!WriteAll(fd, buf.data(), static_cast<std::size_t>(n))) return WriteResult::WriteError;
        }
    });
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

bool CanReadFile(const std::string& path) {
    Fd f{open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (f.fd < 0) return false;
    struct stat st {};
    char c;
    return fstat(f.fd, &st) == 0 && S_ISREG(st.st_mode) && read(f.fd, &c, 1) >= 0;
}

bool CreateFolders(const std::string& path) {
    if (path.empty()) return false;
    if (Exists(path)) return IsDirectory(path);
    for (std::size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/') continue;
        const std::string part = path.substr(0, pos);
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    return IsDirectory(path);
}

}  // namespace platform
