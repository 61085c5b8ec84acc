/*
 * Helpers that clean up text, turn hex digits into bytes and count processors; they keep no state.
 */
#include "app/shell_routines.h"

#include <unistd.h>

#include "fin/text.h"

namespace app {

// Quotes go before white space, so a quote behind a leading blank stays. A lone quote gives an
// empty text.
std::wstring StripQuotesAndTrim(std::wstring_view text) {
    if (!text.empty() && text.front() == L'"') text.remove_prefix(1);
    if (!text.empty() && text.back() == L'"') text.remove_suffix(1);
    return fin::Trim(text);
}

namespace {
std::uint8_t HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return static_cast<std::uint8_t>(c - L'0');
    if (c >= L'A' && c <= L'F') return static_cast<std::uint8_t>(c - L'A' + 10);
    if (c >= L'a' && c <= L'f') return static_cast<std::uint8_t>(c - L'a' + 10);
    return 0;
}
}  // namespace

// For example, "4F7" gives the single byte 0x4F.
std::vector<std::uint8_t> ParseHexBytes(std::wstring_view hex) {
    std::vector<std::uint8_t> bytes(hex.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>((HexDigit(hex[2 * i]) << 4) | HexDigit(hex[2 * i + 1]));
    return bytes;
}

unsigned GetProcessorCount() {
    // sysconf gives -1 on failure, which becomes 1.
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<unsigned>(n) : 1u;
}

}  // namespace app
