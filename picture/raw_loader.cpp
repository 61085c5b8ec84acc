// Camera RAW through LibRaw: the embedded thumbnail road and the full
// decoding, and the EXIF block by file type (a RAW file's comes from its
// JPEG thumbnail). One library object per call; files over the size limit
// are refused before LibRaw opens them.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "picture/image_types.h"
#include "picture/kit/libraw_ppm.h"
#include "picture/kit/limits.h"
#include "picture/kit/raw_log.h"
#include "picture/loading.h"

namespace picture {
namespace {

// LibRaw's own handler prints to the standard error.
void QuietDataError(void*, const char*, const int) {}

// Opens the file when it is a regular file within the limit; rc gets LibRaw's
// code (or -1 when our own check refused it).
std::unique_ptr<LibRaw> OpenRaw(const std::string& path, int& rc) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::uint64_t>(st.st_size) > kMaxRawBytes) {
        rc = -1;
        return nullptr;
    }
    auto raw = std::make_unique<LibRaw>(0);
    raw->set_dataerror_handler(QuietDataError, nullptr);
    rc = raw->open_file(path.c_str(), static_cast<INT64>(kMaxRawBytes));
    if (rc != LIBRAW_SUCCESS) return nullptr;
    return raw;
}

struct MemImage {
    libraw_processed_image_t* image = nullptr;
    ~MemImage() {
        if (image) LibRaw::dcraw_clear_mem(image);
    }
};

std::string Num(long long v) { return LogNumber(v); }

bool LoadThumbnail(LibRaw& raw, CxImage& img) {
    if (raw.unpack_thumb() != LIBRAW_SUCCESS) return false;
    int rc = 0;
    MemImage thumb{raw.dcraw_make_mem_thumb(&rc)};
    if (!thumb.image) return false;
    const libraw_processed_image_t& t = *thumb.image;
    if (t.type == LIBRAW_IMAGE_JPEG) return img.Decode(t.data, t.data_size, kTypeJpeg) && img.IsValid();
    // A bitmap is taken only when its data is exactly the size it claims.
    if (t.type != LIBRAW_IMAGE_BITMAP || t.colors != 3 || t.bits != 8 ||
        std::uint64_t{t.width} * t.height * 3 != t.data_size)
        return false;
    std::string ppm;
    return PpmFromProcessed(t, ppm) &&
           img.Decode(reinterpret_cast<const std::uint8_t*>(ppm.data()), ppm.size(), kTypePnm) &&
           img.IsValid();
}

bool DecodeFull(LibRaw& raw, const std::string& native, CxImage& img) {
    raw.imgdata.params.use_camera_wb = 1;
    raw.imgdata.params.output_bps = 8;
    // The sensor's size is known from the header: the same cap as the kit's
    // own RAW decoder, before anything is unpacked.
    const libraw_image_sizes_t& sizes = raw.imgdata.sizes;
    if (sizes.raw_width == 0 || sizes.raw_height == 0 ||
        std::uint64_t{sizes.raw_width} * sizes.raw_height > kMaxPixels) {
        WriteRawLog("raw full '" + native + "': sensor " + Num(sizes.raw_width) + "x" +
                    Num(sizes.raw_height) + " beyond the picture caps");
        return false;
    }
    int rc = raw.unpack();
    if (rc != LIBRAW_SUCCESS) {
        WriteRawLog("raw full '" + native + "': unpack failed rc=" + Num(rc));
        return false;
    }
    rc = raw.dcraw_process();
    MemImage mem{rc == LIBRAW_SUCCESS ? raw.dcraw_make_mem_image(&rc) : nullptr};
    const libraw_processed_image_t* im = mem.image;
    if (!im || im->type != LIBRAW_IMAGE_BITMAP || im->colors != 3 || im->width == 0 || im->height == 0) {
        WriteRawLog("raw full '" + native + "': make_mem_image fail type=" + Num(im ? im->type : -1) +
                    " colors=" + Num(im ? im->colors : -1));
        return false;
    }
    const std::size_t pixels = std::size_t{im->width} * im->height;
    bool ok = false;
    if ((im->bits == 8 || im->bits == 16) && pixels * 3 * (im->bits / 8) == im->data_size) {
        // Red, green, blue to the kit's blue, green, red; 16-bit samples keep
        // their high byte.
        std::vector<std::uint8_t> bgr(pixels * 3);
        for (std::size_t i = 0; i < pixels * 3; i += 3) {
            for (int k = 0; k < 3; ++k) {
                std::uint8_t v;
                if (im->bits == 8) {
                    v = im->data[i + k];
                } else {
                    std::uint16_t s;
                    std::memcpy(&s, im->data + 2 * (i + k), 2);
                    v = static_cast<std::uint8_t>(s >> 8);
                }
                bgr[i + 2 - k] = v;
            }
        }
        img.Clear();
        ok = img.CreateFromArray(bgr.data(), im->width, im->height, std::size_t{im->width} * 3, true);
        if (ok) img.SetType(kTypeRaw);
    }
    WriteRawLog("raw full '" + native + "': type=" + Num(im->type) + " colors=" + Num(im->colors) + " bits=" +
                Num(im->bits) + " " + Num(im->width) + "x" + Num(im->height) + " size=" + Num(im->data_size) +
                " ok=" + (ok ? "1" : "0") + " valid=" + (img.IsValid() ? "1" : "0"));
    return ok;
}

}  // namespace

bool raw2image(const std::wstring& path, CxImage* img, bool thumbnail) {
    if (!img) return false;
    const std::string native = platform::ToNativePath(path);
    int rc = 0;
    std::unique_ptr<LibRaw> raw = OpenRaw(native, rc);
    if (!raw) {
        WriteRawLog("raw2image '" + native + "' thumb=" + (thumbnail ? "1" : "0") +
                    ": open_file failed rc=" + Num(rc));
        img->Clear();
        return false;
    }
    bool ok = thumbnail && LoadThumbnail(*raw, *img);
    if (!ok) {
        // LibRaw keeps one unpacked state per object: start the full decoding afresh.
        raw->recycle();
        if (raw->open_file(native.c_str(), static_cast<INT64>(kMaxRawBytes)) == LIBRAW_SUCCESS)
            ok = DecodeFull(*raw, native, *img);
    }
    raw->recycle();
    if (ok) {
        img->SetType(kTypeRaw);
        img->SetLoadedPath(path);
    } else {
        img->Clear();
    }
    return ok;
}

bool ReadExifBlock(const std::wstring& path, ExifBlock& block) {
    block.clear();
    const std::string native = platform::ToNativePath(path);
    const ImageType type = GetImageTypeFromName(path);
    if (type == kTypeHeif) {
        const bool ok = ReadHeicExif(native, block);
        if (ok) WriteRawLog("heic exif '" + native + "': app1=" + Num(static_cast<long long>(block.size())));
        return ok;
    }
    if (type != kTypeRaw) return ReadJpegExif(native, block);
    int rc = 0;
    std::unique_ptr<LibRaw> raw = OpenRaw(native, rc);
    if (!raw || raw->unpack_thumb() != LIBRAW_SUCCESS) return false;
    MemImage thumb{raw->dcraw_make_mem_thumb(&rc)};
    const bool ok = thumb.image && thumb.image->type == LIBRAW_IMAGE_JPEG &&
                    FindExifSegment(std::string_view(reinterpret_cast<const char*>(thumb.image->data),
                                                     thumb.image->data_size),
                                    block);
    raw->recycle();
    return ok;
}

}  // namespace picture
