// The HEIF box walk that finds the EXIF item, on arbitrary files: a block
// it gives begins "Exif", two zero bytes and a TIFF header.
#include <cstdlib>
#include <cstring>

#include "fuzz_memfile.h"
#include "picture/exif.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemFile file(data, size);
    picture::ExifBlock block;
    if (picture::ReadHeicExif(file.path(), block)) {
        if (block.size() < 10 || std::memcmp(block.data(), "Exif\0\0", 6) != 0) std::abort();
        if (std::memcmp(block.data() + 6, "II", 2) != 0 && std::memcmp(block.data() + 6, "MM", 2) != 0)
            std::abort();
    } else if (!block.empty()) {
        std::abort();
    }
    return 0;
}
