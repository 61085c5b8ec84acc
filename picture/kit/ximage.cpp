/*
 * Holds one picture in memory and moves it between files, encoded bytes and single pixels. Load
 * reads a file and hands the bytes to LoadBytes, which calls Decode; a codec fills a temporary
 * picture there, and its contents are taken over only on success. Save runs the other way, through
 * Encode and an atomic write. Pixels, alpha and palette are separate vectors that must agree with
 * width_, height_ and bpp_, so Create sets the size only once the pixels are allocated. Failures
 * return false, in most cases with a text in lastError_, which is mutable so that the const
 * encoders can set it.
 */
#include "picture/kit/ximage.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "picture/exif.h"
#include "picture/kit/codecs.h"
#include "picture/kit/limits.h"
#include "picture/kit/read_codecs.h"
#include "platform/file.h"
#include "platform/path.h"

namespace picture {
namespace {

constexpr std::uint64_t kMaxFileBytes = 1ull << 30;

}  // namespace

CxImage::CxImage(const CxImage& other) { *this = other; }

// Copies member by member, so a new field has to be added here by hand. The target's own frames
// are dropped, and lastError_ is left as it was.
CxImage& CxImage::operator=(const CxImage& other) {
    if (this == &other) return *this;
    width_ = other.width_;
    height_ = other.height_;
    bpp_ = other.bpp_;
    type_ = other.type_;
    data_ = other.data_;
    alpha_ = other.alpha_;
    palette_ = other.palette_;
    transIndex_ = other.transIndex_;
    alphaMax_ = other.alphaMax_;
    CopySettingsFrom(other);
    loadedPath_ = other.loadedPath_;
    exifOrientation_ = other.exifOrientation_;
    frame_ = other.frame_;
    numFrames_ = other.numFrames_;
    frames_.clear();
    return *this;
}

// Shared by assignment and MakeSibling, so a setting added here reaches both.
void CxImage::CopySettingsFrom(const CxImage& o) {
    xDpi_ = o.xDpi_;
    yDpi_ = o.yDpi_;
    jpegQuality_ = o.jpegQuality_;
    jpegScale_ = o.jpegScale_;
    optTiff_ = o.optTiff_;
    optGif_ = o.optGif_;
    optJpeg_ = o.optJpeg_;
    optPng_ = o.optPng_;
}

// Prepares a blank picture for a result derived from this one. out must not be this picture,
// because it is reset before anything is read from here.
bool CxImage::MakeSibling(std::int64_t w, std::int64_t h, std::uint32_t bpp, CxImage& out) const {
    std::size_t bytes = 0;
    out = CxImage();
    // The check runs on the 64-bit sizes, before the casts below: a width of 4294967297 would
    // otherwise turn into 1. It counts 3 bytes a pixel even for palette depths.
    if (w <= 0 || h <= 0 ||
        !CheckedPictureBytes(static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h), 3, bytes))
        return false;
    if (!out.Create(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), bpp, type_)) return false;
    // Has to follow Create, which installs a grey ramp and resets the transparent index.
    if (bpp <= 8) {
        out.palette_ = palette_;
        out.transIndex_ = transIndex_;
    }
    out.CopySettingsFrom(*this);
    out.loadedPath_ = loadedPath_;
    out.exifOrientation_ = exifOrientation_;
    out.numFrames_ = numFrames_;
    out.frame_ = frame_;
    out.alphaMax_ = alphaMax_;
    // The new plane is fully opaque; the alpha values themselves are not copied.
    if (HasAlpha() && !out.AlphaCreate()) return false;
    return true;
}

// Drops the picture but keeps what belongs to the object: codec settings, resolution, chosen
// frame, loaded path and type. shrink_to_fit asks for the memory back, which clear alone would
// keep reserved.
void CxImage::Clear() {
    width_ = height_ = bpp_ = 0;
    data_.clear();
    data_.shrink_to_fit();
    alpha_.clear();
    alpha_.shrink_to_fit();
    palette_.clear();
    transIndex_ = -1;
    alphaMax_ = 255;
    frames_.clear();
}

// Clears first, so each failure below leaves an empty picture.
bool CxImage::Create(std::uint32_t width, std::uint32_t height, std::uint32_t bpp, ImageType type) {
    Clear();
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24) {
        SetLastError("Unsupported bit depth");
        return false;
    }
    std::size_t bytes = 0;
    // Palette depths take a whole byte per pixel: 100 by 50 needs 5000 bytes at 1 bit and 15000 at
    // 24 bits.
    if (!CheckedPictureBytes(width, height, bpp > 8 ? 3 : 1, bytes)) {
        SetLastError("Picture size out of range");
        return false;
    }
    try {
        data_.assign(bytes, 0);
    } catch (const std::bad_alloc&) {
        SetLastError("Out of memory");
        return false;
    }
    // Set after the allocation, because IsValid looks at width_ alone and must not accept a
    // picture without pixels.
    width_ = width;
    height_ = height;
    bpp_ = bpp;
    type_ = type;
    // Reads bpp_ to choose the ramp length, so it comes after the assignment above.
    if (bpp <= 8) SetGrayPalette();
    return true;
}

// data must not point into this picture's own pixels, since Create releases them before the rows
// are copied.
bool CxImage::CreateFromArray(const std::uint8_t* data, std::uint32_t width, std::uint32_t height,
                              std::size_t bytesPerRow, bool topFirst) {
    std::size_t need = 0;
    // Rows may be padded but not short: a width of 10 needs 30 bytes, and with bytesPerRow 32 the
    // last 2 are skipped.
    if (!data || !CheckedMul(width, 3, need) || bytesPerRow < need) {
        SetLastError("Bad array");
        return false;
    }
    if (!Create(width, height, 24)) return false;
    for (std::uint32_t r = 0; r < height; ++r) {
        // Storage is bottom row first, so with height 4 the first row of a top-first array goes to
        // row 3.
        const std::uint32_t row = topFirst ? height - 1 - r : r;
        std::memcpy(GetBits(row), data + r * bytesPerRow, need);
    }
    return true;
}

// The self check matters, as the clean-up below would otherwise wipe the picture just kept.
void CxImage::Transfer(CxImage& from) {
    if (this == &from) return;
    *this = std::move(from);
    // The defaulted move copies plain numbers and leaves them in the source; unless they are
    // zeroed, from would still pass IsValid with no pixels behind it.
    from.width_ = from.height_ = from.bpp_ = 0;
    from.data_.clear();
    from.alpha_.clear();
    from.palette_.clear();
    from.frames_.clear();
    from.transIndex_ = -1;
}

// Types without an option word read as 0, and SetCodecOption ignores them.
std::uint32_t CxImage::GetCodecOption(ImageType type) const {
    switch (type) {
        case kTypeTiff: return optTiff_;
        case kTypeGif: return optGif_;
        case kTypeJpeg: return optJpeg_;
        case kTypePng: return optPng_;
        default: return 0;
    }
}

void CxImage::SetCodecOption(std::uint32_t option, ImageType type) {
    switch (type) {
        case kTypeTiff: optTiff_ = option; break;
        case kTypeGif: optGif_ = option; break;
        case kTypeJpeg: optJpeg_ = option; break;
        case kTypePng: optPng_ = option; break;
        default: break;
    }
}

// A longer path is cut silently, so the stored text may no longer name the file.
void CxImage::SetLoadedPath(const std::wstring& path) { loadedPath_ = path.substr(0, 259); }

// Pixels hold one-byte indices, so entries past 256 could not be reached. The pixels and the
// transparent index are left as they are.
void CxImage::SetPalette(const std::vector<RgbQuad>& palette) {
    palette_ = palette;
    if (palette_.size() > 256) palette_.resize(256);
}

void CxImage::SetGrayPalette() {
    const std::size_t n = bpp_ == 1 ? 2 : (bpp_ == 4 ? 16 : 256);
    palette_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Spreads the entries evenly from 0 to 255: 16 entries step by 17, and 2 entries are black
        // and white.
        const auto v = static_cast<std::uint8_t>(i * 255 / (n - 1));
        palette_[i] = RgbQuad{v, v, v, 0};
    }
}

// Judges the palette, including entries that no pixel uses. A 24-bit picture gives false even if
// its pixels happen to be grey.
bool CxImage::IsGrayScale() const {
    if (bpp_ > 8 || palette_.empty()) return false;
    for (const RgbQuad& p : palette_)
        if (p.red != p.green || p.green != p.blue) return false;
    return true;
}

RgbQuad CxImage::GetPixelColor(std::int64_t x, std::int64_t y, bool withAlpha) const {
    if (!IsInside(x, y)) return RgbQuad{};
    const std::size_t at = static_cast<std::size_t>(y) * width_ + static_cast<std::size_t>(x);
    RgbQuad c;
    if (bpp_ <= 8) {
        const std::uint8_t i = data_[at];
        // An index past the end of the palette reads as black.
        c = i < palette_.size() ? palette_[i] : RgbQuad{};
        c.alpha = (transIndex_ >= 0 && i == transIndex_) ? 0 : 255;
    } else {
        const std::uint8_t* p = &data_[at * 3];
        c = RgbQuad{p[0], p[1], p[2], 255};
    }
    // The alpha plane overrides the transparent index. Without withAlpha the result carries alpha
    // 0, whatever the picture holds.
    if (withAlpha && !alpha_.empty()) c.alpha = alpha_[at];
    if (!withAlpha) c.alpha = 0;
    return c;
}

// Compares squared distances over red, green and blue, ignoring alpha; a tie goes to the lower
// index and an empty palette gives 0. With black and white entries, grey 130 is 50700 from black
// and 46875 from white, so white wins.
std::uint8_t CxImage::GetNearestIndex(RgbQuad c) const {
    std::uint8_t best = 0;
    long bestDist = -1;
    for (std::size_t i = 0; i < palette_.size(); ++i) {
        const long dr = long{palette_[i].red} - c.red, dg = long{palette_[i].green} - c.green,
                   db = long{palette_[i].blue} - c.blue;
        const long d = dr * dr + dg * dg + db * db;
        if (bestDist < 0 || d < bestDist) {
            bestDist = d;
            best = static_cast<std::uint8_t>(i);
            if (d == 0) break;
        }
    }
    return best;
}

// On a palette picture each call searches the palette, so the stored colour may differ from c.
// setAlpha has no effect until an alpha plane exists.
void CxImage::SetPixelColor(std::int64_t x, std::int64_t y, RgbQuad c, bool setAlpha) {
    if (!IsInside(x, y)) return;
    const std::size_t at = static_cast<std::size_t>(y) * width_ + static_cast<std::size_t>(x);
    if (bpp_ <= 8) {
        data_[at] = GetNearestIndex(c);
    } else {
        std::uint8_t* p = &data_[at * 3];
        p[0] = c.blue;
        p[1] = c.green;
        p[2] = c.red;
    }
    if (setAlpha && !alpha_.empty()) alpha_[at] = c.alpha;
}

// 0 also stands for a position outside and for a 24-bit picture, so it does not prove that the
// pixel holds index 0.
std::uint8_t CxImage::GetPixelIndex(std::int64_t x, std::int64_t y) const {
    if (bpp_ > 8 || !IsInside(x, y)) return 0;
    return data_[static_cast<std::size_t>(y) * width_ + static_cast<std::size_t>(x)];
}

// The index is not compared with the palette size.
void CxImage::SetPixelIndex(std::int64_t x, std::int64_t y, std::uint8_t i) {
    if (bpp_ > 8 || !IsInside(x, y)) return;
    data_[static_cast<std::size_t>(y) * width_ + static_cast<std::size_t>(x)] = i;
}

// An existing plane is kept with its values and counts as success; a new one starts opaque.
bool CxImage::AlphaCreate() {
    if (!IsValid()) return false;
    if (!alpha_.empty()) return true;
    try {
        // The cast makes the product size_t wide instead of 32 bits.
        alpha_.assign(static_cast<std::size_t>(width_) * height_, 255);
    } catch (const std::bad_alloc&) { return false; }
    return true;
}

void CxImage::AlphaSet(std::uint8_t level) {
    if (!alpha_.empty()) std::memset(alpha_.data(), level, alpha_.size());
}

// Returns 0 when there is no plane, which looks the same as fully transparent; HasAlpha tells the
// two apart.
std::uint8_t CxImage::AlphaGet(std::int64_t x, std::int64_t y) const {
    if (alpha_.empty() || !IsInside(x, y)) return 0;
    return alpha_[static_cast<std::size_t>(y) * width_ + static_cast<std::size_t>(x)];
}

void CxImage::AlphaSet(std::int64_t x, std::int64_t y, std::uint8_t level) {
    if (alpha_.empty() || !IsInside(x, y)) return;
    alpha_[static_cast<std::size_t>(y) * width_ + static_cast<std::size_t>(x)] = level;
}

bool CxImage::ReadPictureFile(const std::wstring& path, std::string& bytes) {
    const platform::ReadResult r = platform::ReadFile(platform::ToNativePath(path), bytes, kMaxFileBytes);
    if (r == platform::ReadResult::Ok) return true;
    // A failed read also drops the previous picture, so stale pixels are not taken for the new
    // file.
    Clear();
    SetLastError(r == platform::ReadResult::TooLarge ? "File too large" : "Cannot open file");
    return false;
}

// When the read fails LoadBytes is not reached, so the earlier loaded path stays.
bool CxImage::Load(const std::wstring& path, ImageType type) {
    std::string bytes;
    return ReadPictureFile(path, bytes) && LoadBytes(bytes, path, type);
}

bool CxImage::LoadBytes(const std::string& bytes, const std::wstring& path, ImageType type) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    bool ok = Decode(data, bytes.size(), type);
    // A file whose name lies about its type still loads through the fixed
    // order; when that fails too, the first decoder's error stands.
    if (!ok && type != kTypeUnknown) {
        // Copied by value, because GetLastError returns a reference to the text that the second
        // Decode may overwrite.
        const std::string first = GetLastError();
        // A picture loaded this way reports kTypeUnknown as its type and keeps orientation 1, even
        // if the bytes are JPEG.
        ok = Decode(data, bytes.size(), kTypeUnknown);
        if (!ok) SetLastError(first);
    }
    // The path is recorded even when decoding failed.
    SetLoadedPath(path);
    return ok;
}

// Decodes into a separate picture, so a codec that fails halfway leaves nothing of its work here
// and this picture ends up empty. The chosen frame and the JPEG scale are handed to that picture
// first, since the codecs see only it and the bytes.
bool CxImage::Decode(const std::uint8_t* data, std::size_t size, ImageType type) {
    const std::int32_t frame = frame_;
    const std::uint8_t scale = jpegScale_;
    Clear();
    exifOrientation_ = 1;
    numFrames_ = 0;
    std::string error;
    bool ok = false;
    CxImage img;
    img.SetFrame(frame);
    img.SetJpegScale(scale);
    // Null data is passed on as empty input.
    if (!data) size = 0;
    try {
        switch (type) {
            case kTypeBmp: ok = codec::DecodeBmp(data, size, img, error); break;
            case kTypeGif: ok = codec::DecodeGif(data, size, img, error); break;
            case kTypeJpeg: ok = codec::DecodeJpeg(data, size, img, error); break;
            case kTypePng: ok = codec::DecodePng(data, size, img, error); break;
            case kTypeTiff: ok = codec::DecodeTiff(data, size, img, error); break;
            case kTypeTga: ok = codec::DecodeTga(data, size, img, error); break;
            case kTypePcx: ok = codec::DecodePcx(data, size, img, error); break;
            case kTypeIco: ok = codec::DecodeIco(data, size, img, error); break;
            case kTypeWbmp: ok = codec::DecodeWbmp(data, size, img, error); break;
            case kTypeWmf: ok = codec::DecodeMetafile(data, size, img, error); break;
            case kTypeJp2:
            case kTypeJpc: ok = codec::DecodeJpeg2000(data, size, img, error); break;
            case kTypePgx: ok = codec::DecodePgx(data, size, img, error); break;
            case kTypePnm: ok = codec::DecodePnm(data, size, img, error); break;
            case kTypeRas: ok = codec::DecodeRas(data, size, img, error); break;
            case kTypeMng: ok = codec::DecodeMng(data, size, img, error); break;
            case kTypeSka: ok = codec::DecodeSka(data, size, img, error); break;
            case kTypeRaw: ok = codec::DecodeRaw(data, size, img, error); break;
            case kTypeUnknown: ok = codec::DecodeAuto(data, size, img, error); break;
            default: error = "Unsupported picture type"; break;
        }
    } catch (const std::bad_alloc&) {
        ok = false;
        error = "Out of memory";
    }
    if (!ok || !img.IsValid()) {
        SetLastError(error.empty() ? "Cannot decode the picture" : error);
        return false;
    }
    // A codec that sets no frame count stands for one frame.
    const std::int32_t frames = img.numFrames_ > 0 ? img.numFrames_ : 1;
    // Taken over field by field, because moving the whole object would replace this picture's
    // quality, codec options and loaded path with defaults.
    width_ = img.width_;
    height_ = img.height_;
    bpp_ = img.bpp_;
    data_ = std::move(img.data_);
    alpha_ = std::move(img.alpha_);
    palette_ = std::move(img.palette_);
    transIndex_ = img.transIndex_;
    xDpi_ = img.xDpi_;
    yDpi_ = img.yDpi_;
    // Stores the type that was asked for, not one detected from the bytes.
    type_ = type;
    numFrames_ = frames;
    frame_ = frame;
    lastError_.clear();
    // Only a JPEG decoded as JPEG carries its EXIF orientation (0: none).
    if (type == kTypeJpeg) {
        ExifBlock block;
        exifOrientation_ = FindExifSegment(std::string_view(reinterpret_cast<const char*>(data), size), block)
                               ? ReadExifOrientation(block.data(), block.size())
                               : 0;
    }
    return true;
}

bool CxImage::Encode(std::string& out, ImageType type) const {
    out.clear();
    if (!IsValid()) {
        SetLastError("No picture");
        return false;
    }
    std::string error;
    bool ok = false;
    // The GIF and TIFF encoders take a list of frames, so a single picture is passed as a list of
    // one.
    const std::vector<const CxImage*> one{this};
    try {
        switch (type) {
            case kTypeBmp: ok = codec::EncodeBmp(*this, out, error); break;
            case kTypeGif: ok = codec::EncodeGif(one, out, error); break;
            case kTypeJpeg: ok = codec::EncodeJpeg(*this, out, error); break;
            case kTypePng: ok = codec::EncodePng(*this, out, error); break;
            case kTypeTiff: ok = codec::EncodeTiff(one, out, error); break;
            case kTypeTga: ok = codec::EncodeTga(*this, out, error); break;
            case kTypePcx: ok = codec::EncodePcx(*this, out, error); break;
            default: error = "The kit cannot write this picture type"; break;
        }
    } catch (const std::bad_alloc&) {
        ok = false;
        error = "Out of memory";
    }
    if (!ok) {
        // Removes partial output, so a failed call returns no bytes.
        out.clear();
        SetLastError(error.empty() ? "Cannot encode the picture" : error);
    }
    return ok;
}

// Copies the encoded string into a malloc buffer that the caller then owns; on failure the pointer
// is null and the size 0.
bool CxImage::Encode(std::uint8_t*& buffer, std::int32_t& size, ImageType type) const {
    buffer = nullptr;
    size = 0;
    std::string out;
    if (!Encode(out, type)) return false;
    // The size is reported as a signed 32-bit number, so 2147483647 bytes is the most it can
    // express.
    if (out.size() > 0x7FFFFFFF) {
        SetLastError("Encoded picture too large");
        return false;
    }
    // malloc(0) may return null, which would look like a failure, so at least one byte is
    // requested.
    buffer = static_cast<std::uint8_t*>(std::malloc(out.size() ? out.size() : 1));
    if (!buffer) return false;
    std::memcpy(buffer, out.data(), out.size());
    size = static_cast<std::int32_t>(out.size());
    return true;
}

// Pairs with the malloc in Encode, so such a buffer must not go to delete. Null is accepted.
void CxImage::FreeMemory(void* buffer) { std::free(buffer); }

// Being static, it has no lastError_ to set and reports through error instead.
bool CxImage::EncodeFrames(const std::vector<const CxImage*>& frames, ImageType type, std::string& out,
                           std::string* error) {
    out.clear();
    std::string e;
    bool ok = false;
    if (frames.empty()) {
        e = "No frames";
    } else {
        for (const CxImage* f : frames)
            if (!f || !f->IsValid()) e = "Empty frame";
        // An empty e here means that each frame is present and valid, so the encoders need not
        // meet a null or blank one.
        if (e.empty()) {
            try {
                if (type == kTypeGif)
                    ok = codec::EncodeGif(frames, out, e);
                else if (type == kTypeTiff)
                    ok = codec::EncodeTiff(frames, out, e);
                else
                    e = "Only GIF and TIFF hold several frames";
            } catch (const std::bad_alloc&) {
                ok = false;
                e = "Out of memory";
            }
        }
    }
    if (!ok) out.clear();
    // Written on success too, which replaces an older message in the caller's string.
    if (error) *error = e;
    return ok;
}

// Leaves the loaded path and the stored type alone, so saving under another name does not change
// where the picture came from.
bool CxImage::Save(const std::wstring& path, ImageType type) {
    std::string bytes;
    if (!Encode(bytes, type)) return false;
    // Encoded whole in memory first, then "<path>.tmp" and a rename, so a
    // failure never leaves a partial file under the target's name.
    if (platform::WriteFileAtomic(platform::ToNativePath(path), bytes) != platform::WriteResult::Ok) {
        SetLastError("Cannot write file");
        return false;
    }
    return true;
}

}  // namespace picture
