// The EXIF walkers on arbitrary bytes: the JPEG segment walk, the frame
// size, the IFD0 rewrite, the orientation read and write and the IFD1
// thumbnail search, all on the input taken first as a JPEG and then as a
// block of its own.
#include <cstdlib>
#include <string_view>

#include "picture/exif.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    picture::GetJpegImageSize(bytes);
    picture::ExifBlock fromJpeg;
    if (picture::FindExifSegment(bytes, fromJpeg) && fromJpeg.size() + 4 > size) std::abort();

    picture::ExifBlock block(data, data + size);
    for (picture::ExifBlock* b : {&block, &fromJpeg}) {
        const std::size_t before = b->size();
        picture::PrepareExifForOutput(*b, 300);
        if (b->size() != before) std::abort();  // a rewrite never moves or grows the block
        std::size_t offset = 0, length = 0;
        if (picture::LocateExifThumbnail(*b, offset, length) &&
            (offset > b->size() || length > b->size() - offset))
            std::abort();
        picture::ReadExifOrientation(b->data(), b->size(), 0);
        picture::ReadExifOrientation(b->data(), b->size(), 3);
    }
    std::vector<std::uint8_t> raw(data, data + size);
    picture::ReadExifOrientation(raw.data(), raw.size(), 8);
    return 0;
}
