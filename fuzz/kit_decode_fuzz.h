// The body shared by the kit's decoder fuzz targets: decode the input as one
// type (first and second frame), and re-encode a small result and decode it
// again. A decoded picture must be valid and within the caps; a failed one
// must be empty.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "picture/kit/limits.h"
#include "picture/kit/ximage.h"

namespace fuzzing {

inline void Check(bool condition) {
    if (!condition) std::abort();
}

inline void FuzzKitDecode(picture::ImageType type, const std::uint8_t* data, std::size_t size) {
    for (std::int32_t frame : {0, 1}) {
        picture::CxImage img;
        img.SetFrame(frame);
        if (!img.Decode(data, size, type)) {
            Check(!img.IsValid());
            continue;
        }
        Check(img.IsValid() && img.GetWidth() <= picture::kMaxSide && img.GetHeight() <= picture::kMaxSide);
        Check(std::uint64_t{img.GetWidth()} * img.GetHeight() <= picture::kMaxPixels);
        if (frame != 0 || std::uint64_t{img.GetWidth()} * img.GetHeight() > (1u << 16)) continue;
        std::string bytes;
        if (!img.Encode(bytes, type)) continue;
        picture::CxImage back;
        Check(back.Decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), type));
        Check(back.GetWidth() == img.GetWidth() && back.GetHeight() == img.GetHeight());
    }
}

}  // namespace fuzzing
