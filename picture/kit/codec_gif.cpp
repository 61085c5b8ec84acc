// GIF: decoded with giflib, one frame at a time, each frame's size checked
// before its pixels are read. Written by our own encoder: GIF89a, a local
// colour table per frame, an animation loop block for several frames, and
// one of three codings of the pixel stream:
//   LZW   the full string table;
//   none  single-pixel codes only, with a clear code before the code width
//         would grow, so every code keeps the starting width;
//   RLE   the string table is kept, but a string grows only while the pixels
//         repeat, so only runs are coded as strings.
// Pictures of more than 256 colours are quantised; pixels whose alpha is
// below 128 become the transparent index.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "picture/kit/codecs.h"
#include "picture/kit/limits.h"
#include "picture/kit/quantize.h"

namespace picture::codec {
namespace {

// Read position over the caller's buffer, which is borrowed and has to outlive the giflib handle.
// ReadGif keeps pos at or below size, so size - pos cannot wrap.
struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
};

// Near the end of the buffer the count is short: with 5 bytes left, a request for 255 returns 5.
// giflib takes a short count as a read failure, and DecodeGif uses that to recognise a cut-off
// frame.
int ReadGif(GifFileType* gif, GifByteType* out, int n) {
    auto* in = static_cast<Input*>(gif->UserData);
    if (n <= 0) return 0;
    const std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(n), in->size - in->pos);
    std::memcpy(out, in->data + in->pos, k);
    in->pos += k;
    return static_cast<int>(k);
}

struct GifCloser {
    GifFileType* gif;
    ~GifCloser() {
        int err = 0;
        if (gif) DGifCloseFile(gif, &err);
    }
};

// Walks one frame's data blocks without decoding them. giflib sets block to null at the empty
// block that ends the data; only then can the next record be read.
bool SkipCode(GifFileType* gif) {
    int codeSize = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR) return false;
    while (block) {
        if (DGifGetCodeNext(gif, &block) == GIF_ERROR) return false;
    }
    return true;
}

}  // namespace

bool DecodeGif(const std::uint8_t* data, std::size_t size, CxImage& img, std::string& error) {
    error = "Not a valid GIF file";
    // The 6-byte signature and the 7-byte screen descriptor make 13 bytes.
    if (size < 13 || std::memcmp(data, "GIF", 3) != 0) return false;
    Input in{data, size, 0};
    int err = 0;
    GifCloser closer{DGifOpen(&in, ReadGif, &err)};
    GifFileType* gif = closer.gif;
    if (!gif) return false;
    const std::int32_t want = img.GetFrame();
    std::int32_t frames = 0;
    std::int32_t transparent = -1;  // from the graphic control block of the coming frame
    bool have = false;
    std::vector<GifPixelType> line;
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    do {
        // A failed read ends the loop, not the call: a frame decoded earlier still counts as
        // success, with the frames met so far as the total.
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) break;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) break;
            // ext[0] is the block's length, so it has to be at least 4 before ext[4] may be read.
            // Bit 0 of ext[1] says whether ext[4] is a transparent index.
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4)
                transparent = (ext[1] & 1) ? ext[4] : -1;
            while (ext) {
                if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) {
                    ext = nullptr;
                    // type is also the outer loop's condition, so this leaves both loops.
                    type = TERMINATE_RECORD_TYPE;
                }
            }
        } else if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) == GIF_ERROR) break;
            const GifImageDesc& d = gif->Image;
            if (frames++ != want || have) {
                if (!SkipCode(gif)) break;
                // A graphic control block applies to the next image only; without this reset its
                // index would carry over to a later frame.
                transparent = -1;
                // Frames past the one wanted are only counted.
                continue;
            }
            // The frame's own colour table wins over the global one. With neither, map is null and
            // the palette keeps its default entries.
            const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
            std::size_t check = 0;
            if (d.Width <= 0 || d.Height <= 0 ||
                !CheckedPictureBytes(static_cast<std::uint64_t>(d.Width),
                                     static_cast<std::uint64_t>(d.Height), 1, check)) {
                error = "Picture size out of range";
                return false;
            }
            // One LZW code of 12 bits gives at most 4096 pixels: the rest of
            // the file must be long enough for the frame.
            if (std::uint64_t{static_cast<std::uint32_t>(d.Width)} * static_cast<std::uint32_t>(d.Height) >
                (std::uint64_t{size - std::min(size, in.pos)} + 2) * 2731) {
                // 4096 pixels per 12 bits is about 2730.7 pixels per byte, rounded up to 2731,
                // with 2 bytes of slack. With 100 bytes left the limit is 102 * 2731 = 278562
                // pixels, so a 600 x 500 frame is refused before memory is taken for it.
                error = "GIF file too short for its picture";
                return false;
            }
            const int colours = map ? map->ColorCount : 256;
            // The depth is rounded up to 1, 4 or 8 bits: a table of 8 colours gives a 4-bit
            // picture whose palette has 16 entries, the last 8 left at their default.
            const std::uint32_t bpp = colours <= 2 ? 1 : (colours <= 16 ? 4 : 8);
            const auto w = static_cast<std::uint32_t>(d.Width), h = static_cast<std::uint32_t>(d.Height);
            if (!img.Create(w, h, bpp, kTypeGif)) {
                error = img.GetLastError();
                return false;
            }
            std::vector<RgbQuad> palette(std::size_t{1} << bpp);
            for (int k = 0; map && k < map->ColorCount && k < static_cast<int>(palette.size()); ++k)
                palette[k] = MakeRgbQuad(map->Colors[k].Red, map->Colors[k].Green, map->Colors[k].Blue);
            img.SetPalette(palette);
            img.SetTransIndex(transparent);
            line.resize(w);
            // Decoded pixels can exceed the colour table, so readRow clamps them: with 16 entries,
            // pixel 200 becomes 15.
            const std::uint8_t maxIndex = static_cast<std::uint8_t>(palette.size() - 1);
            // Decodes the next row in file order and stores it as row r counted from the top. The
            // picture keeps its bottom row first, hence h - 1 - r, and takes one byte per pixel
            // whatever bpp is.
            auto readRow = [&](std::uint32_t r) {
                if (DGifGetLine(gif, line.data(), static_cast<int>(w)) == GIF_ERROR) return false;
                std::uint8_t* out = img.GetBits(h - 1 - r);
                for (std::uint32_t x = 0; x < w; ++x) out[x] = std::min(line[x], maxIndex);
                return true;
            };
            bool ok = true;
            if (d.Interlace) {
                // Interlaced rows arrive in four passes. For h = 10 the order is 0, 8, then 4,
                // then 2, 6, then 1, 3, 5, 7, 9.
                static constexpr std::uint32_t start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
                for (int pass = 0; pass < 4 && ok; ++pass)
                    for (std::uint32_t r = start[pass]; r < h && ok; r += step[pass]) ok = readRow(r);
            } else {
                for (std::uint32_t r = 0; r < h && ok; ++r) ok = readRow(r);
            }
            if (!ok) {
                // A cut-off frame keeps the rows that arrived, as viewers show it.
                if (gif->Error != D_GIF_ERR_READ_FAILED && gif->Error != D_GIF_ERR_DATA_TOO_BIG) {
                    img.Clear();
                    error = "Damaged GIF frame";
                    return false;
                }
                have = true;
                break;
            }
            have = true;
            transparent = -1;
        }
    } while (type != TERMINATE_RECORD_TYPE);
    if (!have) {
        img.Clear();
        // Frames count from 0, so asking for frame 3 of a file with 3 frames ends here.
        if (frames > 0 && want >= frames) error = "No such frame";
        return false;
    }
    img.SetNumFrames(frames);
    error.clear();
    return true;
}

namespace {

// Packs codes low bit first and cuts the bytes into blocks, each led by its length. Finish has to
// follow the last Put, since no destructor writes what is still held back.
class BitWriter {
public:
    explicit BitWriter(std::string& out) : out_(out) {}
    void Put(std::uint32_t code, int bits) {
        // At most 7 bits are left over from the last call and a code has at most 12, so 32 bits
        // suffice. Code 4 in 3 bits followed by code 1 in 3 bits gives 4 | (1 << 3) = 12.
        acc_ |= code << count_;
        count_ += bits;
        while (count_ >= 8) {
            Byte(static_cast<std::uint8_t>(acc_ & 0xFF));
            acc_ >>= 8;
            count_ -= 8;
        }
    }
    void Finish() {
        if (count_ > 0) Byte(static_cast<std::uint8_t>(acc_ & 0xFF));
        acc_ = 0;
        count_ = 0;
        FlushBlock();
        out_.push_back(0);
    }

private:
    void Byte(std::uint8_t b) {
        block_[blockLen_++] = b;
        // 255 is the largest length one byte can state; flushing here also keeps blockLen_ inside
        // block_.
        if (blockLen_ == 255) FlushBlock();
    }
    void FlushBlock() {
        if (!blockLen_) return;
        out_.push_back(static_cast<char>(blockLen_));
        out_.append(reinterpret_cast<const char*>(block_), blockLen_);
        blockLen_ = 0;
    }
    std::string& out_;
    std::uint32_t acc_ = 0;
    int count_ = 0;
    std::uint8_t block_[255] = {};
    std::size_t blockLen_ = 0;
};

// The string table as a hash of (prefix code, pixel) -> code.
class Table {
public:
    // Has to run before the first Find or Add: key 0 is a real pair, prefix 0 with pixel 0, so
    // zeroed memory would read as filled slots.
    void Reset() { std::fill(std::begin(keys_), std::end(keys_), kEmpty); }
    // Probes slot by slot until the key or an empty slot turns up. An empty slot is sure to exist,
    // because EncodePixels resets the table before it could hold 4096 entries.
    int Find(std::uint32_t prefix, std::uint8_t pixel) const {
        const std::uint32_t key = (prefix << 8) | pixel;
        for (std::uint32_t i = Hash(key);; i = (i + 1) & (kSize - 1)) {
            if (keys_[i] == kEmpty) return -1;
            if (keys_[i] == key) return codes_[i];
        }
    }
    // Does not look for an existing key. In RLE coding a pair that breaks a run may be added
    // twice, which doesn't matter because Find is then asked only about pairs that continue a run.
    void Add(std::uint32_t prefix, std::uint8_t pixel, int code) {
        const std::uint32_t key = (prefix << 8) | pixel;
        std::uint32_t i = Hash(key);
        while (keys_[i] != kEmpty) i = (i + 1) & (kSize - 1);
        keys_[i] = key;
        codes_[i] = static_cast<std::uint16_t>(code);
    }

private:
    static constexpr std::uint32_t kSize = 8192;  // twice the 4096 codes
    // The largest key is (4095 << 8) | 255 = 0xFFFFF, so no real key equals this mark.
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
    // The shift keeps the top 13 bits of the product, giving 0 to 8191; it has to change together
    // with kSize.
    static std::uint32_t Hash(std::uint32_t key) { return (key * 2654435761u) >> 19; }
    std::uint32_t keys_[kSize];
    std::uint16_t codes_[kSize];
};

// Codes the rows from the top down as one stream, so a string may run on past the end of a row.
// current is written only when the next pixel cannot extend it, and that pixel starts the next
// string. Each pixel has to be below 1 << minCodeSize, since its value serves as its code.
void EncodePixels(const CxImage& img, int minCodeSize, std::uint32_t coding, std::string& out) {
    out.push_back(static_cast<char>(minCodeSize));
    BitWriter bits(out);
    auto table = std::make_unique<Table>();
    // With minCodeSize 2, pixels are codes 0 to 3, clear is 4, stop is 5, the first string is 6
    // and codes start at 3 bits.
    const std::uint32_t clear = 1u << minCodeSize, stop = clear + 1;
    int codeSize = minCodeSize + 1;
    std::uint32_t next = clear + 2;
    table->Reset();
    bits.Put(clear, codeSize);
    const std::uint32_t w = img.GetWidth(), h = img.GetHeight();
    bool started = false;
    std::uint32_t current = 0;  // code of the string so far
    std::uint8_t runPixel = 0;
    bool isRun = true;  // the string so far is one pixel repeated
    for (std::uint32_t r = 0; r < h; ++r) {
        const std::uint8_t* row = img.GetBits(h - 1 - r);
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint8_t p = row[x];
            if (!started) {
                current = p;
                runPixel = p;
                isRun = true;
                started = true;
                continue;
            }
            if (coding != kGifNone && (coding != kGifRle || (isRun && p == runPixel))) {
                // With minCodeSize 4, the pixels 7 7 7 7 are written as 7, 18, 7: the first 7 adds
                // the pair 7 7 as code 18, which covers the next two pixels.
                const int found = table->Find(current, p);
                if (found >= 0) {
                    current = static_cast<std::uint32_t>(found);
                    continue;
                }
            }
            if (coding == kGifNone && next == (1u << codeSize)) {
                // A clear before the width would grow keeps every code short.
                bits.Put(clear, codeSize);
                // Nothing is stored in this coding, but next still counts the entries a reader
                // would add. With minCodeSize 2 it goes 6, 7, 8, so a clear follows every two
                // pixel codes.
                next = clear + 2;
            }
            bits.Put(current, codeSize);
            if (next < 4096) {
                // The width grows after the code is written because a reader is one entry behind.
                // From 3 bits, the codes written with next at 6, 7 and 8 take 3 bits and the one
                // after takes 4.
                if (next == (1u << codeSize)) ++codeSize;
                if (coding != kGifNone) table->Add(current, p, static_cast<int>(next));
                ++next;
            } else {
                // The clear still goes out at the old 12-bit width; only then do both sides return
                // to the starting width.
                bits.Put(clear, codeSize);
                table->Reset();
                codeSize = minCodeSize + 1;
                next = clear + 2;
            }
            current = p;
            runPixel = p;
            isRun = true;
        }
    }
    if (started) bits.Put(current, codeSize);
    bits.Put(stop, codeSize);
    bits.Finish();
}

// The frame as a palette picture with at most 256 entries and, when it has
// alpha, a transparent index.
bool PaletteFrame(const CxImage& src, CxImage& frame, std::int32_t& transparent) {
    transparent = -1;
    if (!src.HasAlpha()) {
        if (!QuantizePicture(src, 256, frame)) return false;
        transparent = frame.GetTransIndex();
        return true;
    }
    CxImage rgb(src);
    if (rgb.GetBpp() <= 8 && !rgb.IncreaseBpp(24)) return false;
    // One colour fewer than the limit, so that an index stays free for the transparent pixels.
    if (!QuantizePicture(rgb, 255, frame)) return false;
    std::vector<RgbQuad> palette = frame.GetPalette();
    std::uint8_t used = 0;
    for (std::uint32_t y = 0; y < frame.GetHeight(); ++y)
        for (std::uint32_t x = 0; x < frame.GetWidth(); ++x) used = std::max(used, frame.GetBits(y)[x]);
    // The first index above those in use: with 9 as the highest, t is 10.
    const std::uint8_t t = static_cast<std::uint8_t>(used + 1);
    for (std::uint32_t y = 0; y < frame.GetHeight(); ++y) {
        const std::uint8_t* a = frame.AlphaGetPointer(y);
        std::uint8_t* p = frame.GetBits(y);
        for (std::uint32_t x = 0; x < frame.GetWidth(); ++x)
            if (a[x] < 128) p[x] = t;
    }
    palette[t] = RgbQuad{};
    frame.SetPalette(palette);
    // The loop above reads the alpha plane, so it can only be dropped now.
    frame.AlphaDelete();
    transparent = t;
    return true;
}

}  // namespace

bool EncodeGif(const std::vector<const CxImage*>& frames, std::string& out, std::string& error) {
    std::uint32_t screenW = 0, screenH = 0;
    for (const CxImage* f : frames) {
        if (f->GetWidth() > 0xFFFF || f->GetHeight() > 0xFFFF) {
            error = "Picture too large for GIF";
            return false;
        }
        screenW = std::max(screenW, f->GetWidth());
        screenH = std::max(screenH, f->GetHeight());
    }
    out = "GIF89a";
    PutLe16(out, screenW);
    PutLe16(out, screenH);
    out.push_back(0);  // no global colour table
    out.push_back(0);
    out.push_back(0);
    if (frames.size() > 1) {
        // Zero bytes are pushed separately because appending a literal stops at its first zero.
        out += "\x21\xFF\x0BNETSCAPE2.0\x03\x01";
        PutLe16(out, 0);  // loop forever
        out.push_back(0);
    }
    for (const CxImage* src : frames) {
        CxImage frame;
        std::int32_t transparent = -1;
        if (!PaletteFrame(*src, frame, transparent)) {
            error = "Cannot reduce the colours of the frame";
            // out already holds the header and any earlier frames here, so it is usable only when
            // the call returns true.
            return false;
        }
        // The colour table: the smallest power of two that holds every index used.
        std::uint8_t used = 0;
        for (std::uint32_t y = 0; y < frame.GetHeight(); ++y)
            for (std::uint32_t x = 0; x < frame.GetWidth(); ++x) used = std::max(used, frame.GetBits(y)[x]);
        // The transparent index needs a table entry even if no pixel uses it.
        if (transparent > used) used = static_cast<std::uint8_t>(transparent);
        // A highest index of 10 gives 4 bits and 16 entries.
        int tableBits = 1;
        while ((1u << tableBits) <= used) ++tableBits;
        if (transparent >= 0 || frames.size() > 1) {
            out += "\x21\xF9\x04";
            // 0x08 asks the viewer to clear the frame's area before the next one, so old pixels do
            // not show through transparent ones.
            out.push_back(static_cast<char>((frames.size() > 1 ? 0x08 : 0) | (transparent >= 0 ? 1 : 0)));
            // The delay is in hundredths of a second: 10 is a tenth.
            PutLe16(out, frames.size() > 1 ? 10 : 0);
            out.push_back(static_cast<char>(transparent >= 0 ? transparent : 0));
            out.push_back(0);
        }
        out.push_back(0x2C);
        PutLe16(out, 0);
        PutLe16(out, 0);
        PutLe16(out, frame.GetWidth());
        PutLe16(out, frame.GetHeight());
        out.push_back(static_cast<char>(0x80 | (tableBits - 1)));
        for (std::size_t k = 0; k < (std::size_t{1} << tableBits); ++k) {
            const RgbQuad c = k < frame.GetNumColors() ? frame.GetPalette()[k] : RgbQuad{};
            out.push_back(static_cast<char>(c.red));
            out.push_back(static_cast<char>(c.green));
            out.push_back(static_cast<char>(c.blue));
        }
        // GIF's smallest code size is 2, even for a table of two colours. The coding option is
        // read from src, since frame is a fresh picture.
        EncodePixels(frame, std::max(2, tableBits), src->GetCodecOption(kTypeGif), out);
    }
    out.push_back(0x3B);
    return true;
}

}  // namespace picture::codec
