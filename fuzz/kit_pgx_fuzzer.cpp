// The kit's PGX reader on arbitrary bytes: it accepts or refuses, and an
// accepted picture lies within the kit's caps with every pixel readable.
#include "fuzz_kit_check.h"
#include "picture/kit/read_codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CheckDecoder(picture::codec::DecodePgx, data, size);
    return 0;
}
