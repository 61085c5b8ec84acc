// The kit's JPEG 2000 (JP2 or a bare code stream) decoder on arbitrary bytes.
#include "kit_decode_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::FuzzKitDecode(picture::kTypeJp2, data, size);
    return 0;
}
