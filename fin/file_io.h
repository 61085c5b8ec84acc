// Whole-file input and atomic output. Error texts are a fixed English phrase
// followed by the path the caller passed.
#pragma once

#include <cstdint>
#include <new>
#include <string>

#include "platform/memory.h"

namespace fin {

constexpr std::uint64_t kMaxInputBytes = 536870912;  // 512 MiB

// Running out of memory gives "not enough memory to read <path>" and no bytes.
bool ReadWholeFile(const std::wstring& path, std::string& bytes, std::wstring& error);
bool WriteFileAtomic(const std::wstring& path, const std::string& bytes, std::wstring& error);
// The source file's bytes to the path by the same rule.
bool CopyFileAtomic(const std::wstring& source, const std::wstring& path, std::wstring& error);
bool WriteUtf8File(const std::wstring& path, const std::wstring& text, bool byteOrderMark,
                   std::wstring& error);

// The errors of a read or a write that ran out of memory.
std::wstring NotEnoughMemoryToRead(const std::wstring& path);
std::wstring NotEnoughMemoryToWrite(const std::wstring& path);

// Runs write() (which makes the file at `path` atomically or not at all); when
// memory runs out in it the error is NotEnoughMemoryToWrite and the result false.
template <typename Write>
bool WriteWithinMemory(const std::wstring& path, std::wstring& error, Write&& write) {
    try {
        platform::RecoverableAllocations recoverable;
        return write();
    } catch (const std::bad_alloc&) {
        error = NotEnoughMemoryToWrite(path);
        return false;
    }
}

}  // namespace fin
