// An amount of money or a quantity, and its saturating sum.
#pragma once

#include <cstdint>

namespace fin {

// A count of millionths (12.34 is 12'340'000) and whether it was given.
struct Amount {
    std::int64_t value = 0;
    bool present = false;

    static Amount Of(std::int64_t millionths) { return Amount{millionths, true}; }
    friend bool operator==(const Amount&, const Amount&) = default;
};

// a + b without overflow: saturates at the int64 limits and sets *overflowed.
std::int64_t AddMillionths(std::int64_t a, std::int64_t b, bool* overflowed = nullptr);
// Adds b's value to a (saturating); a becomes present.
void AccumulateAmount(Amount& a, const Amount& b, bool* overflowed = nullptr);

}  // namespace fin
