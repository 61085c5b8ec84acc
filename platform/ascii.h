// The one ASCII case fold of the program: A-Z and a-z only, whatever the
// process locale says, for bytes and for wide text alike.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

namespace platform {

template <typename Char>
requires std::is_integral_v<Char>
constexpr Char AsciiLower(Char c) {
    return (c >= Char('A') && c <= Char('Z')) ? Char(c - Char('A') + Char('a')) : c;
}

template <typename Char>
requires std::is_integral_v<Char>
constexpr Char AsciiUpper(Char c) {
    return (c >= Char('a') && c <= Char('z')) ? Char(c - Char('a') + Char('A')) : c;
}

namespace detail {
template <typename Char, typename Fold>
std::basic_string<Char> FoldEach(std::basic_string_view<Char> text, Fold fold) {
    std::basic_string<Char> out(text);
    for (Char& c : out) c = fold(c);
    return out;
}
}  // namespace detail

inline std::string AsciiLower(std::string_view text) { return detail::FoldEach(text, AsciiLower<char>); }
inline std::string AsciiUpper(std::string_view text) { return detail::FoldEach(text, AsciiUpper<char>); }
inline std::wstring AsciiLower(std::wstring_view text) { return detail::FoldEach(text, AsciiLower<wchar_t>); }
inline std::wstring AsciiUpper(std::wstring_view text) { return detail::FoldEach(text, AsciiUpper<wchar_t>); }

}  // namespace platform
