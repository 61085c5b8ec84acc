// SHA-1 (FIPS 180-1): a 20-byte digest of a byte buffer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace diag {

struct Sha1Context {
    std::uint32_t state[5];
    std::uint64_t bitCount;
    std::uint8_t block[64];
};

using Sha1Hash = std::array<std::uint8_t, 20>;

void Sha1Init(Sha1Context& context);
void Sha1Update(Sha1Context& context, const void* data, std::size_t length);
Sha1Hash Sha1Final(Sha1Context& context);
// One 64-byte block into the chaining state.
void Sha1Transform(std::uint32_t state[5], const std::uint8_t block[64]);

Sha1Hash Sha1Digest(const void* data, std::size_t length);

}  // namespace diag
