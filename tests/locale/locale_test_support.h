// Helpers of the text-table tests: private folders of language files.
#pragma once

#include <fstream>
#include <string>
#include <string_view>

#include "platform/path.h"

namespace locale_test {

inline const std::string kData = std::string(OSTRILLA_TEST_DATA) + "/locale";

inline void WriteBytes(const std::string& path, std::string_view bytes) {
    // Binary mode writes line breaks as given, and an earlier file is replaced whole. A failed
    // open is not reported here.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty string, the same as an empty file.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// UTF-8 with its byte-order mark.
inline void WriteUtf8Lan(const std::string& path, std::string_view text) {
    WriteBytes(path, "\xEF\xBB\xBF" + std::string(text));
}

inline std::wstring Wide(const platform::TempFolder& folder) {
    return platform::FromNativePath(folder.path());
}

}  // namespace locale_test
