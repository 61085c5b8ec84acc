// SipHash over 32-bit units with a random key per process, for hash tables
// whose keys come from input files: without the key a crafted file can make
// every key land in one bucket and each lookup walk all the others.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fin {

template <int CompressionRounds, int FinalRounds>
class SipHasher {
public:
    SipHasher(std::uint64_t k0, std::uint64_t k1)
        : v0_(k0 ^ 0x736f6d6570736575ull),
          v1_(k1 ^ 0x646f72616e646f6dull),
          v2_(k0 ^ 0x6c7967656e657261ull),
          v3_(k1 ^ 0x7465646279746573ull) {}

    // One unit, as its four bytes in little-endian order.
    void Add(std::uint32_t unit) {
        if (!half_) {
            pending_ = unit;
            half_ = true;
        } else {
            Compress(pending_ | (std::uint64_t(unit) << 32));
            half_ = false;
        }
        bytes_ += 4;
    }

    std::uint64_t Finish() {
        const std::uint64_t last = (bytes_ << 56) | (half_ ? pending_ : 0);
        Compress(last);
        v2_ ^= 0xff;
        for (int i = 0; i < FinalRounds; ++i) Round();
        return v0_ ^ v1_ ^ v2_ ^ v3_;
    }

private:
    static std::uint64_t Rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }
    void Round() {
        v0_ += v1_;
        v1_ = Rotl(v1_, 13) ^ v0_;
        v0_ = Rotl(v0_, 32);
        v2_ += v3_;
        v3_ = Rotl(v3_, 16) ^ v2_;
        v0_ += v3_;
        v3_ = Rotl(v3_, 21) ^ v0_;
        v2_ += v1_;
        v1_ = Rotl(v1_, 17) ^ v2_;
        v2_ = Rotl(v2_, 32);
    }
    void Compress(std::uint64_t m) {
        v3_ ^= m;
        for (int i = 0; i < CompressionRounds; ++i) Round();
        v0_ ^= m;
    }

    std::uint64_t v0_, v1_, v2_, v3_;
    std::uint64_t pending_ = 0;
    std::uint64_t bytes_ = 0;
    bool half_ = false;
};

// SipHash-1-3 keyed with this process's random key (read once from the system).
class KeyedHash : public SipHasher<1, 3> {
public:
    KeyedHash();
};

// The keyed hash of the text's units.
std::uint64_t KeyedHashOf(std::wstring_view text);

// For hash tables keyed by texts from input files, so that crafted keys
// cannot be made to share a bucket.
struct KeyedTextHash {
    std::size_t operator()(std::wstring_view text) const {
        return static_cast<std::size_t>(KeyedHashOf(text));
    }
};

}  // namespace fin
