// The kit's GIF decoder on arbitrary bytes, then a re-encode round trip.
#include "kit_decode_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::FuzzKitDecode(picture::kTypeGif, data, size);
    return 0;
}
