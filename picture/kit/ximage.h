// The imaging kit's picture object: one decoded picture with its palette,
// optional alpha plane, codec settings and the two fields the program adds
// (the path it was loaded from and the EXIF orientation).
//
// Pixels are kept one byte per pixel (a palette index) for 1, 4 and 8 bits,
// and blue, green, red for 24 bits. Rows count from the bottom (row 0) for
// pixel access and compositing offsets; crop rectangles and text count from
// the top.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "picture/kit/image_type.h"

namespace picture {

struct RgbQuad {
    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;
    std::uint8_t alpha = 0;  // alpha, or the reserved byte of a palette entry
    bool operator==(const RgbQuad&) const = default;
};

inline constexpr RgbQuad MakeRgbQuad(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 0) {
    return RgbQuad{b, g, r, a};
}

// Point samplers, by the kit's long-standing numbers.
enum InterpolationMethod : std::int32_t {
    kInterpNearest = 1,
    kInterpBilinear = 2,
    kInterpBspline = 3,
    kInterpBicubic = 4,
    kInterpBicubic2 = 5,
    kInterpLanczos = 6,
    kInterpBox = 7,
    kInterpHermite = 8,
    kInterpHamming = 9,
    kInterpSinc = 10,
    kInterpBlackman = 11,
    kInterpBessel = 12,
    kInterpGaussian = 13,
    kInterpQuadratic = 14,
    kInterpMitchell = 15,
    kInterpCatrom = 16,
    kInterpHanning = 17,
    kInterpPower = 18,
};

// What a sample outside the picture reads.
enum OverflowMethod : std::int32_t {
    kOverflowColour = 1,       // the given colour
    kOverflowBackground = 2,   // the given colour (the picture has no background of its own)
    kOverflowTransparent = 3,  // the given colour with alpha 0
    kOverflowWrap = 4,         // tiles the picture
    kOverflowRepeat = 5,       // repeats the edge pixels
    kOverflowMirror = 6,       // reflects at the edges
};

enum MixOperation : std::int32_t {
    kOpAdd = 0,
    kOpAnd = 1,
    kOpXor = 2,
    kOpOr = 3,
    kOpMask = 4,
    kOpSrcCopy = 5,
    kOpDstCopy = 6,
    kOpSub = 7,
    kOpSrcBlend = 8,
    kOpScreen = 9,
    kOpAvg = 10,
};

// Codec option words (SetCodecOption).
inline constexpr std::uint32_t kJpegBaseline = 0x01;
inline constexpr std::uint32_t kJpegOptimize = 0x08;
inline constexpr std::uint32_t kJpegProgressive = 0x10;
inline constexpr std::uint32_t kGifLzw = 0;
inline constexpr std::uint32_t kGifNone = 1;
inline constexpr std::uint32_t kGifRle = 2;
inline constexpr std::uint32_t kTiffAuto = 0;  // by depth: 1-bit G4, 4/8-bit and 24/32-bit LZW

// A font as the kit's text drawing takes it.
struct KitFont {
    std::wstring face;        // family name; empty gives the default sans face
    std::int32_t height = 0;  // pixels; 0 gives 16
    std::int32_t weight = 400;
    bool italic = false;
};

// What DrawStringEx draws.
struct TextInfo {
    static constexpr std::size_t kMaxText = 4095;
    std::wstring text;  // lines split at CR; an LF right after a CR belongs to no line
    KitFont font;
    RgbQuad textColour;
    std::int32_t align = 0;  // 0 left, 1 centre, 2 right
    bool box = false;
    RgbQuad boxColour;
    float boxOpacity = 0;  // share of the picture's colour that a box pixel keeps, 0..1
    bool smooth = false;
    std::int32_t outline = 0;
    std::int32_t roundRadius = 0;
};

// Lines of a text: split at each CR; an LF right after a CR belongs to no line.
std::vector<std::wstring> SplitTextLines(const std::wstring& text);

class CxImage {
public:
    CxImage() = default;
    // Copies pixels, palette, alpha and settings; not the frames.
    CxImage(const CxImage& other);
    CxImage& operator=(const CxImage& other);
    CxImage(CxImage&&) = default;
    CxImage& operator=(CxImage&&) = default;
    ~CxImage() = default;

    void Clear();
    // A blank picture (palette pictures get a grey ramp). False when the size
    // is over the caps or the depth is not 1, 4, 8 or 24; the picture is then empty.
    bool Create(std::uint32_t width, std::uint32_t height, std::uint32_t bpp, ImageType type = kTypeUnknown);
    // From 24-bit blue-green-red rows; topFirst when the array starts with the top row.
    bool CreateFromArray(const std::uint8_t* data, std::uint32_t width, std::uint32_t height,
                         std::size_t bytesPerRow, bool topFirst);
    // Takes over the other picture's contents and frames, leaving it empty.
    void Transfer(CxImage& from);
    bool IsValid() const { return width_ != 0; }

    std::uint32_t GetWidth() const { return width_; }
    std::uint32_t GetHeight() const { return height_; }
    std::uint32_t GetBpp() const { return bpp_; }
    ImageType GetType() const { return type_; }
    void SetType(ImageType t) { type_ = t; }
    std::int32_t GetXDPI() const { return xDpi_; }
    std::int32_t GetYDPI() const { return yDpi_; }
    void SetXDPI(std::int32_t dpi) { xDpi_ = dpi <= 0 ? 96 : dpi; }
    void SetYDPI(std::int32_t dpi) { yDpi_ = dpi <= 0 ? 96 : dpi; }
    std::uint8_t GetJpegQuality() const { return jpegQuality_; }
    void SetJpegQuality(std::uint8_t q) { jpegQuality_ = q == 0 ? 1 : (q > 100 ? 100 : q); }
    // 1, 2, 4 or 8: JPEG decoding at that fraction of the size.
    std::uint8_t GetJpegScale() const { return jpegScale_; }
    void SetJpegScale(std::uint8_t s) { jpegScale_ = (s == 2 || s == 4 || s == 8) ? s : 1; }
    std::uint32_t GetCodecOption(ImageType type) const;
    void SetCodecOption(std::uint32_t option, ImageType type);

    // The program's two fields.
    const std::wstring& GetLoadedPath() const { return loadedPath_; }
    void SetLoadedPath(const std::wstring& path);  // keeps at most 259 characters
    std::int32_t GetExifOrientation() const { return exifOrientation_; }
    void SetExifOrientation(std::int32_t o) { exifOrientation_ = o; }

    // Frames of a GIF and pages of a TIFF: SetFrame before a load chooses one;
    // GetNumFrames after a load tells how many the file holds.
    std::int32_t GetFrame() const { return frame_; }
    void SetFrame(std::int32_t f) { frame_ = f < 0 ? 0 : f; }
    std::int32_t GetNumFrames() const { return numFrames_; }
    void SetNumFrames(std::int32_t n) { numFrames_ = n; }
    // Frames kept by Transfer (callers that assemble animations keep them here).
    std::vector<CxImage>& Frames() { return frames_; }

    // Palette (depth 8 or less).
    std::uint32_t GetNumColors() const { return static_cast<std::uint32_t>(palette_.size()); }
    const std::vector<RgbQuad>& GetPalette() const { return palette_; }
    void SetPalette(const std::vector<RgbQuad>& palette);
    void SetGrayPalette();
    std::int32_t GetTransIndex() const { return transIndex_; }
    void SetTransIndex(std::int32_t i) { transIndex_ = i; }
    bool IsGrayScale() const;

    // Raw rows: row 0 is the bottom one; a row is width bytes (indices) or
    // 3 x width bytes (blue, green, red).
    std::uint8_t* GetBits(std::uint32_t row = 0) { return data_.data() + row * RowBytes(); }
    const std::uint8_t* GetBits(std::uint32_t row = 0) const { return data_.data() + row * RowBytes(); }
    std::size_t RowBytes() const { return static_cast<std::size_t>(width_) * PixelBytes(); }
    std::size_t PixelBytes() const { return bpp_ > 8 ? 3 : 1; }

    bool IsInside(std::int64_t x, std::int64_t y) const {
        return x >= 0 && y >= 0 && x < static_cast<std::int64_t>(width_) &&
               y < static_cast<std::int64_t>(height_);
    }
    // Colour at (x, y) (rows from the bottom); alpha from the alpha plane when
    // asked, 0 for the transparent index, else 255. Outside: all 0.
    RgbQuad GetPixelColor(std::int64_t x, std::int64_t y, bool withAlpha = true) const;
    // Palette pictures take the nearest palette entry.
    void SetPixelColor(std::int64_t x, std::int64_t y, RgbQuad c, bool setAlpha = false);
    std::uint8_t GetPixelIndex(std::int64_t x, std::int64_t y) const;
    void SetPixelIndex(std::int64_t x, std::int64_t y, std::uint8_t i);
    std::uint8_t GetNearestIndex(RgbQuad c) const;

    // Alpha plane: same rows as the pixels, one byte per pixel.
    bool HasAlpha() const { return !alpha_.empty(); }
    bool AlphaCreate();
    void AlphaSet(std::uint8_t level);
    void AlphaDelete() {
        alpha_.clear();
        alpha_.shrink_to_fit();
    }
    std::uint8_t AlphaGet(std::int64_t x, std::int64_t y) const;
    void AlphaSet(std::int64_t x, std::int64_t y, std::uint8_t level);
    std::uint8_t* AlphaGetPointer(std::uint32_t row = 0) { return alpha_.data() + row * std::size_t{width_}; }
    const std::uint8_t* AlphaGetPointer(std::uint32_t row = 0) const {
        return alpha_.data() + row * std::size_t{width_};
    }
    std::uint8_t AlphaGetMax() const { return alphaMax_; }
    void AlphaSetMax(std::uint8_t m) { alphaMax_ = m; }
    // The kit keeps no selection: every pixel is inside it.
    bool SelectionIsInside(std::int64_t, std::int64_t) const { return true; }

    // Files. Load reads the file (at most 1 GiB), decodes it as the type and
    // remembers the path. Save encodes in memory and writes "<path>.tmp",
    // renamed over the path: a failure leaves no file under the path.
    bool Load(const std::wstring& path, ImageType type);
    // Load of a file's bytes already read (frames of one file read once).
    bool LoadBytes(const std::string& bytes, const std::wstring& path, ImageType type);
    // Reads a file as Load does; false (and a last error) when it cannot.
    bool ReadPictureFile(const std::wstring& path, std::string& bytes);
    bool Decode(const std::uint8_t* data, std::size_t size, ImageType type);
    bool Save(const std::wstring& path, ImageType type);
    bool Encode(std::string& out, ImageType type) const;
    // Encodes into a buffer that the caller hands back to FreeMemory.
    bool Encode(std::uint8_t*& buffer, std::int32_t& size, ImageType type) const;
    static void FreeMemory(void* buffer);
    // Multi-frame encoders: all frames into one GIF animation or multi-page TIFF.
    static bool EncodeFrames(const std::vector<const CxImage*>& frames, ImageType type, std::string& out,
                             std::string* error = nullptr);
    const std::string& GetLastError() const { return lastError_; }
    void SetLastError(std::string text) const { lastError_ = std::move(text); }

    // Geometry (resample.cpp, geometry.cpp).
    RgbQuad GetPixelColorInterpolated(double x, double y, std::int32_t method, std::int32_t overflow,
                                      const RgbQuad* fill) const;
    // Resamples to newWidth x newHeight with a separable kernel whose taps sum
    // to 1 for every output pixel. disableAveraging keeps the kernel at its
    // own width when shrinking (a point sampler). Into out when given.
    bool Resample2(std::int64_t newWidth, std::int64_t newHeight, std::int32_t method = kInterpBicubic2,
                   std::int32_t overflow = kOverflowRepeat, CxImage* out = nullptr,
                   bool disableAveraging = false);
    // Nearest pixel.
    bool ResampleFast(std::int64_t newWidth, std::int64_t newHeight, CxImage* out = nullptr);
    // Shrinks to fit keeping the aspect ratio, centred on a canvas of exactly width x height.
    bool Thumbnail(std::int64_t width, std::int64_t height, RgbQuad canvas);
    // Rows counted from the top; right and bottom exclusive.
    bool Crop(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom);
    bool Expand(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom, RgbQuad colour);
    bool RotateLeft();
    bool RotateRight();
    bool Rotate180();
    bool Flip();    // top to bottom
    bool Mirror();  // left to right
    // Free rotation by angle degrees (positive: counter-clockwise). fill null:
    // outside reads by the overflow method. Right angles exact when asked.
    bool Rotate2(float angle, std::int32_t method, std::int32_t overflow, const RgbQuad* fill,
                 bool optimizeRightAngles, bool keepSize);

    // Colour (colour.cpp).
    bool GrayScale();
    bool HistogramStretch(std::int32_t method = 0);
    bool IncreaseBpp(std::uint32_t bpp);

    // Compositing (mix.cpp).
    void Mix(const CxImage& src, std::int32_t op, std::int64_t xOffset, std::int64_t yOffset,
             bool mixAlpha = false, bool skipSelection = false);

    // Text (text.cpp): the text box's bottom-left corner at (x, y), y from
    // the top; x moves left by half or all of the box for centre or right.
    bool DrawStringEx(std::int64_t x, std::int64_t y, const TextInfo& info, bool setAlpha = false);
    // Width and height in pixels of one line of text in the font.
    static bool MeasureText(const std::wstring& line, const KitFont& font, std::int32_t& width,
                            std::int32_t& height);

private:
    void CopySettingsFrom(const CxImage& o);
    // out becomes a picture of the size and depth with this picture's
    // palette (depth 8 or less), settings, program fields and an alpha plane
    // when this one has one. False when the size is over the caps.
    bool MakeSibling(std::int64_t w, std::int64_t h, std::uint32_t bpp, CxImage& out) const;

    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::uint32_t bpp_ = 0;
    ImageType type_ = kTypeUnknown;
    std::vector<std::uint8_t> data_;
    std::vector<std::uint8_t> alpha_;
    std::vector<RgbQuad> palette_;
    std::int32_t transIndex_ = -1;
    std::uint8_t alphaMax_ = 255;
    std::int32_t xDpi_ = 96;
    std::int32_t yDpi_ = 96;
    std::uint8_t jpegQuality_ = 90;
    std::uint8_t jpegScale_ = 1;
    std::uint32_t optTiff_ = 0;
    std::uint32_t optGif_ = 0;
    std::uint32_t optJpeg_ = 0;
    std::uint32_t optPng_ = 0;
    std::wstring loadedPath_;
    std::int32_t exifOrientation_ = 1;
    std::int32_t frame_ = 0;
    std::int32_t numFrames_ = 0;
    std::vector<CxImage> frames_;
    mutable std::string lastError_;
};

}  // namespace picture
