// The kit's PNG decoder on arbitrary bytes, then a re-encode round trip.
#include "kit_decode_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::FuzzKitDecode(picture::kTypePng, data, size);
    return 0;
}
