// EXIF blocks of JPEG and HEIF files: finding them, adjusting them for a new
// file (orientation, resolution) and writing them into a saved JPEG.
//
// A block is "Exif", two zero bytes, then TIFF data; offsets inside the TIFF
// data count from its first byte, 6 bytes into the block. Every offset and
// length is checked before it is used: a hostile file gives false, never a
// read or write outside the block.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace picture {

using ExifBlock = std::vector<std::uint8_t>;

// Largest JPEG searched for its EXIF block.
constexpr std::uint64_t kMaxExifSourceBytes = 67'108'863;
// Largest block that fits one APP1 segment (its length field counts itself).
constexpr std::size_t kMaxExifBlock = 65'533;

// The first APP1 "Exif\0\0" payload of a JPEG in memory.
bool FindExifSegment(std::string_view jpeg, ExifBlock& block);
// The EXIF item of a HEIF file (ISO base media boxes), as a block.
bool ReadHeicExif(const std::string& path, ExifBlock& block);
// A JPEG file's block (files of 5 bytes up to kMaxExifSourceBytes).
bool ReadJpegExif(const std::string& path, ExifBlock& block);

// Orientation 1, X and Y resolution `dpi`/1 (when stored as RATIONAL), unit
// inches, in the block's own byte order. A block that is not well formed is
// left unchanged.
void PrepareExifForOutput(ExifBlock& block, std::uint32_t dpi);

// Writes the block as an APP1 segment after SOI and any APP0 segments,
// replacing an APP1 that stands there. The JPEG is rewritten through
// "<path>.tmp" and a rename, so a failure leaves the old file whole.
bool InsertExifSegment(const std::string& jpegPath, const ExifBlock& block);
// PrepareExifForOutput, then InsertExifSegment.
bool InjectExifIntoJpeg(const std::string& jpegPath, ExifBlock block, std::uint32_t dpi);

// Copies access and modification times (Linux keeps no creation time to set).
bool CopyFileTimes(const std::string& source, const std::string& target);

// The orientation tag (274) of a block or of a JPEG's APP1; 0 when absent.
// A non-zero `newValue` is written back as a SHORT.
int ReadExifOrientation(std::uint8_t* data, std::size_t size, int newValue = 0);

struct JpegSize {
    int width = 0;
    int height = 0;
};
// The frame size from the first SOFn segment; 0 x 0 without one.
JpegSize GetJpegImageSize(std::string_view jpeg);

// Offset and length of the thumbnail that IFD1 names, inside the TIFF data
// of the block; false when there is none or it does not lie inside.
bool LocateExifThumbnail(const ExifBlock& block, std::size_t& offset, std::size_t& length);

}  // namespace picture
