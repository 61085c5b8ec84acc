/*
 * Supplies the process key for the SipHash hasher and hashes wide text with it, one 32-bit unit
 * per character.
 */
#include "fin/keyed_hash.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace fin {

namespace {

struct ProcessKey {
    std::uint64_t k0 = 0, k1 = 0;
};

ProcessKey ReadProcessKey() {
    unsigned char bytes[16];
    std::size_t got = 0;
    // getrandom may return fewer bytes than asked for, so the loop continues after those already
    // read.
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ProcessKey key;
    if (got == sizeof bytes) {
        std::memcpy(&key.k0, bytes, 8);
        std::memcpy(&key.k1, bytes + 8, 8);
        return key;
    }
    // No random source: still different per run, though guessable.
    key.k0 = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    key.k1 = (static_cast<std::uint64_t>(getpid()) << 32) ^ reinterpret_cast<std::uintptr_t>(&key);
    return key;
}

const ProcessKey& TheKey() {
    // Initialised once, even when threads arrive together. The key must not change while the
    // process runs, or equal texts would hash differently and table lookups would miss.
    static const ProcessKey key = ReadProcessKey();
    return key;
}

}  // namespace

KeyedHash::KeyedHash() : SipHasher<1, 3>(TheKey().k0, TheKey().k1) {}

std::uint64_t KeyedHashOf(std::wstring_view text) {
    KeyedHash h;
    for (wchar_t c : text) h.Add(static_cast<std::uint32_t>(c));
    return h.Finish();
}

}  // namespace fin
