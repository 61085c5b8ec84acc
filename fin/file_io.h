// Whole-file input and atomic output. Error texts are a fixed English phrase
// followed by the path the caller passed.
#pragma once

#include <cstdint>
#include <string>

namespace fin {

constexpr std::uint64_t kMaxInputBytes = 536870912;  // 512 MiB

bool ReadWholeFile(const std::wstring& path, std::string& bytes, std::wstring& error);
bool WriteFileAtomic(const std::wstring& path, const std::string& bytes, std::wstring& error);
// The source file's bytes to the path by the same rule.
bool CopyFileAtomic(const std::wstring& source, const std::wstring& path, std::wstring& error);
bool WriteUtf8File(const std::wstring& path, const std::wstring& text, bool byteOrderMark,
                   std::wstring& error);

}  // namespace fin
