// JPEG 2000 through OpenJPEG. The codec follows the contents, whatever the
// name says: the JP2 signature box gives the JP2 reader, the SOC and SIZ
// markers a bare code stream. One component becomes grey, three or more
// red, green and blue; samples are scaled to 8 bits. The picture's size is
// checked against the kit's caps after the header and before decoding.
#include <openjpeg.h>

#include <algorithm>
#include <cstring>

#include "picture/kit/limits.h"
#include "picture/kit/read_codecs.h"

namespace picture::codec {
namespace {

struct Source {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
};

OPJ_SIZE_T Read(void* out, OPJ_SIZE_T n, void* user) {
    auto* s = static_cast<Source*>(user);
    const std::size_t left = s->size - s->pos;
    if (left == 0) return static_cast<OPJ_SIZE_T>(-1);
    n = std::min<std::size_t>(n, left);
    std::memcpy(out, s->data + s->pos, n);
    s->pos += n;
    return n;
}

OPJ_OFF_T Skip(OPJ_OFF_T n, void* user) {
    auto* s = static_cast<Source*>(user);
    if (n < 0) return -1;
    const std::size_t step = std::min<std::size_t>(static_cast<std::size_t>(n), s->size - s->pos);
    s->pos += step;
    return static_cast<OPJ_OFF_T>(step);
}

OPJ_BOOL Seek(OPJ_OFF_T at, void* user) {
    auto* s = static_cast<Source*>(user);
    if (at < 0 || static_cast<std::uint64_t>(at) > s->size) return OPJ_FALSE;
    s->pos = static_cast<std::size_t>(at);
    return OPJ_TRUE;
}

void Quiet(const char*, void*) {}

std::uint8_t To8(OPJ_INT32 v, const opj_image_comp_t& c) {
    std::int64_t x = v;
    if (c.sgnd) x += std::int64_t{1} << (c.prec - 1);
    const std::int64_t max = (std::int64_t{1} << c.prec) - 1;
    x = std::clamp<std::int64_t>(x, 0, max);
    return static_cast<std::uint8_t>((x * 255 + max / 2) / max);
}

}  // namespace

bool DecodeJpeg2000(const std::uint8_t* d, std::size_t size, CxImage& img, std::string& error) {
    static const std::uint8_t kJp2[12] = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 13, 10, 0x87, 10};
    static const std::uint8_t kJ2k[4] = {0xFF, 0x4F, 0xFF, 0x51};
    error = "Not a valid JPEG 2000 file";
    OPJ_CODEC_FORMAT format;
    if (size >= 12 && std::memcmp(d, kJp2, 12) == 0)
        format = OPJ_CODEC_JP2;
    else if (size >= 4 && std::memcmp(d, kJ2k, 4) == 0)
        format = OPJ_CODEC_J2K;
    else
        return false;

    Source src{d, size, 0};
    opj_stream_t* stream = opj_stream_create(64 * 1024, OPJ_TRUE);
    opj_codec_t* codec = opj_create_decompress(format);
    opj_image_t* image = nullptr;
    auto done = [&](bool ok) {
        if (image) opj_image_destroy(image);
        if (codec) opj_destroy_codec(codec);
        if (stream) opj_stream_destroy(stream);
        if (!ok) img.Clear();
        return ok;
    };
    if (!stream || !codec) return done(false);
    opj_stream_set_user_data(stream, &src, nullptr);
    opj_stream_set_user_data_length(stream, size);
    opj_stream_set_read_function(stream, Read);
    opj_stream_set_skip_function(stream, Skip);
    opj_stream_set_seek_function(stream, Seek);
    opj_set_info_handler(codec, Quiet, nullptr);
    opj_set_warning_handler(codec, Quiet, nullptr);
    opj_set_error_handler(codec, Quiet, nullptr);
    opj_dparameters_t params;
    opj_set_default_decoder_parameters(&params);
    if (!opj_setup_decoder(codec, &params) || !opj_read_header(stream, codec, &image) || !image)
        return done(false);
    const std::uint64_t width = image->x1 > image->x0 ? image->x1 - image->x0 : 0;
    const std::uint64_t height = image->y1 > image->y0 ? image->y1 - image->y0 : 0;
    std::size_t bytes = 0;
    if (!CheckedPictureBytes(width, height, 3, bytes) || image->numcomps == 0) {
        error = "Picture size out of range";
        return done(false);
    }
    // The decoder fills every component at full size with 32-bit samples,
    // whatever the file's length: a header alone could ask for thousands.
    // Grey, colour and their alpha are what is read.
    if (image->numcomps > 4) {
        error = "JPEG 2000 components of unsupported layout";
        return done(false);
    }
    if (!opj_decode(codec, stream, image) || !opj_end_decompress(codec, stream)) {
        error = "JPEG 2000 data cannot be decoded";
        return done(false);
    }
    const bool colour = image->numcomps >= 3;
    const std::uint32_t used = colour ? 3 : 1;
    for (std::uint32_t k = 0; k < used; ++k) {
        const opj_image_comp_t& c = image->comps[k];
        // Subsampled components (4:2:0 pictures) are not supported.
        if (!c.data || c.w != width || c.h != height || c.prec < 1 || c.prec > 31) {
            error = "JPEG 2000 components of unsupported layout";
            return done(false);
        }
    }
    const auto w = static_cast<std::uint32_t>(width), h = static_cast<std::uint32_t>(height);
    if (!img.Create(w, h, colour ? 24 : 8, format == OPJ_CODEC_JP2 ? kTypeJp2 : kTypeJpc)) {
        error = img.GetLastError();
        return done(false);
    }
    for (std::uint32_t y = 0; y < h; ++y) {
        std::uint8_t* row = img.GetBits(h - 1 - y);
        const std::size_t at = std::size_t{y} * w;
        for (std::uint32_t x = 0; x < w; ++x) {
            if (colour) {
                row[3 * x] = To8(image->comps[2].data[at + x], image->comps[2]);
                row[3 * x + 1] = To8(image->comps[1].data[at + x], image->comps[1]);
                row[3 * x + 2] = To8(image->comps[0].data[at + x], image->comps[0]);
            } else {
                row[x] = To8(image->comps[0].data[at + x], image->comps[0]);
            }
        }
    }
    return done(true);
}

}  // namespace picture::codec
