/*
 * Sums millionths with the compiler's overflow check, for plain values and for Amounts.
 */
#include "fin/money.h"

#include <limits>

namespace fin {

std::int64_t AddMillionths(std::int64_t a, std::int64_t b, bool* overflowed) {
    std::int64_t r;
    if (__builtin_add_overflow(a, b, &r)) {
        if (overflowed) *overflowed = true;
        // Only operands of equal sign can overflow, so b's sign picks the limit.
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    return r;
}

void AccumulateAmount(Amount& a, const Amount& b, bool* overflowed) {
    a.value = AddMillionths(a.value, b.value, overflowed);
    a.present = true;
}

}  // namespace fin
