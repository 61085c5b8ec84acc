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

enum class WriteResult { Ok, CannotCreate, WriteError, CannotReplace };

// Writes "<target>.tmp" exclusively (a stale one is removed first), fsyncs it
// and renames it over the target. A target that exists but is not a regular
// writable file (by its mode bits, so root is refused too) is refused with
// CannotReplace. On any failure the .tmp is gone and the target is untouched.
// New files get mode 0666 & ~umask; a replaced target keeps its permission bits.
WriteResult WriteFileAtomic(const std::string& target, std::string_view bytes);
// The same, but the new file gets exactly `mode` (e.g. 0600), whatever the
// target's mode was; the file is never readable by others in between.
WriteResult WriteFileAtomic(const std::string& target, std::string_view bytes, unsigned mode);

// True when the path names a regular file.
bool IsRegularFile(const std::string& path);
// True when the path names a regular file with an execute bit for us.
bool IsExecutableFile(const std::string& path);
bool IsDirectory(const std::string& path);
bool Exists(const std::string& path);

}  // namespace platform
