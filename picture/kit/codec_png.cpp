// PNG through libpng: the library's own size limits are set to the kit's
// caps, errors return through its jump buffer, 16-bit samples are cut to 8.
// Palette pictures stay palette pictures unless they carry transparency.
#include <png.h>

#include <cstring>

#include "picture/kit/codecs.h"
#include "picture/kit/limits.h"

namespace picture::codec {
namespace {

// Moves PNG data between memory and CxImage through libpng, with callbacks standing in for file
// access. DecodePng checks the signature and chunk lengths, chooses transformations that bring the
// file's format to whole bytes per sample, then copies rows and splits alpha into its own plane.
// EncodePng raises palette pictures with an alpha plane to 24 bits and leaves the writing to
// Compress. Errors raised inside libpng reach OnError, which stores the message and jumps back to
// the setjmp of the running function, where the structures are freed.
struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
};

void ReadBytes(png_structp png, png_bytep out, png_size_t n) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    // png_error does not return, so the copy below runs just when n bytes are left. The position
    // never passes size, so the subtraction cannot wrap.
    if (n > r->size - r->pos) png_error(png, "file too short");
    std::memcpy(out, r->data + r->pos, n);
    r->pos += n;
}

void WriteBytes(png_structp png, png_bytep in, png_size_t n) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(in), n);
}

// Output goes straight into a string, so there is nothing to flush.
void Flush(png_structp) {}

// libpng requires that its error handler does not return. The text pointer is the caller's error
// string, given when the structure was created.
void OnError(png_structp png, png_const_charp message) {
    auto* text = static_cast<std::string*>(png_get_error_ptr(png));
    if (text) *text = std::string("PNG error: ") + message;
    png_longjmp(png, 1);
}

// Drops warnings, so that recoverable defects neither print anything nor stop the work.
void OnWarning(png_structp, png_const_charp) {}

// Every chunk must fit in the file: libpng allocates a text chunk at its
// declared length before reading it, so a few bytes could claim gigabytes.
bool ChunksFit(const std::uint8_t* data, std::size_t size) {
    std::size_t pos = 8;
    // Twelve bytes are the length, type and checksum around a chunk's data. After the 8-byte
    // signature, a 13-byte IHDR moves pos from 8 to 33.
    while (pos + 12 <= size) {
        const std::uint32_t length = (std::uint32_t{data[pos]} << 24) | (std::uint32_t{data[pos + 1]} << 16) |
                                     (std::uint32_t{data[pos + 2]} << 8) | data[pos + 3];
        // The loop condition guarantees at least 12 bytes from pos, so the right side cannot wrap.
        if (length > size - pos - 12) return false;
        if (std::memcmp(data + pos + 4, "IEND", 4) == 0) return true;
        pos += 12 + std::size_t{length};
    }
    // A file whose chunks run out before IEND is refused; bytes after IEND are not looked at.
    return false;
}

}  // namespace

// The exits after the structures exist must free them by hand, except for errors raised in libpng,
// which go through the setjmp branch. An alpha channel ends up beside the 8-bit or 24-bit pixels,
// not inside them.
bool DecodePng(const std::uint8_t* data, std::size_t size, CxImage& img, std::string& error) {
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        error = "Not a valid PNG file";
        return false;
    }
    if (!ChunksFit(data, size)) {
        error = "PNG file too short for its chunks";
        return false;
    }
    // Stands as the message for failures that bring no text of their own, and is cleared at the
    // end on success.
    error = "Not a valid PNG file";
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, OnError, OnWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    Reader reader{data, size, 0};
    std::vector<std::uint8_t> buffer;  // outside the jump's reach
    std::vector<png_bytep> rows;
    // Returns 0 at first and nonzero after a jump from OnError. Clearing the picture then drops
    // rows that were already decoded.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        img.Clear();
        return false;
    }
    png_set_read_fn(png, &reader, ReadBytes);
    png_set_user_limits(png, static_cast<png_uint_32>(kMaxSide), static_cast<png_uint_32>(kMaxSide));
    // Limits a single chunk's allocation to 64 MiB, even where a large file really contains a
    // longer one.
    png_set_chunk_malloc_max(png, 64u << 20);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
    std::size_t check = 0;
    if (!CheckedPictureBytes(width, height, 1, check)) {
        error = "Picture size out of range";
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // Deflate packs at most about 1032 bytes into one: a file shorter than
    // its rows (with their filter bytes) allow cannot hold the picture.
    const std::uint64_t rawRows = (std::uint64_t{png_get_rowbytes(png, info)} + 1) * height;
    // The row size is still that of the file, as no transformation is set yet. For 1000 x 1000
    // pixels of 8-bit RGB, rawRows is 3001 * 1000, so files below 2908 bytes are refused.
    if (std::uint64_t{size} * 1032 < rawRows) {
        error = "PNG file too short for its picture";
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    const bool trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    std::uint32_t bpp = 24;
    int channels = 3;
    bool alpha = false;
    if (depth == 16) png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE && !trns) {
        // Unpacks small indices to one byte per pixel, as the picture stores them. A 2-bit file
        // becomes a 4-bit picture, with its index values unchanged.
        png_set_packing(png);
        bpp = depth <= 1 ? 1 : (depth <= 4 ? 4 : 8);
        channels = 1;
    } else if ((colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)) {
        if (depth < 8) png_set_expand_gray_1_2_4_to_8(png);
        if (trns) png_set_tRNS_to_alpha(png);
        alpha = trns || colourType == PNG_COLOR_TYPE_GRAY_ALPHA;
        bpp = 8;
        channels = alpha ? 2 : 1;
    } else {
        // Takes true colour, and also palettes with transparency, whose entries become colour plus
        // alpha. The depth stays at 24, since alpha gets its own plane.
        if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
        if (trns) png_set_tRNS_to_alpha(png);
        png_set_bgr(png);
        alpha = trns || (colourType & PNG_COLOR_MASK_ALPHA) != 0;
        channels = alpha ? 4 : 3;
    }
    // Gives 7 for Adam7 files and 1 for others. It must come before png_read_update_info, which
    // fixes the transformed row layout.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The buffer size and the copies below rely on this layout; a mismatch leaves through the
    // setjmp branch.
    if (png_get_rowbytes(png, info) != std::size_t{width} * channels) png_error(png, "unexpected row layout");
    if (!img.Create(width, height, bpp, kTypePng)) {
        error = img.GetLastError();
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    if (alpha) img.AlphaCreate();
    // Palettes with transparency were expanded to 24 bits above and need no table here.
    if (bpp <= 8 && colourType == PNG_COLOR_TYPE_PALETTE) {
        png_colorp pal = nullptr;
        int n = 0;
        png_get_PLTE(png, info, &pal, &n);
        // Sized by the picture's depth and not by the file's count, so missing entries keep their
        // default colour and surplus ones are ignored.
        std::vector<RgbQuad> palette(std::size_t{1} << bpp);
        for (int k = 0; k < n && k < static_cast<int>(palette.size()); ++k)
            palette[k] = MakeRgbQuad(pal[k].red, pal[k].green, pal[k].blue);
        img.SetPalette(palette);
    }
    png_uint_32 resX = 0, resY = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &resX, &resY, &unit) && unit == PNG_RESOLUTION_METER) {
        // Pixels per metre become pixels per inch, rounded: 3780 * 254 + 5000 is 965120, which
        // gives 96. The ull constant keeps the product from overflowing 32 bits.
        img.SetXDPI(static_cast<std::int32_t>((resX * 254ull + 5000) / 10000));
        img.SetYDPI(static_cast<std::int32_t>((resY * 254ull + 5000) / 10000));
    }
    const std::size_t rowBytes = std::size_t{width} * channels;
    // Interlaced files need every row at hand for each pass.
    buffer.resize(passes > 1 ? rowBytes * height : rowBytes);
    if (passes > 1) {
        rows.resize(height);
        for (png_uint_32 r = 0; r < height; ++r) rows[r] = buffer.data() + r * rowBytes;
        png_read_image(png, rows.data());
    }
    for (png_uint_32 r = 0; r < height; ++r) {
        png_bytep line = buffer.data();
        if (passes > 1)
            line = rows[r];
        else
            png_read_row(png, line, nullptr);
        const std::uint32_t row = height - 1 - r;
        std::uint8_t* out = img.GetBits(row);
        if (channels == 1 || channels == 3) {
            std::memcpy(out, line, rowBytes);
        } else {
            std::uint8_t* a = img.AlphaGetPointer(row);
            const int colour = channels - 1;
            // The last channel is alpha. With four channels and x = 2, bytes 8 to 10 go to the
            // colour row and byte 11 to a[2].
            for (png_uint_32 x = 0; x < width; ++x) {
                std::memcpy(out + colour * x, line + channels * x, colour);
                a[x] = line[channels * x + colour];
            }
        }
    }
    // Reads on to IEND; an error here still jumps back and clears the finished picture.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    error.clear();
    return true;
}

namespace {

// Pixels, palette and transparency come from img, while src supplies the interlace option and the
// resolution. The two differ when EncodePng passes a raised copy.
bool Compress(const CxImage& src, const CxImage* img, std::string& out, std::string& error) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnError, OnWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // These vectors are declared before setjmp so that a jump does not skip their destructors.
    std::vector<std::uint8_t> line;
    std::vector<png_color> palette;
    std::vector<png_byte> trans;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        out.clear();
        return false;
    }
    png_set_write_fn(png, &out, WriteBytes, Flush);
    const std::uint32_t w = img->GetWidth(), h = img->GetHeight();
    const bool mapped = img->GetBpp() <= 8;
    const bool alpha = !mapped && img->HasAlpha();
    const int depth = mapped ? static_cast<int>(img->GetBpp()) : 8;
    const int colourType =
        mapped ? PNG_COLOR_TYPE_PALETTE : (alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB);
    const bool interlace = src.GetCodecOption(kTypePng) != 0;
    png_set_IHDR(png, info, w, h, depth, colourType, interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (mapped) {
        // The table is filled to the full range of the depth, so an index beyond the picture's own
        // colours still has an entry.
        const std::size_t n = std::size_t{1} << depth;
        for (std::size_t k = 0; k < n; ++k) {
            const RgbQuad c = k < img->GetNumColors() ? img->GetPalette()[k] : RgbQuad{};
            palette.push_back(png_color{c.red, c.green, c.blue});
        }
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
        const std::int32_t t = img->GetTransIndex();
        if (t >= 0 && static_cast<std::size_t>(t) < n) {
            // The list may stop at the transparent index, as PNG treats later entries as opaque.
            // Index 3 gives 255, 255, 255, 0.
            trans.assign(static_cast<std::size_t>(t) + 1, 255);
            trans[static_cast<std::size_t>(t)] = 0;
            png_set_tRNS(png, info, trans.data(), static_cast<int>(trans.size()), nullptr);
        }
    }
    // The reverse of the conversion in DecodePng: 96 per inch gives 960127 / 254, which is 3780
    // per metre.
    png_set_pHYs(png, info, static_cast<png_uint_32>((src.GetXDPI() * 10000ull + 127) / 254),
                 static_cast<png_uint_32>((src.GetYDPI() * 10000ull + 127) / 254), PNG_RESOLUTION_METER);
    png_write_info(png, info);
    // The rows hold one index per byte; libpng packs them to the depth declared in the header.
    if (mapped && depth < 8) png_set_packing(png);
    if (!mapped) png_set_bgr(png);
    const int passes = png_set_interlace_handling(png);
    const int channels = mapped ? 1 : (alpha ? 4 : 3);
    line.resize(std::size_t{w} * channels);
    // With interlacing, libpng wants the full set of rows in each of the seven passes and picks
    // out the pixels it needs.
    for (int pass = 0; pass < passes; ++pass) {
        for (std::uint32_t r = 0; r < h; ++r) {
            const std::uint32_t row = h - 1 - r;
            const std::uint8_t* s = img->GetBits(row);
            if (!alpha) {
                std::memcpy(line.data(), s, line.size());
            } else {
                const std::uint8_t* a = img->AlphaGetPointer(row);
                for (std::uint32_t x = 0; x < w; ++x) {
                    std::memcpy(&line[4 * x], s + 3 * x, 3);
                    line[4 * x + 3] = a[x];
                }
            }
            png_write_row(png, line.data());
        }
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    error.clear();
    return true;
}

}  // namespace

bool EncodePng(const CxImage& src, std::string& out, std::string& error) {
    // A PNG palette can give transparency per colour but not per pixel, so an alpha plane forces
    // the 24-bit form. The change is made on a copy, and src stays as it is.
    if (src.GetBpp() > 8 || !src.HasAlpha()) return Compress(src, &src, out, error);
    CxImage raised(src);
    if (!raised.IncreaseBpp(24)) {
        error = "Out of memory";
        return false;
    }
    return Compress(src, &raised, out, error);
}

}  // namespace picture::codec
