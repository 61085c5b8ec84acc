// Shared check of the kit's reader fuzz targets.
#pragma once

#include <cstdlib>
#include <string>

#include "picture/kit/limits.h"
#include "picture/kit/ximage.h"

using KitDecoder = bool (*)(const std::uint8_t*, std::size_t, picture::CxImage&, std::string&);

inline void CheckDecoder(KitDecoder decode, const std::uint8_t* data, std::size_t size) {
    picture::CxImage img;
    std::string error;
    if (!decode(data, size, img, error)) {
        if (error.empty()) std::abort();  // a refusal always says why
        return;
    }
    std::size_t bytes = 0;
    if (!img.IsValid() || !picture::CheckedPictureBytes(img.GetWidth(), img.GetHeight(), 1, bytes))
        std::abort();
    // Touch the corners and the centre through the kit's own accessors.
    const std::int64_t w = img.GetWidth(), h = img.GetHeight();
    unsigned sum = 0;
    for (std::int64_t y : {std::int64_t{0}, h / 2, h - 1})
        for (std::int64_t x : {std::int64_t{0}, w / 2, w - 1}) sum += img.GetPixelColor(x, y).red;
    if (img.HasAlpha()) sum += img.AlphaGet(w - 1, h - 1);
    (void)sum;
}
