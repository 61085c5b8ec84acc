// Tag names that all have one FNV-1a value over their 32-bit units: the names
// an attacker would write against a table with that unkeyed hash. Any final
// mixing of such a hash is a bijection, so they collide whatever it is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fin::testing {

// "A" and two CJK letters, then a last character chosen to reach the target
// value; prefixes whose last character would not be a scalar value above
// ASCII are passed over (about 2,000 of them for each name).
inline std::vector<std::wstring> CollidingTagNames(std::size_t count) {
    constexpr std::uint32_t kPrime = 16777619u;
    auto step = [](std::uint32_t h, std::uint32_t c) { return (h ^ c) * kPrime; };
    std::uint32_t inverse = kPrime;  // of the prime, modulo 2^32 (Newton's iteration)
    for (int i = 0; i < 5; ++i) inverse *= 2 - kPrime * inverse;
    const std::uint32_t beforeLast = 0x5EED1234u * inverse;
    std::vector<std::wstring> names;
    const std::uint32_t h0 = step(2166136261u, L'A');
    for (std::uint32_t a = 0x4E00; a < 0x9FFF && names.size() < count; ++a) {
        const std::uint32_t h1 = step(h0, a);
        for (std::uint32_t b = 0x4E00; b < 0x9FFF && names.size() < count; ++b) {
            const std::uint32_t last = step(h1, b) ^ beforeLast;
            if (last < 0x80 || last > 0x10FFFF || (last >= 0xD800 && last <= 0xDFFF)) continue;
            names.push_back({L'A', wchar_t(a), wchar_t(b), wchar_t(last)});
        }
    }
    return names;
}

}  // namespace fin::testing
