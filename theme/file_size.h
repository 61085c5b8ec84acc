// The size of a file, or 0 when it cannot be opened.
#pragma once

#include <cstdint>
#include <string>

namespace theme {

// Only regular files have a size here: anything else (a folder, a pipe, a
// device) answers 0 without being read.
std::uint64_t QueryFileSize(const std::wstring& path);

}  // namespace theme
