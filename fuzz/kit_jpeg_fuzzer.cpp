// The kit's JPEG decoder on arbitrary bytes, then a re-encode round trip.
#include "kit_decode_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::FuzzKitDecode(picture::kTypeJpeg, data, size);
    return 0;
}
