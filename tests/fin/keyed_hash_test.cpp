#include "fin/keyed_hash.h"

#include <gtest/gtest.h>

namespace fin {
namespace {

// SipHash-2-4 for the key 00 01 .. 0f and the messages 00 01 .. (n-1): the
// published answers for 0 and 8 bytes, and for 12 bytes (a unit left over for
// the last block) the answer of a byte-wise version that gives the published
// one for 15. The same code with one and three rounds is the keyed hash.
TEST(KeyedHash, SipHashKnownAnswers) {
    const std::uint64_t k0 = 0x0706050403020100ull, k1 = 0x0f0e0d0c0b0a0908ull;
    SipHasher<2, 4> empty(k0, k1);
    EXPECT_EQ(empty.Finish(), 0x726fdb47dd0e0e31ull);
    SipHasher<2, 4> eight(k0, k1);
    eight.Add(0x03020100u);
    eight.Add(0x07060504u);
    EXPECT_EQ(eight.Finish(), 0x93f5f5799a932462ull);
    SipHasher<2, 4> twelve(k0, k1);
    for (std::uint32_t unit : {0x03020100u, 0x07060504u, 0x0b0a0908u}) twelve.Add(unit);
    EXPECT_EQ(twelve.Finish(), 0x751e8fbc860ee5fbull);
}

TEST(KeyedHash, SameTextSameHashWithinTheProcess) {
    EXPECT_EQ(KeyedHashOf(L"STMTTRN"), KeyedHashOf(L"STMTTRN"));
    EXPECT_NE(KeyedHashOf(L"STMTTRN"), KeyedHashOf(L"STMTTRS"));
    EXPECT_NE(KeyedHashOf(L""), KeyedHashOf(std::wstring(1, L'\0')));  // the length counts
}

}  // namespace
}  // namespace fin
