/*
 * Picks a decoder from the type the file name suggests and fills the caller's picture with the
 * result. PSD rows are copied by hand into the kit's layout, and WebP goes through a PNG in a
 * temporary folder. Success is read from the picture afterwards, not from the loaders' answers.
 */
#include "picture/loading.h"

#include "picture/image_types.h"
#include "picture/psd_reader.h"

namespace picture {

bool LoadIconImage(const std::wstring& path, CxImage& img) {
    img.Clear();
    return img.Load(path, kTypeIco);
}

bool LoadPsdImage(const std::wstring& path, CxImage& img) {
    img.Clear();
    PsdReader reader(platform::ToNativePath(path));
    if (reader.result() != kPsdOk) return false;
    const std::uint32_t w = reader.width(), h = reader.height();
    const std::vector<std::uint8_t>& rgb = reader.rgb();
    // The copy below reads w * h * 3 bytes, so the buffer must hold exactly that: 12 for a 2 x 2
    // picture.
    if (rgb.size() != std::size_t{w} * h * 3 || !img.Create(w, h, 24, kTypePsd)) return false;
    // Reader rows count from the top, the kit's from the bottom.
    for (std::uint32_t i = 0; i < h; ++i) {
        const std::uint8_t* src = rgb.data() + std::size_t{i} * w * 3;
        std::uint8_t* dst = img.GetBits(h - 1 - i);
        for (std::uint32_t x = 0; x < w; ++x) {
            // The outer bytes swap: the reader gives RGB, the kit holds BGR.
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    img.SetLoadedPath(path);
    return true;
}

bool LoadPictureByType(const std::wstring& path, CxImage& img) {
    const ImageType type = path.empty() ? kTypeUnknown : GetImageTypeFromName(path);
    if (type == kTypeUnknown) return false;
    switch (type) {
        case kTypeIco: LoadIconImage(path, img); break;
        case kTypeRaw: raw2image(path, &img, true); break;
        case kTypeHeif: heif2image(path, &img, true, nullptr); break;
        case kTypeWebp: {
            // Keeps the converter's folder alive until the PNG is loaded.
            ConverterOutput out;
            img.Clear();
            if (DecodeWebpWithHelper(path, out, true) &&
                img.Load(platform::FromNativePath(out.path), kTypePng))
                img.SetLoadedPath(path);
            break;
        }
        case kTypePsd: LoadPsdImage(path, img); break;
        case kTypeAvif: LoadAvifImage(path, img); break;
        default: img.Load(path, type); break;
    }
    return img.IsValid() && img.GetWidth() > 0;
}

}  // namespace picture
