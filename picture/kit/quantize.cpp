/*
 * Turns a picture of three-byte pixels into an 8-bit palette picture. An exact attempt collects
 * the distinct colours and stops at the first one over the limit; then a histogram is built, split
 * into boxes by median cut, averaged into a palette and turned into a table from bin to palette
 * index. Both ways end in MapPixels, which creates the output and asks a callback for each pixel's
 * index. Alpha and resolution are copied last, once the output has its size. The source and the
 * output must be different pictures, because the output is created before the source pixels are
 * read for mapping.
 */
#include "picture/kit/quantize.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <vector>

namespace picture {
namespace {

// Five bits for each of three channels give 32 * 32 * 32 = 32768 bins, so every result of BinOf is
// a valid index.
constexpr std::size_t kBins = 1u << 15;

// Drops the low three bits of each byte and packs red above green above blue. Blue 16, green 128,
// red 255 become 2, 16 and 31, so the bin is 31 * 1024 + 16 * 32 + 2 = 32258.
inline std::uint32_t BinOf(const std::uint8_t* bgr) {
    return (static_cast<std::uint32_t>(bgr[2] >> 3) << 10) | (static_cast<std::uint32_t>(bgr[1] >> 3) << 5) |
           (bgr[0] >> 3);
}

// The sums take the full 8-bit values, so a mean keeps the detail that the bin number drops.
struct Bin {
    std::uint64_t count = 0;
    std::uint64_t sum[3] = {0, 0, 0};  // red, green, blue
};

// A set of used bins. The count and the limits, which are in 5-bit units, are derived from the
// bins and are stale after a change until Measure runs again.
struct Box {
    std::vector<std::uint32_t> bins;
    std::uint64_t count = 0;
    int lo[3] = {31, 31, 31};
    int hi[3] = {0, 0, 0};
    void Measure(const std::vector<Bin>& hist) {
        count = 0;
        for (int c = 0; c < 3; ++c) lo[c] = 31, hi[c] = 0;
        for (std::uint32_t b : bins) {
            count += hist[b].count;
            const int v[3] = {static_cast<int>(b >> 10), static_cast<int>((b >> 5) & 31),
                              static_cast<int>(b & 31)};
            for (int c = 0; c < 3; ++c) lo[c] = std::min(lo[c], v[c]), hi[c] = std::max(hi[c], v[c]);
        }
    }
    int LongestAxis() const {
        int axis = 0;
        // The comparison is strict, so equal ranges go to red before green before blue.
        for (int c = 1; c < 3; ++c)
            if (hi[c] - lo[c] > hi[axis] - lo[axis]) axis = c;
        return axis;
    }
};

// Must unpack the same bit layout that BinOf packs.
inline int Component(std::uint32_t bin, int axis) {
    return axis == 0 ? static_cast<int>(bin >> 10)
                     : (axis == 1 ? static_cast<int>((bin >> 5) & 31) : static_cast<int>(bin & 31));
}

// out: an 8-bit picture of src's size with the palette, each pixel's index
// from indexOf(blue-green-red bytes).
template <typename IndexOf>
bool MapPixels(const CxImage& src, std::vector<RgbQuad> palette, IndexOf indexOf, CxImage& out) {
    const std::uint32_t w = src.GetWidth(), h = src.GetHeight();
    if (!out.Create(w, h, 8, src.GetType())) return false;
    // Padding to 256 gives every value an index byte can hold a palette entry.
    palette.resize(256);
    out.SetPalette(palette);
    for (std::uint32_t y = 0; y < h; ++y) {
        const std::uint8_t* s = src.GetBits(y);
        std::uint8_t* d = out.GetBits(y);
        for (std::uint32_t x = 0; x < w; ++x, s += 3) d[x] = indexOf(s);
    }
    return true;
}

// False means too many colours or an output that could not be created; the caller goes on to the
// histogram in both cases.
bool ExactPalette(const CxImage& src, std::size_t maxColours, CxImage& out) {
    std::unordered_map<std::uint32_t, std::uint8_t> index;
    std::vector<RgbQuad> palette;
    const std::uint32_t w = src.GetWidth(), h = src.GetHeight();
    for (std::uint32_t y = 0; y < h; ++y) {
        const std::uint8_t* s = src.GetBits(y);
        for (std::uint32_t x = 0; x < w; ++x, s += 3) {
            const std::uint32_t key = (std::uint32_t{s[2]} << 16) | (std::uint32_t{s[1]} << 8) | s[0];
            if (index.count(key)) continue;
            // Tested only for a new colour and before it is added, so exactly maxColours colours
            // still pass. With the limit at 256 the indices end at 255 and fit the byte.
            if (palette.size() == maxColours) return false;
            index.emplace(key, static_cast<std::uint8_t>(palette.size()));
            palette.push_back(RgbQuad{s[0], s[1], s[2], 0});
        }
    }
    return MapPixels(
        src, palette,
        [&](const std::uint8_t* s) {
            // The loop above has entered every colour of the picture, so this lookup never adds an
            // entry.
            return index[(std::uint32_t{s[2]} << 16) | (std::uint32_t{s[1]} << 8) | s[0]];
        },
        out);
}

}  // namespace

bool QuantizePicture(const CxImage& src, std::size_t maxColours, CxImage& out) {
    if (!src.IsValid() || maxColours == 0) return false;
    maxColours = std::min<std::size_t>(maxColours, 256);
    if (src.GetBpp() <= 8) {
        out = src;
        return true;
    }
    const std::uint32_t w = src.GetWidth(), h = src.GetHeight();
    if (!ExactPalette(src, maxColours, out)) {
        std::vector<Bin> hist(kBins);
        for (std::uint32_t y = 0; y < h; ++y) {
            const std::uint8_t* s = src.GetBits(y);
            for (std::uint32_t x = 0; x < w; ++x, s += 3) {
                Bin& b = hist[BinOf(s)];
                ++b.count;
                b.sum[0] += s[2];
                b.sum[1] += s[1];
                b.sum[2] += s[0];
            }
        }
        std::vector<Box> boxes(1);
        for (std::uint32_t b = 0; b < kBins; ++b)
            if (hist[b].count) boxes[0].bins.push_back(b);
        boxes[0].Measure(hist);
        // Split the box with the most pixels times its widest range at the
        // pixel median of its longest axis, until there are enough boxes.
        while (boxes.size() < maxColours) {
            // The value boxes.size() stands for "no box can be split".
            std::size_t pick = boxes.size();
            std::uint64_t best = 0;
            for (std::size_t k = 0; k < boxes.size(); ++k) {
                const Box& b = boxes[k];
                // Two different bins differ on at least one axis, so a box that gets past this
                // test has a longest range of at least 2 and can be cut.
                if (b.bins.size() < 2) continue;
                const int axis = b.LongestAxis();
                // 1000 pixels over the range 4 to 11 score 1000 * 8 = 8000 and go before 3000
                // pixels over 10 to 11, which score 6000.
                const std::uint64_t score = b.count * static_cast<std::uint64_t>(b.hi[axis] - b.lo[axis] + 1);
                if (score > best) best = score, pick = k;
            }
            if (pick == boxes.size()) break;
            Box& b = boxes[pick];
            const int axis = b.LongestAxis();
            std::sort(b.bins.begin(), b.bins.end(), [axis](std::uint32_t a, std::uint32_t c) {
                return Component(a, axis) < Component(c, axis);
            });
            std::uint64_t half = 0, seen = 0;
            half = b.count / 2;
            std::size_t cut = 1;
            // Stops before the last bin so that both halves keep at least one. Counts 1, 1, 8 have
            // half = 5, which is not reached, and the cut falls at 2; counts 5, 1, 1, 1 reach half
            // = 4 at once and cut at 1.
            for (std::size_t k = 0; k + 1 < b.bins.size(); ++k) {
                seen += hist[b.bins[k]].count;
                cut = k + 1;
                if (seen >= half) break;
            }
            Box other;
            other.bins.assign(b.bins.begin() + static_cast<std::ptrdiff_t>(cut), b.bins.end());
            b.bins.resize(cut);
            b.Measure(hist);
            other.Measure(hist);
            // This may move the boxes in memory, so the reference b must not be used after it.
            boxes.push_back(std::move(other));
        }
        std::vector<RgbQuad> palette(256);
        for (std::size_t k = 0; k < boxes.size(); ++k) {
            std::uint64_t sum[3] = {0, 0, 0}, n = 0;
            for (std::uint32_t b : boxes[k].bins) {
                n += hist[b].count;
                for (int c = 0; c < 3; ++c) sum[c] += hist[b].sum[c];
            }
            // Keeps the division defined for a box without pixels, which then becomes black.
            if (!n) n = 1;
            // Adding n / 2 rounds to the nearest value: a sum of 301 over 2 pixels gives 302 / 2 =
            // 151.
            palette[k] = MakeRgbQuad(static_cast<std::uint8_t>((sum[0] + n / 2) / n),
                                     static_cast<std::uint8_t>((sum[1] + n / 2) / n),
                                     static_cast<std::uint8_t>((sum[2] + n / 2) / n));
        }
        // Each used bin maps to the nearest palette colour of its mean.
        std::vector<std::uint8_t> map(kBins, 0);
        CxImage probe;
        probe.Create(1, 1, 8);
        // The black padding entries are cut off before the search, where they could compete as
        // matches for dark colours.
        palette.resize(boxes.size());
        probe.SetPalette(palette);
        // Searching once per used bin limits the work to 32768 searches whatever the picture size;
        // pixels that share a bin share an index.
        for (std::uint32_t b = 0; b < kBins; ++b) {
            if (!hist[b].count) continue;
            const std::uint64_t n = hist[b].count;
            map[b] = probe.GetNearestIndex(MakeRgbQuad(static_cast<std::uint8_t>(hist[b].sum[0] / n),
                                                       static_cast<std::uint8_t>(hist[b].sum[1] / n),
                                                       static_cast<std::uint8_t>(hist[b].sum[2] / n)));
        }
        if (!MapPixels(
                src, palette, [&](const std::uint8_t* s) { return map[BinOf(s)]; }, out))
            return false;
    }
    if (src.HasAlpha()) {
        out.AlphaCreate();
        for (std::uint32_t y = 0; y < h; ++y) std::copy_n(src.AlphaGetPointer(y), w, out.AlphaGetPointer(y));
    }
    out.SetXDPI(src.GetXDPI());
    out.SetYDPI(src.GetYDPI());
    return true;
}

}  // namespace picture
