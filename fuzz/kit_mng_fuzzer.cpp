// The kit's MNG and JNG decoder on arbitrary bytes.
#include "kit_decode_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::FuzzKitDecode(picture::kTypeMng, data, size);
    return 0;
}
