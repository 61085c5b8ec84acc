// Whole-file reading and atomic replacement on POSIX. Callers turn the result
// codes into their own messages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

enum class ReadResult { Ok, CannotOpen, NotRegular, CannotStat, TooLarge, ReadError };

// Reads a regular file whole (FIFOs, devices and folders are refused before
// any blocking read). maxBytes bounds the size.
ReadResult ReadFile(const std::string& path, std::string& bytes, std::uint64_t maxBytes);

enum class WriteResult { Ok, CannotCreate, WriteError, CannotReplace, CannotReadSource };

// Writes "<target>.tmp" exclusively (a stale one is removed first, see
// RemoveStalePending), fsyncs it and renames it over the target. A target that exists but is not a regular
// writable file (by its mode bits, so root is refused too) is refused with
// CannotReplace. On any failure the .tmp is gone and the target is untouched.
// New files get mode 0666 & ~umask; a replaced target keeps its permission bits.
WriteResult WriteFileAtomic(const std::string& target, std::string_view bytes);
// The same, but the new file gets exactly `mode` (e.g. 0600), whatever the
// target's mode was; the file is never readable by others in between.
WriteResult WriteFileAtomic(const std::string& target, std::string_view bytes, unsigned mode);
// Removes a "<target>.tmp" that a run of ours left when it was killed: a
// regular file (or link) of our user that no live writer holds locked. True
// when there is none afterwards; one held by a live writer, or not ours, stays.
bool RemoveStalePending(const std::string& target);
// The same as WriteFileAtomic with the bytes of a regular file (not followed when it is a link);
// CannotReadSource when it cannot be read whole.
WriteResult CopyFileAtomic(const std::string& source, const std::string& target);

// True when the path names a regular file.
bool IsRegularFile(const std::string& path);
// True when the path names a regular file with an execute bit for us.
bool IsExecutableFile(const std::string& path);
bool IsDirectory(const std::string& path);
bool Exists(const std::string& path);
// True when the path is a regular file that gives its first byte (or is empty).
bool CanReadFile(const std::string& path);
// Creates the folder and the missing ones above it (mode 0777 & ~umask);
// true when it is a folder afterwards.
bool CreateFolders(const std::string& path);

}  // namespace platform
