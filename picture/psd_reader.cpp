/*
 * Turns a PSD file's merged picture into packed RGB bytes in one pass from front to back.
 * PsdReader::Open drives it: the header is read and repaired, the colour data kept, the layer
 * records collected by ReadLayerInfo, then the needed channels are unpacked into planes and
 * converted pixel by pixel. Input holds the one read position, so the sections have to be consumed
 * in file order. Bad layer records cost just the layer list, while a section length beyond the
 * file ends the call with an error code.
 */
#include "picture/psd_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace picture {
namespace {

// Pixel cap of every decoder: 256 megapixels.
constexpr std::uint64_t kMaxPixels = 256ull << 20;

// Sequential big-endian reads over a file descriptor, with the bytes left.
class Input {
public:
    ~Input() {
        if (fd_ >= 0) close(fd_);
    }
    bool Open(const std::string& path) {
        // O_NONBLOCK keeps the open from waiting on a named pipe, and O_NOCTTY keeps a terminal
        // from becoming the controlling one; fstat then refuses whatever is not a regular file.
        // The destructor closes the descriptor on that path too.
        fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        struct stat st {};
        if (fd_ < 0 || fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return false;
        size_ = static_cast<std::uint64_t>(st.st_size);
        return true;
    }
    // Cannot wrap below zero: Seek and Read never move pos_ past size_.
    std::uint64_t left() const { return size_ - pos_; }
    std::uint64_t pos() const { return pos_; }
    bool Seek(std::uint64_t to) {
        if (to > size_) return false;
        pos_ = to;
        return true;
    }
    // Comparing n with left() first keeps pos_ + n from overflowing.
    bool Skip(std::uint64_t n) { return n <= left() && Seek(pos_ + n); }
    bool Read(void* out, std::uint64_t n) {
        if (n > left()) return false;
        auto* p = static_cast<std::uint8_t*>(out);
        std::uint64_t done = 0;
        while (done < n) {
            // pread may return fewer bytes than asked, hence the loop. A result of 0, as when the
            // file was shortened after Open, counts as failure, and pos_ then stays where it was.
            const ssize_t r = pread(fd_, p + done, n - done, static_cast<off_t>(pos_ + done));
            if (r <= 0) return false;
            done += static_cast<std::uint64_t>(r);
        }
        pos_ += n;
        return true;
    }
    bool U16(std::uint32_t& v) {
        std::uint8_t b[2];
        if (!Read(b, 2)) return false;
        v = (b[0] << 8) | b[1];
        return true;
    }
    bool U32(std::uint32_t& v) {
        std::uint8_t b[4];
        if (!Read(b, 4)) return false;
        v = (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
        return true;
    }

private:
    int fd_ = -1;
    std::uint64_t size_ = 0, pos_ = 0;
};

// Standard PackBits into out[0..outSize): stops at the end of the input or
// of the output; header 128 is the no-op.
void UnpackBits(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out, std::size_t outSize) {
    std::size_t i = 0, o = 0;
    while (i < inSize && o < outSize) {
        const std::uint8_t h = in[i++];
        if (h == 128) continue;
        if (h > 128) {
            if (i >= inSize) break;
            // A header above 128 repeats the next byte 257 - h times: 254 gives 3 copies. The
            // count is cut to the room left in the output.
            const std::size_t n = std::min<std::size_t>(257 - h, outSize - o);
            std::memset(out + o, in[i++], n);
            o += n;
        } else {
            // A header below 128 copies the next h + 1 bytes, so 2 copies 3. The minimum also
            // covers a literal run cut off by the end of the input.
            const std::size_t n = std::min<std::size_t>({std::size_t{h} + 1, inSize - i, outSize - o});
            std::memcpy(out + o, in + i, n);
            i += n;
            o += n;
        }
    }
}

// The channels a mode's conversion reads.
unsigned ChannelsUsed(std::uint32_t mode) {
    switch (mode) {
        case 0:
        case 1:
        case 2:
        case 8: return 1;
        case 4: return 4;
        default: return 3;
    }
}

// Repairs what the reader tolerates: unknown mode, channel count and depth.
void RepairHeader(std::uint32_t& mode, std::uint32_t& channels, std::uint32_t& depth) {
    // Modes 0 to 4 and 7 to 9 are accepted; another number is treated as 3, RGB.
    const bool known = mode <= 4 || (mode >= 7 && mode <= 9);
    if (!known) mode = 3;
    // The replacement count follows the mode, so the mode has to be repaired first.
    if (channels == 0 || channels > 24) {
        channels = (mode == 1 || mode == 2 || mode == 8) ? 1 : (mode == 4 ? 4 : 3);
    }
    if (depth != 1 && depth != 8 && depth != 16) depth = 8;
}

// Skips the layer records, keeping them. Stays inside [pos, end).
bool ReadLayerInfo(Input& in, std::uint64_t end, std::vector<PsdLayer>& layers) {
    std::uint32_t infoLength = 0;
    if (in.left() < 4 || in.pos() + 4 > end || !in.U32(infoLength)) return false;
    // A zero length means the layers sit in an additional "8BIM" block (as
    // 16-bit files keep them): its 8-byte signature and key, then its length.
    // The loop never leaves the section.
    while (infoLength == 0) {
        char block[8];
        // The 12 bytes are the signature and key plus the 4-byte length read next. Each turn
        // consumes them, so a run of zero lengths ends at the section's end at the latest.
        if (in.pos() + 12 > end || !in.Read(block, 8) || std::memcmp(block, "8BIM", 4) != 0) return false;
        if (!in.U32(infoLength)) return false;
    }
    std::uint32_t rawCount = 0;
    if (in.pos() + 2 > end || !in.U16(rawCount)) return false;
    // The count is stored signed, and a negative one still gives the number of layers by its
    // magnitude: 0xFFFE is -2, so two records follow.
    const std::uint32_t count = static_cast<std::uint32_t>(std::abs(static_cast<std::int16_t>(rawCount)));
    layers.clear();
    for (std::uint32_t n = 0; n < count; ++n) {
        PsdLayer layer;
        std::uint32_t v[4], channels = 0;
        for (auto& x : v)
            if (!in.U32(x)) return false;
        layer.top = static_cast<std::int32_t>(v[0]);
        layer.left = static_cast<std::int32_t>(v[1]);
        layer.bottom = static_cast<std::int32_t>(v[2]);
        layer.right = static_cast<std::int32_t>(v[3]);
        if (!in.U16(channels) || channels > 24) return false;
        for (std::uint32_t c = 0; c < channels; ++c) {
            std::uint32_t id = 0, length = 0;
            if (!in.U16(id) || !in.U32(length)) return false;
            // Channel ids are signed: a stored 0xFFFF becomes -1.
            layer.channels.push_back({static_cast<std::int16_t>(id), length});
        }
        std::uint8_t blend[12];
        if (!in.Read(blend, 12)) return false;  // signature, key, opacity, clipping, flags, filler
        layer.opacity = blend[8];
        std::uint32_t extra = 0;
        // The extra data is variable in length, so it is checked against the section's end before
        // it is skipped; Skip alone would only stop at the end of the file.
        if (!in.U32(extra) || in.pos() + extra > end || !in.Skip(extra)) return false;
        if (in.pos() > end) return false;
        layers.push_back(std::move(layer));
    }
    return true;
}

}  // namespace

void PsdLabToRgb(std::uint8_t lIn, std::uint8_t aIn, std::uint8_t bIn, std::uint8_t rgb[3]) {
    // For example, 128 gives 12800 / 255 = 50, not 50.2.
    const double l = (lIn * 100) / 255;  // integer division, as stored values have always been read
    const double a = aIn - 128.0, b = bIn - 128.0;
    double fy = (l + 16) / 116, fx = a / 500 + fy, fz = fy - b / 200;
    // Inverse of the Lab curve: a cube for larger values and a straight line near black, where the
    // cube no longer applies.
    auto f = [](double t) { return t * t * t > 0.008856 ? t * t * t : (t - 16.0 / 116) / 7.787; };
    double x = f(fx) * 95.047 / 100, y = f(fy) * 100 / 100, z = f(fz) * 108.883 / 100;
    x = std::fabs(x);
    y = std::fabs(y);
    z = std::fabs(z);
    double c[3] = {3.2406 * x - 1.5372 * y - 0.4986 * z, -0.9689 * x + 1.8758 * y + 0.0415 * z,
                   0.0557 * x - 0.2040 * y + 1.0570 * z};
    for (int i = 0; i < 3; ++i) {
        // The sRGB transfer curve: a power function above the threshold and a linear piece below
        // it.
        double v = c[i] > 0.0031308 ? 1.055 * std::pow(c[i], 1 / 2.4) - 0.055 : 12.92 * c[i];
        // The magnitude of a strongly negative value can exceed 1 too; it is
        // limited again so that it fits a byte.
        v = std::min(std::fabs(std::min(v, 1.0)), 1.0);
        rgb[i] = static_cast<std::uint8_t>(v * 255);
    }
}

void PsdReader::Close() {
    rgb_.clear();
    rgb_.shrink_to_fit();
    layers_.clear();
}

// Starts from an empty reader and sets the size only after the last pixel is converted, so a
// failed call leaves width and height at 0 and no pixels. Layers already collected can remain
// after a later failure.
int PsdReader::Open(const std::string& path) {
    Close();
    width_ = height_ = 0;
    Input in;
    if (!in.Open(path)) return kPsdReadFailed;

    // 1-2. Header, repaired where the reader tolerates it.
    std::uint8_t header[26];
    if (!in.Read(header, 26)) return kPsdReadFailed;
    // The fields are big-endian and unaligned, so they are put together from bytes instead of
    // being read through a struct.
    auto be16 = [&](int at) { return std::uint32_t(header[at] << 8 | header[at + 1]); };
    auto be32 = [&](int at) { return be16(at) << 16 | be16(at + 2); };
    std::uint32_t channels = be16(12), rows = be32(14), columns = be32(18), depth = be16(22), mode = be16(24);
    RepairHeader(mode, channels, depth);
    if (rows >= kMaxSide || columns >= kMaxSide || rows == 0 || columns == 0) return kPsdReadFailed;
    // Needed besides the side limit: two sides just under 30000 would still make about 900 million
    // pixels.
    if (std::uint64_t{rows} * columns > kMaxPixels) return kPsdReadFailed;

    // 3. Sections, each checked against the bytes left.
    std::uint32_t length = 0;
    std::vector<std::uint8_t> colourData;
    if (!in.U32(length)) return kPsdReadFailed;
    if (length > in.left()) return kPsdFormatFailed;
    if (length != 0) {
        colourData.resize(length);
        if (!in.Read(colourData.data(), length)) return kPsdReadFailed;
    }
    if (!in.U32(length)) return kPsdReadFailed;
    if (length > in.left()) return kPsdFormatFailed;
    in.Skip(length);
    if (!in.U32(length)) return kPsdReadFailed;
    if (length > in.left()) return kPsdFormatFailed;
    const std::uint64_t layersEnd = in.pos() + length;
    if (length != 0 && !ReadLayerInfo(in, layersEnd, layers_)) layers_.clear();
    // Goes to the section's declared end however far the layer parsing got, so the merged image is
    // found even after broken layer records.
    in.Seek(layersEnd);

    // 4. The merged image's planes. Only the channels the mode reads are
    // kept, one byte a sample (the high byte of a 16-bit sample).
    std::uint32_t compression = 0;
    if (!in.U16(compression)) return kPsdReadFailed;
    if (compression > 1) return kPsdFormatFailed;
    const std::size_t bytesPerSample = depth == 16 ? 2 : 1;
    // Bitmap rows are padded to whole bytes: 10 columns take 2 bytes.
    const std::size_t rowBytes = depth == 1 ? (columns + 7) / 8 : std::size_t{columns} * bytesPerSample;
    const std::uint64_t planeBytes = std::uint64_t{rowBytes} * rows;
    const unsigned used = std::min<unsigned>(ChannelsUsed(mode), channels);
    if (depth == 1 && mode != 0) return kPsdConversionFailed;  // only bitmap pictures pack pixels into bits
    // With at least 768 bytes, the largest lookup below stays inside the table: index 255 in the
    // third part is 255 + 512 = 767.
    if (mode == 2 && colourData.size() < 768) return kPsdConversionFailed;  // a full colour table or nothing

    std::vector<std::uint8_t> rowCounts;
    if (compression == 0) {
        if (planeBytes * used > in.left()) return kPsdReadFailed;  // the file cannot hold what it declares
    } else {
        // The table holds a 2-byte packed length for every row of every channel, including
        // channels that are not kept. All of it must be read, because the packed rows start after
        // it.
        const std::uint64_t tableBytes = std::uint64_t{channels} * rows * 2;
        if (tableBytes > in.left()) return kPsdReadFailed;
        rowCounts.resize(tableBytes);
        if (!in.Read(rowCounts.data(), tableBytes)) return kPsdReadFailed;
    }

    const std::size_t samplesPerPlane = depth == 1 ? planeBytes : std::size_t{columns} * rows;
    std::vector<std::uint8_t> planes;
    std::vector<std::uint8_t> row(rowBytes);
    try {
        planes.assign(samplesPerPlane * used, 0);
    } catch (const std::bad_alloc&) { return kPsdReadFailed; }
    std::vector<std::uint8_t> packed;
    for (unsigned c = 0; c < used; ++c) {
        std::uint8_t* plane = planes.data() + samplesPerPlane * c;
        for (std::uint32_t y = 0; y < rows; ++y) {
            // Clears the previous row's bytes; a packed row that ends early then finishes in
            // zeros.
            std::fill(row.begin(), row.end(), 0);
            if (compression == 0) {
                if (!in.Read(row.data(), rowBytes)) return kPsdReadFailed;
            } else {
                // Row lengths are stored channel after channel: with 100 rows, row 5 of channel 1
                // is entry 105, at byte 210.
                const std::size_t k = (std::size_t{c} * rows + y) * 2;
                const std::size_t n = (rowCounts[k] << 8) | rowCounts[k + 1];
                packed.resize(n);
                // A packed row that cannot be read does not end the decoding; it stays zero and
                // the loop goes on. Raw data is stricter and returns an error.
                if (in.Read(packed.data(), n)) UnpackBits(packed.data(), n, row.data(), rowBytes);
            }
            std::uint8_t* out = plane + (depth == 1 ? rowBytes * y : std::size_t{columns} * y);
            if (depth == 16) {
                // Samples are big-endian, so the even byte is the high one.
                for (std::uint32_t x = 0; x < columns; ++x) out[x] = row[2 * x];
            } else {
                std::memcpy(out, row.data(), rowBytes);
            }
        }
    }

    // 5. To red, green, blue.
    const std::size_t pixels = std::size_t{columns} * rows;
    try {
        rgb_.assign(pixels * 3, 0);
    } catch (const std::bad_alloc&) { return kPsdReadFailed; }
    auto sample = [&](unsigned c, std::size_t i) -> std::uint8_t {
        // A channel the file does not have reads as 0, which keeps the conversions inside the
        // planes when there are fewer channels than the mode expects.
        return c < used ? planes[samplesPerPlane * c + i] : 0;
    };
    for (std::uint32_t y = 0; y < rows; ++y) {
        for (std::uint32_t x = 0; x < columns; ++x) {
            const std::size_t i = std::size_t{y} * columns + x;
            std::uint8_t* px = rgb_.data() + i * 3;
            switch (mode) {
                case 0: {
                    // Planes of a repaired depth keep one byte per column a row.
                    const std::size_t stride = depth == 1 ? rowBytes : columns;
                    // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1. A set bit
                    // means black.
                    const bool set = (planes[stride * y + x / 8] >> (7 - x % 8)) & 1;
                    px[0] = px[1] = px[2] = set ? 0 : 255;
                    break;
                }
                case 1:
                case 8: px[0] = px[1] = px[2] = sample(0, i); break;
                case 2: {
                    const std::size_t n = colourData.size(), k = sample(0, i);
                    // The table stores all reds, then all greens, then all blues. With 768 bytes,
                    // entry k is at k, k + 256 and k + 512.
                    px[0] = colourData[k];
                    px[1] = colourData[k + n / 3];
                    px[2] = colourData[k + 2 * n / 3];
                    break;
                }
                case 4: {
                    // Samples count as light, not ink: 255 means no ink. Each colour is scaled by
                    // the black channel, so 200 with black at 128 gives 200 * 128 / 255 = 100.
                    const unsigned k = sample(3, i);
                    for (int ch = 0; ch < 3; ++ch)
                        px[ch] = static_cast<std::uint8_t>(sample(ch, i) * k / 255);
                    break;
                }
                case 9: PsdLabToRgb(sample(0, i), sample(1, i), sample(2, i), px); break;
                default:
                    for (int ch = 0; ch < 3; ++ch) px[ch] = sample(ch, i);
                    break;
            }
        }
    }
    width_ = columns;
    height_ = rows;
    return kPsdOk;
}

}  // namespace picture
