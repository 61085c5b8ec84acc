// Picture loading by type: the kit for its own formats and ICO, LibRaw for
// camera RAW, the PSD reader, and converter programs for HEIF, WebP and
// AVIF. Every loader replaces the caller's picture, reports failure only by
// its answer or an empty picture, and leaves no temporary file behind.
#pragma once

#include <memory>
#include <string>

#include "picture/exif.h"
#include "picture/kit/ximage.h"
#include "platform/path.h"

namespace picture {

// The loader that the name's type picks; true when the picture is valid.
bool LoadPictureByType(const std::wstring& path, CxImage& img);

bool LoadIconImage(const std::wstring& path, CxImage& img);
// The PSD reader's merged picture as 24 bits, top row on top.
bool LoadPsdImage(const std::wstring& path, CxImage& img);
// LibRaw: in thumbnail mode the embedded thumbnail when it loads, else (and
// otherwise) the full decoding with camera white balance at 8 bits.
bool raw2image(const std::wstring& path, CxImage* img, bool thumbnail);
// heif-thumbnailer in thumbnail mode, else heif-convert (JPEG, then PNG).
// With `exif`, also the file's EXIF block (from the HEIF, else the JPEG).
bool heif2image(const std::wstring& path, CxImage* img, bool thumbnail, ExifBlock* exif);

// A converter's output file inside its private folder; the folder goes with
// the object, so the caller loads the file and drops the object.
struct ConverterOutput {
    std::unique_ptr<platform::TempFolder> folder;
    std::string path;  // native; empty when there is none
};

// dwebp to PNG ("-resize 200 0" in thumbnail mode). Empties `out` first.
bool DecodeWebpWithHelper(const std::wstring& path, ConverterOutput& out, bool thumbnail);
// avifdec to an 8-bit PNG.
bool DecodeAvifWithHelper(const std::wstring& path, ConverterOutput& out);
bool LoadAvifImage(const std::wstring& path, CxImage& img);
// cwebp from a PNG; the WebP replaces webpPath atomically.
bool EncodeWebpWithHelper(const std::wstring& pngPath, const std::wstring& webpPath);

// The EXIF block of a file by its type: HEIF's Exif item, a RAW file's
// embedded JPEG thumbnail, otherwise the file's own APP1 segment.
bool ReadExifBlock(const std::wstring& path, ExifBlock& block);

}  // namespace picture
