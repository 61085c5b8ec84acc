// The kit's read-only codecs (no encoder of their own), one source file
// each, with the same contract as codecs.h: a decoder fills an empty picture
// or answers false with an error text. Each checks its header and that the
// file holds all the data the header declares before it allocates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "picture/kit/ximage.h"

namespace picture::codec {

bool DecodeWbmp(const std::uint8_t* data, std::size_t size, CxImage& img, std::string& error);
// P1 to P6, maxval up to 65535 (samples scaled to 8 bits).
bool DecodePnm(const std::uint8_t* data, std::size_t size, CxImage& img, std::string& error);
bool DecodeRas(const std::uint8_t* data, std::size_t size, CxImage& img, std::string& error);
bool DecodePgx(const std::uint8_t* data, std::size_t size, CxImage& img, std::string& error);
bool DecodeSka(const std::uint8_t* data, std::size_t size, CxImage& img, std::string& error);
// The largest entry of an icon or cursor file; PNG entries through libpng.
bool DecodeIco(const std::uint8_t* data, std::size_t size, CxImage& img, std::string& error);
// JP2 files and bare JPEG 2000 code streams, told apart by their contents.
bool DecodeJpeg2000(const std::uint8_t* data, std::size_t size, CxImage& img, std::string& error);
// The first frame of an MNG or JNG file.
bool DecodeMng(const std::uint8_t* data, std::size_t size, CxImage& img, std::string& error);
// WMF through wmf2gd; EMF through emf2svg-conv and rsvg-convert.
bool DecodeMetafile(const std::uint8_t* data, std::size_t size, CxImage& img, std::string& error);
// Camera RAW through LibRaw (default processing).
bool DecodeRaw(const std::uint8_t* data, std::size_t size, CxImage& img, std::string& error);
// Every decoder in the kit's fixed order, then LibRaw; the first to accept wins.
bool DecodeAuto(const std::uint8_t* data, std::size_t size, CxImage& img, std::string& error);

// Big-endian readers over a bounded buffer.
inline std::uint16_t Be16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }
inline std::uint32_t Be32(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

}  // namespace picture::codec
