/*
 * Reads and writes whole files through the platform layer and turns its result codes into error
 * texts that name the path. The functions return false on a reported failure and leave error
 * untouched on success, so the return value has to be checked first. Both atomic writers share
 * Written for their messages.
 */
#include "fin/file_io.h"

#include <new>

#include "platform/file.h"
#include "platform/memory.h"
#include "platform/path.h"
#include "platform/utf.h"

namespace fin {

std::wstring NotEnoughMemoryToRead(const std::wstring& path) { return L"not enough memory to read " + path; }
std::wstring NotEnoughMemoryToWrite(const std::wstring& path) {
    return L"not enough memory to write " + path;
}

bool ReadWholeFile(const std::wstring& path, std::string& bytes, std::wstring& error) {
    platform::ReadResult result;
    try {
        platform::RecoverableAllocations recoverable;
        result = platform::ReadFile(platform::ToNativePath(path), bytes, kMaxInputBytes);
    } catch (const std::bad_alloc&) {
        // The guard is already gone here, as leaving the try block destroyed it. Swapping with a
        // new string gives the partial buffer back before the error text needs memory of its own;
        // clear() could keep the capacity.
        std::string().swap(bytes);
        error = NotEnoughMemoryToRead(path);
        return false;
    }
    switch (result) {
        case platform::ReadResult::Ok: return true;
        case platform::ReadResult::CannotOpen:
        case platform::ReadResult::NotRegular: error = L"Cannot open file: " + path; break;
        case platform::ReadResult::CannotStat: error = L"Cannot read the size of: " + path; break;
        case platform::ReadResult::TooLarge:
            // The size in this text is fixed, so it has to change together with kMaxInputBytes.
            error = L"File is too large to process (over 512 MB): " + path;
            break;
        case platform::ReadResult::ReadError: error = L"Read error in: " + path; break;
    }
    return false;
}

namespace {

// source appears only in the message for an unreadable source, so a plain write passes it empty.
bool Written(platform::WriteResult result, const std::wstring& source, const std::wstring& path,
             std::wstring& error) {
    switch (result) {
        case platform::WriteResult::Ok: return true;
        case platform::WriteResult::CannotCreate: error = L"Cannot create file: " + path; break;
        case platform::WriteResult::WriteError: error = L"Write error in: " + path; break;
        case platform::WriteResult::CannotReplace: error = L"Cannot replace the output file: " + path; break;
        case platform::WriteResult::CannotReadSource: error = L"Cannot open file: " + source; break;
    }
    return false;
}

}  // namespace

bool WriteFileAtomic(const std::wstring& path, const std::string& bytes, std::wstring& error) {
    return Written(platform::WriteFileAtomic(platform::ToNativePath(path), bytes), {}, path, error);
}

bool CopyFileAtomic(const std::wstring& source, const std::wstring& path, std::wstring& error) {
    return Written(platform::CopyFileAtomic(platform::ToNativePath(source), platform::ToNativePath(path)),
                   source, path, error);
}

// Does not catch std::bad_alloc itself; a caller that wants the out-of-memory text wraps the call
// in WriteWithinMemory.
bool WriteUtf8File(const std::wstring& path, const std::wstring& text, bool byteOrderMark,
                   std::wstring& error) {
    // The conversion cannot fail: a value that is no Unicode scalar becomes U+FFFD.
    std::string bytes;
    if (byteOrderMark) bytes = "\xEF\xBB\xBF";
    bytes += platform::WideToUtf8(text);
    return WriteFileAtomic(path, bytes, error);
}

}  // namespace fin
