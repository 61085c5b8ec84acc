// TIFF through libtiff over memory streams. Pages are directories. Grey and
// palette pages of 1, 4 or 8 bits in strips keep their depth; every other
// page goes through libtiff's RGBA reader. A single allocation of libtiff is
// capped, and the page's size is checked before the picture is made.
//
// Compression codes written: 1 none, 5 LZW, 32773 PackBits, 7 JPEG, 8 and
// 32946 Deflate, 0 auto (1-bit G4; 4 and 8 bits LZW, with the horizontal
// predictor at 8 bits; 24 and 32 bits LZW). Other codes write uncompressed.
#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "picture/kit/codecs.h"
#include "picture/kit/limits.h"

namespace picture::codec {
namespace {

// 1 GiB for one request; Open hands the limit to libtiff.
constexpr tmsize_t kMaxTiffAlloc = tmsize_t{1} << 30;

// The state behind a TIFF handle, passed to the callbacks as thandle_t. DecodeTiff sets in and
// size, EncodeTiff sets out; a null out marks a stream as read-only. It owns neither buffer, and
// it has to live until TIFFClose.
struct Stream {
    const std::uint8_t* in = nullptr;  // reading
    std::string* out = nullptr;        // writing
    std::size_t size = 0;
    std::size_t pos = 0;
};

// Copies what is left, up to n bytes, and returns that count, so a read at or past the end gives 0
// rather than an error. In write mode it reads from out, since libtiff may read back what it has
// written.
tmsize_t ReadProc(thandle_t h, void* buf, tmsize_t n) {
    auto* s = static_cast<Stream*>(h);
    if (n < 0) return -1;
    const std::size_t avail = s->pos < s->size ? s->size - s->pos : 0;
    const std::size_t k = std::min(avail, static_cast<std::size_t>(n));
    if (k)
        std::memcpy(buf, (s->in ? s->in : reinterpret_cast<const std::uint8_t*>(s->out->data())) + s->pos, k);
    s->pos += k;
    return static_cast<tmsize_t>(k);
}

// Overwrites at pos and grows out only when the write runs past its end. libtiff goes back to
// patch offsets in earlier parts of the file, so this can't simply append.
tmsize_t WriteProc(thandle_t h, void* buf, tmsize_t n) {
    auto* s = static_cast<Stream*>(h);
    if (!s->out || n < 0) return -1;
    const std::size_t k = static_cast<std::size_t>(n);
    if (s->pos + k > s->out->size()) s->out->resize(s->pos + k);
    std::memcpy(s->out->data() + s->pos, buf, k);
    s->pos += k;
    s->size = s->out->size();
    return n;
}

// Moves pos and returns it, or -1 if the target is out of range. In write mode a seek past the end
// extends out with zero bytes; in read mode pos may lie past the end, which ReadProc handles.
toff_t SeekProc(thandle_t h, toff_t off, int whence) {
    auto* s = static_cast<Stream*>(h);
    std::uint64_t base = whence == SEEK_CUR ? s->pos : (whence == SEEK_END ? s->size : 0);
    // A negative offset arrives as a huge unsigned number and the sum wraps to the right place:
    // pos 100 with -20 gives 80. A step back before 0 wraps to a value above the 2^40 limit and is
    // refused.
    const std::uint64_t target = base + off;
    if (target > (std::uint64_t{1} << 40)) return static_cast<toff_t>(-1);
    if (s->out && target > s->out->size()) {
        s->out->resize(static_cast<std::size_t>(target));
        s->size = s->out->size();
    }
    s->pos = static_cast<std::size_t>(target);
    return s->pos;
}

// Nothing to close: the buffers belong to the callers.
int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t h) { return static_cast<Stream*>(h)->size; }
// Returning 0 says the stream can't be mapped, so libtiff goes through ReadProc.
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

// Keeps the first message only, cut to the buffer's 255 characters, so later errors don't hide the
// one that came first. This needs error to be empty before Open, which both callers see to. A
// non-zero return keeps libtiff from calling its global handler as well.
int OnError(TIFF*, void* user, const char*, const char* fmt, va_list ap) {
    char text[256];
    std::vsnprintf(text, sizeof text, fmt, ap);
    auto* e = static_cast<std::string*>(user);
    if (e && e->empty()) *e = std::string("TIFF error: ") + text;
    return 1;
}

// Drops warnings; the non-zero return keeps the global handler quiet too.
int OnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Opens a handle over s with this file's limit and handlers, or returns null. The handle keeps
// pointers to s and error, so both must outlive it. The options are only needed during the call
// and are freed at once.
TIFF* Open(Stream& s, const char* mode, std::string& error) {
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetMaxSingleMemAlloc(opts, kMaxTiffAlloc);
    TIFFOpenOptionsSetErrorHandlerExtR(opts, OnError, &error);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, OnWarning, nullptr);
    TIFF* t = TIFFClientOpenExt("memory", mode, &s, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
                                MapProc, UnmapProc, opts);
    TIFFOpenOptionsFree(opts);
    return t;
}

// Grey and palette strips of 1, 4 or 8 bits, read row by row.
bool ReadIndexed(TIFF* t, CxImage& img, std::uint32_t w, std::uint32_t h, std::uint16_t bps,
                 std::uint16_t photo) {
    // Each pixel gets a byte of its own in the picture's rows even at 1 and 4 bits, so the loop
    // below unpacks the packed file rows.
    if (!img.Create(w, h, bps == 1 ? 1 : (bps == 4 ? 4 : 8), kTypeTiff)) return false;
    const std::size_t n = std::size_t{1} << bps;
    std::vector<RgbQuad> palette(n);
    if (photo == PHOTOMETRIC_PALETTE) {
        std::uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
        if (!TIFFGetField(t, TIFFTAG_COLORMAP, &r, &g, &b)) return false;
        // The map counts as 8-bit only if every entry of all three channels is below 256. A single
        // larger value means 16-bit entries, whose high byte is taken: 0xFF00 gives 255.
        bool eightBit = true;  // some writers store 8-bit values in the 16-bit map
        for (std::size_t k = 0; k < n; ++k) eightBit &= r[k] < 256 && g[k] < 256 && b[k] < 256;
        const int shift = eightBit ? 0 : 8;
        for (std::size_t k = 0; k < n; ++k)
            palette[k] = MakeRgbQuad(static_cast<std::uint8_t>(r[k] >> shift),
                                     static_cast<std::uint8_t>(g[k] >> shift),
                                     static_cast<std::uint8_t>(b[k] >> shift));
    } else {
        for (std::size_t k = 0; k < n; ++k) {
            // Spreads the levels evenly from 0 to 255: at 4 bits, index 5 gives 5 * 255 / 15 = 85.
            // Min-is-white turns the ramp round and leaves the indices as stored.
            auto v = static_cast<std::uint8_t>(k * 255 / (n - 1));
            if (photo == PHOTOMETRIC_MINISWHITE) v = static_cast<std::uint8_t>(255 - v);
            palette[k] = MakeRgbQuad(v, v, v);
        }
    }
    img.SetPalette(palette);
    const tmsize_t lineSize = TIFFScanlineSize(t);
    // Makes sure the line buffer covers every byte that the loop reads for w pixels, whatever line
    // size libtiff reports.
    if (lineSize < static_cast<tmsize_t>((std::size_t{w} * bps + 7) / 8)) return false;
    std::vector<std::uint8_t> line(static_cast<std::size_t>(lineSize));
    for (std::uint32_t r = 0; r < h; ++r) {
        // Rows are read in rising order, as compressed strips need, and stored from the top of the
        // picture downwards, where row 0 is the bottom.
        if (TIFFReadScanline(t, line.data(), r, 0) < 0) return false;
        std::uint8_t* out = img.GetBits(h - 1 - r);
        for (std::uint32_t x = 0; x < w; ++x) {
            if (bps == 8)
                out[x] = line[x];
            else if (bps == 4)
                out[x] = (x & 1) ? (line[x >> 1] & 15) : (line[x >> 1] >> 4);
            else
                out[x] = (line[x >> 3] >> (7 - (x & 7))) & 1;
        }
    }
    return true;
}

// 8-bit RGB and RGBA strips row by row: the colours stay as stored (the
// RGBA reader would premultiply unassociated alpha).
bool ReadRgb(TIFF* t, CxImage& img, std::uint32_t w, std::uint32_t h, std::uint16_t spp, bool alpha) {
    if (!img.Create(w, h, 24, kTypeTiff)) return false;
    if (alpha && !img.AlphaCreate()) return false;
    const tmsize_t lineSize = TIFFScanlineSize(t);
    if (lineSize < static_cast<tmsize_t>(std::size_t{w} * spp)) return false;
    std::vector<std::uint8_t> line(static_cast<std::size_t>(lineSize));
    for (std::uint32_t r = 0; r < h; ++r) {
        if (TIFFReadScanline(t, line.data(), r, 0) < 0) return false;
        const std::uint32_t row = h - 1 - r;
        std::uint8_t* out = img.GetBits(row);
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint8_t* p = line.data() + std::size_t{x} * spp;
            // TIFF stores red first, the picture blue first.
            out[3 * x] = p[2];
            out[3 * x + 1] = p[1];
            out[3 * x + 2] = p[0];
            // With only three samples there is no stored alpha, so the plane is filled as opaque.
            if (alpha) img.AlphaGetPointer(row)[x] = spp == 4 ? p[3] : 255;
        }
    }
    return true;
}

// The page's samples need at least this much of the file: all of it raw, and
// at the best ratio of each coding otherwise (PackBits 64, LZW about 2730 and
// Deflate about 1032 to one; a JPEG block at least one bit). Fax codings
// have no useful bound.
bool LongEnough(std::size_t size, std::uint32_t w, std::uint32_t h, std::uint16_t bps, std::uint16_t spp,
                std::uint16_t compression) {
    // Each row is rounded up to whole bytes before it is multiplied by h: 1000 x 100 at 1 bit is
    // 125 * 100 = 12500 bytes. As LZW that takes at least 5 bytes of file, since 4 * 2731 is only
    // 10924. The whole file's size is compared, so other pages and tags count towards it.
    const std::uint64_t raw = (std::uint64_t{w} * spp * bps + 7) / 8 * h;  // at most 2^28 * 2^16 * 2^16 / 8
    const std::uint64_t have = size;
    switch (compression) {
        case COMPRESSION_NONE: return have >= raw;
        case COMPRESSION_PACKBITS: return have * 64 >= raw;
        case COMPRESSION_LZW: return have * 2731 >= raw;
        case COMPRESSION_ADOBE_DEFLATE:
        case COMPRESSION_DEFLATE: return have * 1032 >= raw;
        // Counts 8 x 8 blocks, rounded up, at one bit each: 640 x 480 has 80 * 60 = 4800 blocks
        // and needs 600 bytes.
        case COMPRESSION_JPEG: return have * 8 >= ((w + 7ull) / 8) * ((h + 7ull) / 8);
        default: return true;
    }
}

}  // namespace

// Opens the data, selects the page named by img.GetFrame(), and picks one of three readers:
// ReadIndexed, ReadRgb or libtiff's RGBA reader. Failures inside don't return at once but leave ok
// false, so that the handle is closed in a single place. On failure the picture is cleared and
// error is never empty; on success the page count is stored in it.
bool DecodeTiff(const std::uint8_t* data, std::size_t size, CxImage& img, std::string& error) {
    error.clear();
    if (size < 8) {
        error = "Not a valid TIFF file";
        return false;
    }
    Stream s;
    s.in = data;
    s.size = size;
    TIFF* t = Open(s, "rm", error);
    if (!t) {
        if (error.empty()) error = "Not a valid TIFF file";
        return false;
    }
    const std::int32_t pages = TIFFNumberOfDirectories(t);
    const std::int32_t want = img.GetFrame();
    bool ok = false;
    if (want >= pages || !TIFFSetDirectory(t, static_cast<tdir_t>(want))) {
        if (error.empty()) error = "No such page";
    } else {
        std::uint32_t w = 0, h = 0;
        // These starting values matter for a tag read with plain TIFFGetField, such as the
        // photometric one, which leaves its variable untouched when the tag is absent.
        std::uint16_t bps = 1, spp = 1, photo = PHOTOMETRIC_MINISBLACK, planar = PLANARCONFIG_CONTIG;
        std::uint16_t extra = 0;
        std::uint16_t* extraTypes = nullptr;
        TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
        TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
        TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bps);
        TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &spp);
        TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &planar);
        TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photo);
        TIFFGetFieldDefaulted(t, TIFFTAG_EXTRASAMPLES, &extra, &extraTypes);
        std::uint16_t compression = COMPRESSION_NONE;
        TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &compression);
        std::size_t bytes = 0;
        // Counts four bytes per pixel, the size of the RGBA raster, so bytes / 4 further down is
        // its number of pixels.
        if (!CheckedPictureBytes(w, h, 4, bytes)) {
            error = "Picture size out of range";
        } else if (!LongEnough(size, w, h, bps, spp, compression)) {
            // Checked before any reader runs, so a tiny file that claims a huge page costs no
            // picture memory.
            error = "TIFF file too short for its picture";
        } else if (spp == 1 && (bps == 1 || bps == 4 || bps == 8) && !TIFFIsTiled(t) &&
                   (photo == PHOTOMETRIC_PALETTE || photo == PHOTOMETRIC_MINISBLACK ||
                    photo == PHOTOMETRIC_MINISWHITE)) {
            ok = ReadIndexed(t, img, w, h, bps, photo);
        } else if (spp >= 3 && spp <= 4 && bps == 8 && photo == PHOTOMETRIC_RGB &&
                   planar == PLANARCONFIG_CONTIG && !TIFFIsTiled(t)) {
            ok = ReadRgb(t, img, w, h, spp, extra > 0 || spp == 4);
        } else {
            // libtiff writes its reason here and expects room for 1024 characters.
            char message[1024] = "";
            if (!TIFFRGBAImageOK(t, message)) {
                error = std::string("Unsupported TIFF page: ") + message;
            } else {
                std::vector<std::uint32_t> raster(bytes / 4);
                // Bottom-left order makes raster row y the same as picture row y, so no row is
                // turned over below. The final 0 lets libtiff carry on after a read error and keep
                // what it could decode.
                if (TIFFReadRGBAImageOriented(t, w, h, raster.data(), ORIENTATION_BOTLEFT, 0) &&
                    img.Create(w, h, 24, kTypeTiff)) {
                    // Four samples usually mean colour and alpha, but in a separated page they are
                    // four inks, so such a page gets alpha only if extra samples are declared.
                    const bool alpha = extra > 0 || (spp == 4 && photo != PHOTOMETRIC_SEPARATED);
                    if (alpha) img.AlphaCreate();
                    for (std::uint32_t y = 0; y < h; ++y) {
                        std::uint8_t* out = img.GetBits(y);
                        const std::uint32_t* in = raster.data() + std::size_t{y} * w;
                        for (std::uint32_t x = 0; x < w; ++x) {
                            out[3 * x] = static_cast<std::uint8_t>(TIFFGetB(in[x]));
                            out[3 * x + 1] = static_cast<std::uint8_t>(TIFFGetG(in[x]));
                            out[3 * x + 2] = static_cast<std::uint8_t>(TIFFGetR(in[x]));
                            if (alpha) img.AlphaGetPointer(y)[x] = static_cast<std::uint8_t>(TIFFGetA(in[x]));
                        }
                    }
                    ok = true;
                }
            }
        }
        // Resolution is read only for a page that was decoded, and a missing or odd value leaves
        // the picture's own setting alone.
        if (ok) {
            float xr = 0, yr = 0;
            std::uint16_t unit = RESUNIT_INCH;
            TIFFGetFieldDefaulted(t, TIFFTAG_RESOLUTIONUNIT, &unit);
            // The picture counts in dots per inch: 100 per centimetre becomes 254. Units other
            // than centimetres are taken as they are.
            const float k = unit == RESUNIT_CENTIMETER ? 2.54f : 1.0f;
            // The range test comes before the cast, as converting a float that doesn't fit the
            // integer is undefined; adding 0.5 rounds to nearest.
            if (TIFFGetField(t, TIFFTAG_XRESOLUTION, &xr) && xr > 0 && xr * k < 65536)
                img.SetXDPI(static_cast<std::int32_t>(xr * k + 0.5f));
            if (TIFFGetField(t, TIFFTAG_YRESOLUTION, &yr) && yr > 0 && yr * k < 65536)
                img.SetYDPI(static_cast<std::int32_t>(yr * k + 0.5f));
        }
    }
    TIFFClose(t);
    if (!ok) {
        img.Clear();
        if (error.empty()) error = "Cannot read the TIFF page";
        return false;
    }
    img.SetNumFrames(pages);
    // A page can succeed although libtiff reported an error on the way, so the leftover message is
    // dropped.
    error.clear();
    return true;
}

namespace {

// True if the palette is the full even ramp from black to white, by the same formula ReadIndexed
// uses. Such a page can be written without a colour map and gets the same palette when read. Only
// for pictures of up to 8 bits.
bool IsStandardGrey(const CxImage& img) {
    const std::size_t n = std::size_t{1} << img.GetBpp();
    if (img.GetNumColors() != n) return false;
    for (std::size_t k = 0; k < n; ++k) {
        const auto v = static_cast<std::uint8_t>(k * 255 / (n - 1));
        const RgbQuad& c = img.GetPalette()[k];
        if (c.red != v || c.green != v || c.blue != v) return false;
    }
    return true;
}

// Writes one picture as one directory: settles the coding and photometric form, sets the tags,
// then packs and writes the rows from the top. page and pages only serve the page number tag.
// Returns false at the first failure and leaves closing the handle to EncodeTiff.
bool WritePage(TIFF* t, const CxImage& src, std::uint32_t page, std::uint32_t pages) {
    std::uint32_t code = src.GetCodecOption(kTypeTiff);
    const CxImage* img = &src;
    CxImage raised;
    // JPEG is written from 24-bit pixels here, so a palette picture is raised in a copy; src stays
    // unchanged. From here on pixels come from img, while options and resolution still come from
    // src.
    if (code == COMPRESSION_JPEG && src.GetBpp() <= 8) {
        raised = src;
        if (!raised.IncreaseBpp(24)) return false;
        img = &raised;
    }
    const std::uint32_t w = img->GetWidth(), h = img->GetHeight(), bpp = img->GetBpp();
    const bool mapped = bpp <= 8;
    const bool alpha = !mapped && img->HasAlpha() && code != COMPRESSION_JPEG;
    std::uint16_t photo = PHOTOMETRIC_RGB;
    bool invert = false;  // 1-bit pictures written as min-is-white
    if (mapped) {
        photo = IsStandardGrey(*img) ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_PALETTE;
        if (bpp == 1 && photo == PHOTOMETRIC_PALETTE) {
            const RgbQuad& a = img->GetPalette()[0];
            const RgbQuad& b = img->GetPalette()[1];
            // White first and black second is exactly what min-is-white means, so no colour map is
            // needed and the indices are written as they are.
            if (a == MakeRgbQuad(255, 255, 255) && b == MakeRgbQuad(0, 0, 0)) {
                photo = PHOTOMETRIC_MINISWHITE;
            }
        }
    }
    if (code == kTiffAuto) { code = bpp == 1 ? COMPRESSION_CCITTFAX4 : COMPRESSION_LZW; }
    switch (code) {
        case COMPRESSION_NONE:
        case COMPRESSION_LZW:
        case COMPRESSION_PACKBITS:
        case COMPRESSION_JPEG:
        case COMPRESSION_ADOBE_DEFLATE:
        case COMPRESSION_DEFLATE: break;
        case COMPRESSION_CCITTFAX4:
            if (bpp == 1 && photo == PHOTOMETRIC_PALETTE) code = COMPRESSION_LZW;  // G4 has no colours
            break;
        default: code = COMPRESSION_NONE; break;
    }
    // Changing to min-is-white swaps the meaning of 0 and 1, so the bits must be flipped with it:
    // a black pixel of index 0 is then written as 1.
    if (code == COMPRESSION_CCITTFAX4 && photo == PHOTOMETRIC_MINISBLACK) {
        photo = PHOTOMETRIC_MINISWHITE;  // the customary form for fax pages
        invert = true;
    }
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, static_cast<std::uint16_t>(mapped ? bpp : 8));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(mapped ? 1 : (alpha ? 4 : 3)));
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photo);
    TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    // Has to come before the JPEG quality and the predictor: libtiff knows those tags only once
    // their codec is chosen.
    TIFFSetField(t, TIFFTAG_COMPRESSION, static_cast<std::uint16_t>(code));
    if (alpha) {
        // Unassociated means that the colours are not multiplied by alpha; ReadRgb takes them back
        // as stored.
        const std::uint16_t type = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &type);
    }
    if (code == COMPRESSION_JPEG)
        TIFFSetField(t, TIFFTAG_JPEGQUALITY, static_cast<int>(src.GetJpegQuality()));
    // code has been replaced by now, so the option is asked again to tell automatic LZW from LZW
    // that was requested; only the automatic one gets the predictor.
    if (code == COMPRESSION_LZW && src.GetCodecOption(kTypeTiff) == kTiffAuto && bpp == 8)
        TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, static_cast<float>(src.GetXDPI()));
    TIFFSetField(t, TIFFTAG_YRESOLUTION, static_cast<float>(src.GetYDPI()));
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    if (pages > 1) {
        TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(t, TIFFTAG_PAGENUMBER, static_cast<std::uint16_t>(page),
                     static_cast<std::uint16_t>(pages));
    }
    std::vector<std::uint16_t> map[3];
    if (photo == PHOTOMETRIC_PALETTE) {
        const std::size_t n = std::size_t{1} << bpp;
        for (auto& m : map) m.assign(n, 0);
        for (std::size_t k = 0; k < n && k < img->GetNumColors(); ++k) {
            // Times 257 spreads 8 bits over 16: 255 gives 65535 and 128 gives 0x8080, whose high
            // byte is 128 again. Any colour value but 0 becomes at least 257, so ReadIndexed won't
            // mistake the map for an 8-bit one. Entries the palette lacks stay black.
            map[0][k] = static_cast<std::uint16_t>(img->GetPalette()[k].red * 257);
            map[1][k] = static_cast<std::uint16_t>(img->GetPalette()[k].green * 257);
            map[2][k] = static_cast<std::uint16_t>(img->GetPalette()[k].blue * 257);
        }
        TIFFSetField(t, TIFFTAG_COLORMAP, map[0].data(), map[1].data(), map[2].data());
    }
    // The default is worked out from the line size, so width, depth and samples must be set by
    // now.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
    const std::size_t channels = mapped ? 1 : (alpha ? 4 : 3);
    std::vector<std::uint8_t> line(mapped ? (std::size_t{w} * bpp + 7) / 8 : std::size_t{w} * channels);
    for (std::uint32_t r = 0; r < h; ++r) {
        const std::uint32_t row = h - 1 - r;
        const std::uint8_t* s = img->GetBits(row);
        // The 1 and 4-bit cases below OR into the line, so bits of the previous row would show
        // through without this.
        std::fill(line.begin(), line.end(), 0);
        for (std::uint32_t x = 0; x < w; ++x) {
            if (bpp == 8) {
                line[x] = s[x];
            } else if (bpp == 4) {
                // Two pixels share a byte, the even one in the upper half: 0xA then 0x3 give 0xA3.
                line[x >> 1] = static_cast<std::uint8_t>(line[x >> 1] | ((s[x] & 15) << ((x & 1) ? 0 : 4)));
            } else if (bpp == 1) {
                const std::uint8_t bit = static_cast<std::uint8_t>((s[x] & 1) ^ (invert ? 1 : 0));
                // The leftmost pixel goes to the highest bit: x = 10 is bit 5 of byte 1.
                line[x >> 3] = static_cast<std::uint8_t>(line[x >> 3] | (bit << (7 - (x & 7))));
            } else {
                line[channels * x] = s[3 * x + 2];
                line[channels * x + 1] = s[3 * x + 1];
                line[channels * x + 2] = s[3 * x];
                if (alpha) line[channels * x + 3] = img->AlphaGetPointer(row)[x];
            }
        }
        if (TIFFWriteScanline(t, line.data(), r, 0) < 0) return false;
    }
    // Finishes this page's directory; the next call then sets its tags on a fresh one.
    return TIFFWriteDirectory(t) != 0;
}

}  // namespace

// Writes all pages into out through one handle, in the order given, and stops at the first that
// fails. out is cleared first because the stream starts at position 0 and would otherwise
// overwrite old content in place and leave its tail. On failure out is empty and error holds a
// message.
bool EncodeTiff(const std::vector<const CxImage*>& pages, std::string& out, std::string& error) {
    out.clear();
    error.clear();
    Stream s;
    s.out = &out;
    TIFF* t = Open(s, "w", error);
    if (!t) {
        if (error.empty()) error = "Cannot start the TIFF file";
        return false;
    }
    bool ok = true;
    for (std::size_t k = 0; k < pages.size() && ok; ++k)
        ok = WritePage(t, *pages[k], static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(pages.size()));
    // Closing flushes what libtiff still holds into out, so it comes before out is handed back or
    // cleared.
    TIFFClose(t);
    if (!ok) {
        if (error.empty()) error = "Cannot write the TIFF file";
        out.clear();
        return false;
    }
    return true;
}

}  // namespace picture::codec
