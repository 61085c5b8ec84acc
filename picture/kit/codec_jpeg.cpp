// JPEG through libjpeg-turbo: errors return through setjmp, the picture's
// size is checked after the header and before any pixel buffer, and a
// progressive file may hold at most kMaxScans scans (a hostile file can
// otherwise make decoding take minutes).
#include <cstdio>
// jpeglib.h needs FILE and size_t first.
#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "picture/kit/codecs.h"
#include "picture/kit/limits.h"

namespace picture::codec {
namespace {

constexpr int kMaxScans = 1000;
// 1536 MiB, or 1610612736 bytes, which still fits a 32-bit long.
constexpr long kMaxCodecMemory = 1536L << 20;

// pub has to stay the first member: libjpeg knows only the jpeg_error_mgr pointer, and the
// handlers cast it back to ErrorManager to reach jump and message.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that error_exit does not return. The text is formatted before the jump, while
// the library object is still intact, and the setjmp branch then reads it from message.
void OnError(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->message);
    std::longjmp(e->jump, 1);
}

// Drops warnings as well as trace messages, so data that libjpeg can recover from decodes without
// a word.
void OnMessage(j_common_ptr, int) {}

struct ScanLimit {
    jpeg_progress_mgr pub;
};

// libjpeg calls this while it works, including inside jpeg_start_decompress, where the scans of a
// progressive file are read. Scan 1001 leaves through the same jump as a library error, so the
// same cleanup runs.
void OnProgress(j_common_ptr cinfo) {
    if (cinfo->is_decompressor) {
        auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
        if (d->input_scan_number > kMaxScans) {
            std::snprintf(reinterpret_cast<ErrorManager*>(cinfo->err)->message, JMSG_LENGTH_MAX,
                          "Too many scans");
            std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
        }
    }
}

}  // namespace

bool DecodeJpeg(const std::uint8_t* data, std::size_t size, CxImage& img, std::string& error) {
    // The upper bound keeps the size within unsigned long where that type has 32 bits, as on
    // Windows.
    if (size < 4 || size > 0xFFFFFFFFu) {
        error = "Not a valid JPEG file";
        return false;
    }
    jpeg_decompress_struct cinfo;
    ErrorManager jerr;
    ScanLimit progress;
    std::vector<std::uint8_t> cmykRow;  // outside the jump's reach
    cinfo.err = jpeg_std_error(&jerr.pub);
    // The handlers go in after jpeg_std_error, which fills the whole structure with defaults and
    // would overwrite them.
    jerr.pub.error_exit = OnError;
    jerr.pub.emit_message = OnMessage;
    jerr.message[0] = '\0';
    // Everything the jump may skip lives in the outer frame and is only
    // touched through volatile-safe paths: the picture object itself.
    if (setjmp(jerr.jump)) {
        jpeg_destroy_decompress(&cinfo);
        error = std::string("JPEG error: ") + jerr.message;
        img.Clear();
        return false;
    }
    jpeg_create_decompress(&cinfo);
    // This and the progress pointer have to be set after jpeg_create_decompress, which clears
    // cinfo and creates mem.
    cinfo.mem->max_memory_to_use = kMaxCodecMemory;
    progress.pub.progress_monitor = OnProgress;
    cinfo.progress = &progress.pub;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    std::size_t check = 0;
    if (!CheckedPictureBytes(cinfo.image_width, cinfo.image_height, 1, check)) {
        jpeg_destroy_decompress(&cinfo);
        error = "Picture size out of range";
        return false;
    }
    // Every 8 x 8 block of the first component costs at least one bit of
    // entropy-coded data: a file shorter than that cannot hold the picture.
    const std::uint64_t blocks = ((cinfo.image_width + 7ull) / 8) * ((cinfo.image_height + 7ull) / 8);
    // A 1600 x 1200 picture has 200 * 150 = 30000 blocks and so needs at least 3750 bytes.
    if (std::uint64_t{size} * 8 < blocks) {
        jpeg_destroy_decompress(&cinfo);
        error = "JPEG file too short for its picture";
        return false;
    }
    const bool grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    // BGR order lets colour rows be decoded straight into the picture. libjpeg turns YCCK into
    // CMYK but not CMYK into RGB, so the loop below does that step.
    cinfo.out_color_space = grey ? JCS_GRAYSCALE : (cmyk ? JCS_CMYK : JCS_EXT_BGR);
    cinfo.scale_num = 1;
    // The output size is the picture's divided by this and rounded up: a width of 1001 at scale 2
    // gives 501. Create therefore uses output_width and output_height, not the header's size.
    cinfo.scale_denom = img.GetJpegScale();
    jpeg_start_decompress(&cinfo);
    if (!img.Create(cinfo.output_width, cinfo.output_height, grey ? 8 : 24, kTypeJpeg)) {
        error = img.GetLastError();
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    if (cinfo.density_unit == 1) {
        img.SetXDPI(cinfo.X_density);
        img.SetYDPI(cinfo.Y_density);
    } else if (cinfo.density_unit == 2) {
        // Density unit 2 is dots per centimetre: 118 becomes 118 * 254 / 100 = 299 dots per inch.
        img.SetXDPI(static_cast<std::int32_t>(cinfo.X_density * 254L / 100));
        img.SetYDPI(static_cast<std::int32_t>(cinfo.Y_density * 254L / 100));
    }
    if (cmyk) cmykRow.resize(std::size_t{cinfo.output_width} * 4);
    const std::uint32_t h = cinfo.output_height;
    while (cinfo.output_scanline < h) {
        // libjpeg delivers the top row first and the picture keeps its bottom row first. Has to be
        // computed before jpeg_read_scanlines, which advances output_scanline.
        const std::uint32_t row = h - 1 - cinfo.output_scanline;
        JSAMPROW line = cmyk ? cmykRow.data() : img.GetBits(row);
        jpeg_read_scanlines(&cinfo, &line, 1);
        if (cmyk) {
            // Adobe files store CMYK inverted; libjpeg hands them back as such.
            std::uint8_t* out = img.GetBits(row);
            const bool inverted = cinfo.saw_Adobe_marker;
            for (std::uint32_t x = 0; x < cinfo.output_width; ++x) {
                std::uint32_t c = cmykRow[4 * x], m = cmykRow[4 * x + 1], y = cmykRow[4 * x + 2],
                              k = cmykRow[4 * x + 3];
                if (!inverted) {
                    c = 255 - c;
                    m = 255 - m;
                    y = 255 - y;
                    k = 255 - k;
                }
                // Here 255 means no ink, so each product is the light left after the ink and
                // black. Plain yellow, stored as 0, 0, 255, 0 without the Adobe marker, flips to
                // 255, 255, 0, 255 and gives blue 0, green 255, red 255.
                out[3 * x] = static_cast<std::uint8_t>(y * k / 255);
                out[3 * x + 1] = static_cast<std::uint8_t>(m * k / 255);
                out[3 * x + 2] = static_cast<std::uint8_t>(c * k / 255);
            }
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    error.clear();
    return true;
}

namespace {

// img is 24 bits, or 8 bits grey; settings come from src.
bool Compress(const CxImage& src, const CxImage* img, bool grey, std::string& out, std::string& error) {
    jpeg_compress_struct cinfo;
    ErrorManager jerr;
    // A null buffer makes jpeg_mem_dest allocate its own with malloc, and freeing it is left to
    // this function on both paths.
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    cinfo.err = jpeg_std_error(&jerr.pub);
    jerr.pub.error_exit = OnError;
    jerr.pub.emit_message = OnMessage;
    jerr.message[0] = '\0';
    if (setjmp(jerr.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        error = std::string("JPEG error: ") + jerr.message;
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &length);
    cinfo.image_width = img->GetWidth();
    cinfo.image_height = img->GetHeight();
    cinfo.input_components = grey ? 1 : 3;
    // Has to be set before jpeg_set_defaults, which picks the file's colour space from it. The
    // quality, progression and density settings come after that call because it resets them.
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    const std::uint32_t options = src.GetCodecOption(kTypeJpeg);
    jpeg_set_quality(&cinfo, src.GetJpegQuality(), TRUE);
    if (options & kJpegOptimize) cinfo.optimize_coding = TRUE;
    if (options & kJpegProgressive) jpeg_simple_progression(&cinfo);
    cinfo.density_unit = 1;
    // The field has 16 bits: without the cap, 70000 would wrap to 4464.
    cinfo.X_density = static_cast<UINT16>(src.GetXDPI() > 65535 ? 65535 : src.GetXDPI());
    cinfo.Y_density = static_cast<UINT16>(src.GetYDPI() > 65535 ? 65535 : src.GetYDPI());
    jpeg_start_compress(&cinfo, TRUE);
    const std::uint32_t h = img->GetHeight();
    while (cinfo.next_scanline < h) {
        // libjpeg's row type is not const, but compression only reads the row.
        JSAMPROW line = const_cast<JSAMPROW>(img->GetBits(h - 1 - cinfo.next_scanline));
        jpeg_write_scanlines(&cinfo, &line, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // buffer and length are final only after jpeg_finish_compress. out is assigned nowhere else,
    // so a failed call leaves it as it was.
    out.assign(reinterpret_cast<const char*>(buffer), length);
    std::free(buffer);
    return true;
}

}  // namespace

bool EncodeJpeg(const CxImage& src, std::string& out, std::string& error) {
    // A palette picture is raised to 24 bits first, unless it is grey.
    const bool grey = src.GetBpp() == 8 && src.IsGrayScale() && src.GetNumColors() == 256;
    // Grey rows go to libjpeg as they stand, with palette indexes serving as grey levels.
    if (src.GetBpp() > 8 || grey) return Compress(src, &src, grey, out, error);
    CxImage raised(src);
    if (!raised.IncreaseBpp(24)) {
        error = "Out of memory";
        return false;
    }
    // The settings still come from src; raised supplies only the pixels.
    return Compress(src, &raised, false, out, error);
}

}  // namespace picture::codec
