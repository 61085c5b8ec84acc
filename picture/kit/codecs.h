// The kit's codecs, one source file each. A decoder fills an empty picture or
// answers false with an error text; an encoder appends the file's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "picture/kit/ximage.h"

namespace picture::codec {

bool DecodeBmp(const std::uint8_t* data, std::size_t size, CxImage& img, std::string& error);
bool EncodeBmp(const CxImage& img, std::string& out, std::string& error);
bool DecodeTga(const std::uint8_t* data, std::size_t size, CxImage& img, std::string& error);
bool EncodeTga(const CxImage& img, std::string& out, std::string& error);
bool DecodePcx(const std::uint8_t* data, std::size_t size, CxImage& img, std::string& error);
bool EncodePcx(const CxImage& img, std::string& out, std::string& error);
bool DecodeJpeg(const std::uint8_t* data, std::size_t size, CxImage& img, std::string& error);
bool EncodeJpeg(const CxImage& img, std::string& out, std::string& error);
bool DecodePng(const std::uint8_t* data, std::size_t size, CxImage& img, std::string& error);
bool EncodePng(const CxImage& img, std::string& out, std::string& error);
// Page img.GetFrame(); sets the page count.
bool DecodeTiff(const std::uint8_t* data, std::size_t size, CxImage& img, std::string& error);
bool EncodeTiff(const std::vector<const CxImage*>& pages, std::string& out, std::string& error);
// Frame img.GetFrame(); sets the frame count.
bool DecodeGif(const std::uint8_t* data, std::size_t size, CxImage& img, std::string& error);
bool EncodeGif(const std::vector<const CxImage*>& frames, std::string& out, std::string& error);

// Little-endian readers over a bounded buffer.
inline std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void PutLe16(std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
inline void PutLe32(std::string& out, std::uint32_t v) {
    PutLe16(out, v & 0xFFFF);
    PutLe16(out, v >> 16);
}

}  // namespace picture::codec
