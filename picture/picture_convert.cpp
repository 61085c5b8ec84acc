/*
 * Converts one picture file into another and builds the preview by much the same steps. A
 * conversion takes one of three roads: TIFF or GIF to the same kind goes frame by frame, JPEG to
 * JPEG without automatic rotation stays within the kit, and the rest takes the general road. Each
 * road loads, applies the resize settings and only then encodes, so a failed load or resize writes
 * no output. A conversion works on its own copy of the options, while the preview passes the
 * caller's record to the resize step.
 */
#include "picture/picture_convert.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "picture/exif.h"
#include "picture/image_types.h"
#include "picture/kit/limits.h"
#include "picture/kit/raw_log.h"
#include "picture/loading.h"
#include "picture/output_names.h"
#include "picture/target_size.h"
#include "platform/file.h"
#include "platform/path.h"

namespace picture {
namespace {

std::string Native(const std::wstring& path) { return platform::ToNativePath(path); }

// A 24-bit picture on white, the transparent parts white; the encoder
// settings are set again on the new picture.
bool OntoWhite(CxImage& img, const app::AppOptions& o) {
    CxImage white;
    // The new picture is built apart from `img`, which is still unchanged when this fails.
    if (!white.Create(img.GetWidth(), img.GetHeight(), 24)) return false;
    for (std::uint32_t y = 0; y < white.GetHeight(); ++y)
        std::fill_n(white.GetBits(y), std::size_t{white.GetWidth()} * 3, std::uint8_t{0xff});
    white.Mix(img, kOpDstCopy, 0, 0);
    // From here `img` holds the flattened picture, so the callers go on with the same object.
    img.Transfer(white);
    ApplySavingSettings(img, o);
    return true;
}

void FitTargetSize(CxImage& img, ImageType outType, const app::AppOptions& o) {
    // The limit is given in units of 1024 bytes, so 200 becomes 204800. Other output types and a
    // limit of 0 leave the picture as it is.
    if (outType == kTypeJpeg && o.m_targetSizeMode && o.m_targetSizeKB > 0)
        FitJpegToTargetSize(img, std::int64_t{o.m_targetSizeKB} * 1024, 60, o.m_interpolation);
}

// The EXIF block into a written JPEG, and the input's file times.
void CarryOver(const std::wstring& input, const std::wstring& output, bool jpeg, const ExifBlock* exif,
               const app::AppOptions& o) {
    if (jpeg && exif && !exif->empty())
        InjectExifIntoJpeg(Native(output), *exif, o.m_xDpi == 0 ? 72 : o.m_xDpi);
    // The times come last because adding the EXIF block changes the file, which would give it a
    // new modification time.
    CopyFileTimes(Native(input), Native(output));
}

// Every frame or page resized and written as one file.
bool MultiFrameRoad(const std::wstring& input, const std::wstring& output, ImageType type, ImageType outType,
                    const ResizePageOptions& page, app::AppOptions& o) {
    // Only a file of the same kind is made; anything else writes nothing.
    if (outType != type) return false;
    // The file is read once; each frame is decoded from its bytes.
    CxImage first;
    std::string file;
    if (!first.ReadPictureFile(input, file) || !first.LoadBytes(file, input, type)) return false;
    // A reported count below 1 is still handled as a single frame.
    const std::int32_t count = std::max<std::int32_t>(1, first.GetNumFrames());
    std::vector<CxImage> frames;
    frames.reserve(static_cast<std::size_t>(count));
    // All frames are held until they are encoded together: their pixels
    // together stay within one picture's cap, however many a file declares.
    std::uint64_t pixels = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        CxImage frame;
        if (i == 0) {
            // The first load already decoded frame 0, so it is moved over instead of being decoded
            // again.
            frame.Transfer(first);
        } else {
            // The frame number has to be set before LoadBytes, which decodes the frame chosen
            // here. One frame that fails to decode gives up the whole file, so no output with
            // missing frames is written.
            frame.SetFrame(i);
            if (!frame.LoadBytes(file, input, type)) return false;
        }
        if (!ApplyResizeSettings(frame, page, o)) return false;
        // Counted after the resize, so the sum covers what is really held: ten frames of 1000 x
        // 1000 add up to 10,000,000 pixels. The 64-bit sum keeps the product of two 32-bit sides
        // from wrapping.
        pixels += std::uint64_t{frame.GetWidth()} * frame.GetHeight();
        if (pixels > kMaxPixels) {
            WriteRawLog("ProcessOneFile: frames of '" + Native(input) +
                        "' beyond the picture caps, skip save");
            return false;
        }
        frames.push_back(std::move(frame));
    }
    std::vector<const CxImage*> pointers;
    // Pointers are taken only after the vector has its final size, since growth could move the
    // frames.
    for (const CxImage& f : frames) pointers.push_back(&f);
    std::string bytes;
    // All frames are encoded in memory first, so an encoding failure leaves an existing output
    // file untouched.
    if (!CxImage::EncodeFrames(pointers, type, bytes)) return false;
    return platform::WriteFileAtomic(Native(output), bytes) == platform::WriteResult::Ok;
}

// JPEG to JPEG by the kit alone (no automatic rotation wanted).
bool DirectJpegRoad(const std::wstring& input, const std::wstring& output, const ResizePageOptions& page,
                    app::AppOptions& o) {
    CxImage img;
    if (!img.Load(input, kTypeJpeg) || !img.IsValid()) return false;
    if (!ApplyResizeSettings(img, page, o)) return false;
    // Runs after the resize, so the size limit is measured on the picture that is saved.
    FitTargetSize(img, kTypeJpeg, o);
    if (!img.Save(output, kTypeJpeg)) return false;
    ExifBlock exif;
    const bool haveExif = ReadExifBlock(input, exif);
    CarryOver(input, output, true, haveExif ? &exif : nullptr, o);
    return true;
}

// The loaders by the input's type. `result` is the load's answer (HEIF, ICO
// and PSD count as loaded; the picture's validity decides).
void LoadForConversion(const std::wstring& input, ImageType type, CxImage& img, ExifBlock& exif,
                       bool& haveExif, bool& result) {
    haveExif = false;
    result = false;
    switch (type) {
        case kTypeWebp:
        case kTypeAvif: {
            // Owns the converter's temporary folder, so it must live until the PNG has been
            // loaded.
            ConverterOutput out;
            const bool decoded = type == kTypeWebp ? DecodeWebpWithHelper(input, out, false)
                                                   : DecodeAvifWithHelper(input, out);
            if (decoded && !out.path.empty()) result = img.Load(platform::FromNativePath(out.path), kTypePng);
            break;
        }
        case kTypeHeif:
            // An empty block counts as none, which lets the caller look for EXIF in the file
            // itself.
            haveExif = heif2image(input, &img, false, &exif) && !exif.empty();
            // Set whatever the loader answered, so for this type the flag says nothing about
            // success; the caller tests the picture instead.
            result = true;
            break;
        case kTypeIco:
            LoadIconImage(input, img);
            result = true;
            break;
        case kTypePsd:
            LoadPsdImage(input, img);
            result = true;
            break;
        case kTypeRaw: result = raw2image(input, &img, false); break;
        default: result = img.Load(input, type); break;
    }
}

bool GeneralRoad(const std::wstring& input, const std::wstring& output, ImageType inType, ImageType outType,
                 const ResizePageOptions& page, app::AppOptions& o) {
    CxImage img;
    ExifBlock exif;
    bool haveExif = false, loaded = false;
    LoadForConversion(input, inType, img, exif, haveExif, loaded);
    // The picture's validity decides here; `loaded` only goes into the log line.
    if (!img.IsValid()) {
        WriteRawLog("ProcessOneFile '" + Native(input) +
                    "': decode failed (ret=" + LogNumber(loaded ? 1 : 0) + " valid=0), skip save");
        return false;
    }
    if (!ApplyResizeSettings(img, page, o)) return false;
    // A block that came with the HEIF decoding is kept; otherwise the input file is read for one.
    if (!haveExif) haveExif = ReadExifBlock(input, exif) && !exif.empty();
    // Done after the resize and before the encoding, because JPEG cannot store transparency.
    if (outType == kTypeJpeg && inType == kTypeGif && !OntoWhite(img, o)) return false;
    if (outType == kTypeWebp) {
        // The PNG for the encoder lives in a private folder of this call.
        platform::TempFolder temp("batchwebp");
        if (!temp.ok()) return false;
        const std::wstring png = platform::FromNativePath(temp.path() + "/picture.png");
        // The encoder program takes a PNG file, so the picture is saved as one first. The folder
        // goes when this block is left, on failure as well.
        if (!img.Save(png, kTypePng) || !EncodeWebpWithHelper(png, output)) return false;
        // With the JPEG flag off only the file times are carried over.
        CarryOver(input, output, false, nullptr, o);
        return true;
    }
    // Not needed on the WebP branch above, as it acts on JPEG output alone.
    FitTargetSize(img, outType, o);
    if (!img.Save(output, outType)) return false;
    CarryOver(input, output, outType == kTypeJpeg, haveExif ? &exif : nullptr, o);
    return true;
}

}  // namespace

bool ProcessOneFile(const std::wstring& input, const std::wstring& output, const std::wstring& formatText,
                    const ResizePageOptions& page, const app::AppOptions& options) {
    app::AppOptions o = options;  // the resize step writes its switches into the record
    const ImageType inType = GetImageTypeFromName(input);
    const ImageType pathType = GetImageTypeFromName(output);
    const ImageType outType = GetOutputPictureType(input, formatText);
    // The road follows the output path's extension, while the encoding follows the format text.
    // MultiFrameRoad compares the two again and refuses when they differ.
    if (inType == pathType && (inType == kTypeTiff || inType == kTypeGif))
        return MultiFrameRoad(input, output, inType, outType, page, o);
    // With automatic rotation on, a JPEG takes the general road instead.
    if (inType == kTypeJpeg && pathType == kTypeJpeg && !o.m_autoRotate)
        return DirectJpegRoad(input, output, page, o);
    return GeneralRoad(input, output, inType, outType, page, o);
}

bool MakePreviewPicture(const std::wstring& currentFile, const std::wstring& formatText,
                        const ResizePageOptions& page, app::AppOptions& options, CxImage& shown) {
    // Cleared before anything can fail, so a false answer leaves no older preview behind.
    shown.Clear();
    CxImage img;
    // This loader uses the thumbnail mode for RAW, HEIF and WebP, so the resize below may start
    // from a smaller picture than the conversion does.
    if (!LoadPictureByType(currentFile, img) || !img.IsValid()) return false;
    ResizePageOptions preview = page;
    // Changed in a copy, so the caller's page settings keep their value.
    preview.heightPriority = false;
    if (!ApplyResizeSettings(img, preview, options)) return false;
    const ImageType outType = GetOutputPictureType(currentFile, formatText);
    if (outType == kTypeJpeg && GetImageTypeFromName(currentFile) == kTypeGif && !OntoWhite(img, options))
        return false;
    FitTargetSize(img, outType, options);
    platform::TempFolder temp("preview");
    if (!temp.ok()) return false;
    // The picture is encoded and then read back, so what is shown carries the losses of the chosen
    // format and not just the resized pixels.
    CxImage back;
    if (outType == kTypeWebp) {
        const std::wstring png = platform::FromNativePath(temp.path() + "/preview.png");
        const std::wstring webp = platform::FromNativePath(temp.path() + "/preview.webp");
        if (!img.Save(png, kTypePng) || !EncodeWebpWithHelper(png, webp)) return false;
        // A second temporary folder, made by the decoder; it has to last until `back` is loaded.
        ConverterOutput out;
        if (!DecodeWebpWithHelper(webp, out, false) || out.path.empty() ||
            !back.Load(platform::FromNativePath(out.path), kTypePng))
            return false;
    } else {
        // The name's ending tells no type, so outType is passed to both the save and the load.
        const std::wstring file = platform::FromNativePath(temp.path() + "/preview.picture");
        if (!img.Save(file, outType) || !back.Load(file, outType)) return false;
    }
    if (!back.IsValid()) return false;
    // `shown` is filled only after the whole round trip has worked.
    shown.Transfer(back);
    return true;
}

}  // namespace picture
