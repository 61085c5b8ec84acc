// Reads the merged image of a PSD file into 8-bit red, green, blue pixels,
// rows from the top. Colour modes bitmap, grey, indexed, RGB, CMYK,
// multichannel, duotone and Lab; raw or PackBits; 1, 8 or 16 bits a sample.
//
// Every length is checked against the file before anything is allocated: a
// hostile or cut file gives an error code, never a large allocation or a read
// outside its buffers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace picture {

// Result codes of PsdReader::Open.
enum PsdResult : int {
    kPsdOk = 0,
    kPsdConversionFailed = -3,
    kPsdReadFailed = -4,    // cannot open or read, or the picture is too large
    kPsdFormatFailed = -5,  // a section longer than the file, an unknown compression
};

struct PsdLayer {
    std::int32_t top = 0, left = 0, bottom = 0, right = 0;
    struct Channel {
        std::int16_t id = 0;
        std::uint32_t length = 0;
    };
    std::vector<Channel> channels;
    std::uint8_t opacity = 255;
};

class PsdReader {
public:
    // A side of this many pixels or more is refused.
    static constexpr std::uint32_t kMaxSide = 30000;

    PsdReader() = default;
    explicit PsdReader(const std::string& path) { result_ = Open(path); }

    int Open(const std::string& path);
    void Close();

    int result() const { return result_; }
    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    // width x height x 3 bytes: red, green, blue, rows from the top.
    const std::vector<std::uint8_t>& rgb() const { return rgb_; }
    const std::vector<PsdLayer>& layers() const { return layers_; }

private:
    int result_ = kPsdReadFailed;
    std::uint32_t width_ = 0, height_ = 0;
    std::vector<std::uint8_t> rgb_;
    std::vector<PsdLayer> layers_;
};

// Lab (8-bit channels as PSD stores them) to 8-bit sRGB, D65.
void PsdLabToRgb(std::uint8_t l, std::uint8_t a, std::uint8_t b, std::uint8_t rgb[3]);

}  // namespace picture
