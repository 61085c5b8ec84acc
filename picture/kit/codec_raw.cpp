// Camera RAW through LibRaw with its default processing; the processed
// picture goes through PPM and the kit's own PNM reader, so it is judged
// by the picture read back.
#include <memory>

#include "picture/kit/libraw_ppm.h"
#include "picture/kit/limits.h"
#include "picture/kit/read_codecs.h"
#include "platform/file.h"

namespace picture {

// Turns LibRaw's bitmap into a binary PNM file in memory: P5 for one channel, P6 for three.
// WritePpm saves those bytes, DecodeRaw reads them back. When it returns false, out is empty.
bool PpmFromProcessed(const libraw_processed_image_t& image, std::string& out) {
    out.clear();
    if (image.type != LIBRAW_IMAGE_BITMAP || (image.colors != 1 && image.colors != 3)) return false;
    if (image.bits != 8 && image.bits != 16) return false;
    // The product is taken in 64 bits and must match data_size exactly, so the header can't
    // promise more samples than are appended. A 100 x 50 RGB picture of 16 bits needs 100 * 50 * 3
    // * 2 = 30000 bytes.
    const std::uint64_t need = std::uint64_t{image.width} * image.height * image.colors * (image.bits / 8);
    if (image.width == 0 || image.height == 0 || need != image.data_size) return false;
    out = "P" + std::to_string(image.colors == 1 ? 5 : 6) + "\n" + std::to_string(image.width) + " " +
          std::to_string(image.height) + "\n" + std::to_string((1u << image.bits) - 1) + "\n";
    // Marks where the samples start, so that the byte swap below leaves the text header alone.
    // Sample bytes 34 12 give v = 0x1234 and go back as 12 34.
    const std::size_t head = out.size();
    out.append(reinterpret_cast<const char*>(image.data), image.data_size);
    if (image.bits == 16) {
        // PPM samples are big-endian; LibRaw gives them in host order.
        for (std::size_t i = head; i + 1 < out.size(); i += 2) {
            const std::uint16_t v = static_cast<std::uint16_t>(static_cast<unsigned char>(out[i]) |
                                                               (static_cast<unsigned char>(out[i + 1]) << 8));
            out[i] = static_cast<char>(v >> 8);
            out[i + 1] = static_cast<char>(v & 0xFF);
        }
    }
    return true;
}

// Nothing is written to path when the conversion fails.
bool WritePpm(const libraw_processed_image_t& image, const std::string& path) {
    std::string bytes;
    return PpmFromProcessed(image, bytes) &&
           platform::WriteFileAtomic(path, bytes) == platform::WriteResult::Ok;
}

namespace codec {

bool DecodeRaw(const std::uint8_t* d, std::size_t size, CxImage& img, std::string& error) {
    error = "Not a camera RAW file LibRaw reads";
    if (size > kMaxRawBytes) {
        error = "RAW file too large";
        return false;
    }
    auto raw = std::make_unique<LibRaw>(0);
    raw->set_dataerror_handler([](void*, const char*, const int) {}, nullptr);  // not to stderr
    // LibRaw keeps reading from d during unpack, so the buffer has to outlive that call.
    if (raw->open_buffer(const_cast<std::uint8_t*>(d), size) != LIBRAW_SUCCESS) return false;
    // The sizes are known once the header is open; they are checked here, before unpack does the
    // costly work.
    if (raw->imgdata.sizes.raw_width == 0 || raw->imgdata.sizes.raw_height == 0 ||
        std::uint64_t{raw->imgdata.sizes.raw_width} * raw->imgdata.sizes.raw_height > kMaxPixels)
        return false;
    if (raw->unpack() != LIBRAW_SUCCESS || raw->dcraw_process() != LIBRAW_SUCCESS) return false;
    int rc = 0;
    libraw_processed_image_t* image = raw->dcraw_make_mem_image(&rc);
    std::string ppm;
    const bool made = image && PpmFromProcessed(*image, ppm);
    // ppm holds its own copy of the samples, so LibRaw's picture can go before DecodePnm runs.
    if (image) LibRaw::dcraw_clear_mem(image);
    raw->recycle();
    if (!made) return false;
    if (!DecodePnm(reinterpret_cast<const std::uint8_t*>(ppm.data()), ppm.size(), img, error)) return false;
    img.SetType(kTypeRaw);
    return true;
}

}  // namespace codec
}  // namespace picture
