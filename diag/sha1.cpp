/*
 * Computes SHA-1 over data that may arrive in pieces. Sha1Init comes first, then any number of
 * Sha1Update calls, then Sha1Final, which pads through Sha1Update and so spends the context;
 * Sha1Digest does all this for one buffer. Full blocks go through Sha1Transform, and fewer than 64
 * bytes wait in the context between calls.
 */
#include "diag/sha1.h"

#include <cstring>

namespace diag {
namespace {

// n must be 1 to 31: with 0 the right shift would be by 32, which is undefined.
constexpr std::uint32_t Rotl(std::uint32_t v, int n) { return v << n | v >> (32 - n); }

}  // namespace

void Sha1Transform(std::uint32_t state[5], const std::uint8_t block[64]) {
    std::uint32_t w[80];
    // Words are big-endian whatever the machine: bytes 61 62 63 80 give 0x61626380.
    for (int i = 0; i < 16; ++i)
        w[i] = std::uint32_t{block[4 * i]} << 24 | std::uint32_t{block[4 * i + 1]} << 16 |
               std::uint32_t{block[4 * i + 2]} << 8 | block[4 * i + 3];
    for (int i = 16; i < 80; ++i) w[i] = Rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);

    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (int i = 0; i < 80; ++i) {
        std::uint32_t f, k;
        if (i < 20)
            f = (b & c) | (~b & d), k = 0x5A827999;
        else if (i < 40)
            f = b ^ c ^ d, k = 0x6ED9EBA1;
        else if (i < 60)
            f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDC;
        else
            f = b ^ c ^ d, k = 0xCA62C1D6;
        const std::uint32_t t = Rotl(a, 5) + f + e + k + w[i];
        // The order matters: each variable takes its neighbour's value before that one is
        // overwritten.
        e = d, d = c, c = Rotl(b, 30), b = a, a = t;
    }
    state[0] += a, state[1] += b, state[2] += c, state[3] += d, state[4] += e;
}

void Sha1Init(Sha1Context& context) {
    context.state[0] = 0x67452301;
    context.state[1] = 0xEFCDAB89;
    context.state[2] = 0x98BADCFE;
    context.state[3] = 0x10325476;
    context.state[4] = 0xC3D2E1F0;
    context.bitCount = 0;
}

void Sha1Update(Sha1Context& context, const void* data, std::size_t length) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    // The fill level is not stored but follows from the bit count, so it must be read before the
    // count grows. With 60 bytes waiting and 10 new ones, 4 complete the block and 6 start the
    // next.
    std::size_t used = static_cast<std::size_t>(context.bitCount / 8 % 64);
    context.bitCount += static_cast<std::uint64_t>(length) * 8;
    if (used > 0) {
        const std::size_t take = length < 64 - used ? length : 64 - used;
        std::memcpy(context.block + used, p, take);
        p += take, length -= take, used += take;
        if (used < 64) return;
        Sha1Transform(context.state, context.block);
    }
    for (; length >= 64; p += 64, length -= 64) Sha1Transform(context.state, p);
    if (length > 0) std::memcpy(context.block, p, length);
}

Sha1Hash Sha1Final(Sha1Context& context) {
    // Saved first, because the padding calls below raise bitCount too.
    const std::uint64_t bits = context.bitCount;
    // 0x80, zeros up to 56 bytes in the block, then the bit count big-endian.
    static const std::uint8_t pad[64] = {0x80};
    const std::size_t used = static_cast<std::size_t>(bits / 8 % 64);
    // Leaves room for the 8 length bytes: 3 used bytes take 53 of padding, while 60 take 60 and
    // run into a second block.
    Sha1Update(context, pad, used < 56 ? 56 - used : 120 - used);
    std::uint8_t length[8];
    for (int i = 0; i < 8; ++i) length[i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
    Sha1Update(context, length, 8);
    Sha1Hash out;
    for (int i = 0; i < 20; ++i)
        out[i] = static_cast<std::uint8_t>(context.state[i / 4] >> (24 - 8 * (i % 4)));
    return out;
}

Sha1Hash Sha1Digest(const void* data, std::size_t length) {
    Sha1Context context;
    Sha1Init(context);
    Sha1Update(context, data, length);
    return Sha1Final(context);
}

}  // namespace diag
