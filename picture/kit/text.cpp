// Text drawing with FreeType; fontconfig finds the file for a family name
// (a name it does not know gets its nearest match, so "Arial" is drawn with
// a metric-compatible face where one is installed). FreeType's library
// object is shared and not thread-safe: every use holds one lock.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "picture/kit/ximage.h"
#include "platform/utf.h"

namespace picture {
namespace {

// Guards g_library and the faces opened from it. The mutex is not recursive, so code that already
// holds it must use Face directly: a call from DrawStringEx to MeasureText would deadlock.
std::mutex g_fontLock;
FT_Library g_library = nullptr;

// Owns one open FreeType face, matched to a KitFont and set to its pixel size. The constructor
// cannot report failure, so callers test ok() before the measuring methods, which dereference
// face_ unchecked. The destructor closes the face and therefore also has to run under g_fontLock.
class Face {
public:
    // Under g_fontLock.
    explicit Face(const KitFont& font) {
        if (!g_library && FT_Init_FreeType(&g_library) != 0) return;
        const std::string family =
            font.face.empty() ? std::string("sans-serif") : platform::WideToUtf8(font.face);
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        // Fontconfig has its own weight scale: 400 becomes 80 and 700 becomes 200.
        FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(std::clamp(font.weight, 1, 1000)));
        FcPatternAddInteger(pattern, FC_SLANT, font.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        // A scalable face can take whatever pixel height is set below; a bitmap font offers just
        // its fixed sizes.
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        // Both substitutions have to run before FcFontMatch, which expects a completed pattern.
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        FcPatternDestroy(pattern);
        if (!match) return;
        // This will point into match, which owns the string, so match is destroyed after
        // FT_New_Face has used the path.
        FcChar8* file = nullptr;
        // Selects the face inside a collection file; it stays 0 when the match names no index.
        int index = 0;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            if (FT_New_Face(g_library, reinterpret_cast<const char*>(file), index, &face_) != 0)
                face_ = nullptr;
        }
        FcPatternDestroy(match);
        if (!face_) return;
        // The sign of the height is dropped: -12 gives 12 pixels, 0 gives 16 and 5000 is cut to
        // 2048.
        const std::int32_t px = std::clamp(font.height == 0 ? 16 : std::abs(font.height), 1, 2048);
        // Width 0 means the same as the height. A face that refuses the size is closed here, so
        // ok() also vouches for the size.
        if (FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(px)) != 0) {
            FT_Done_Face(face_);
            face_ = nullptr;
        }
    }
    ~Face() {
        if (face_) FT_Done_Face(face_);
    }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;
    bool ok() const { return face_ != nullptr; }
    FT_Face get() const { return face_; }
    // Metrics are in 1/64 pixel, and adding 63 rounds up: 1184 (18.5 pixels) gives 19.
    int LineHeight() const { return static_cast<int>((face_->size->metrics.height + 63) >> 6); }
    int Ascender() const { return static_cast<int>((face_->size->metrics.ascender + 63) >> 6); }
    // Sums the glyph advances without kerning and rounds up once at the end. A character that
    // fails to load adds nothing, just as DrawStringEx skips it.
    int Width(const std::wstring& line) const {
        long w = 0;
        for (wchar_t ch : line) {
            if (FT_Load_Char(face_, static_cast<FT_ULong>(ch), FT_LOAD_DEFAULT) == 0)
                w += face_->glyph->advance.x;
        }
        return static_cast<int>((w + 63) >> 6);
    }

private:
    FT_Face face_ = nullptr;
};

}  // namespace

// Starts with one line, so an empty text gives one empty line, and "a\r\nb\r" gives "a", "b" and
// an empty third. An LF without a CR before it stays in its line as a character.
std::vector<std::wstring> SplitTextLines(const std::wstring& text) {
    std::vector<std::wstring> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r') {
            lines.emplace_back();
            if (i + 1 < text.size() && text[i + 1] == L'\n') ++i;
        } else {
            lines.back() += text[i];
        }
    }
    return lines;
}

bool CxImage::MeasureText(const std::wstring& line, const KitFont& font, std::int32_t& width,
                          std::int32_t& height) {
    std::lock_guard<std::mutex> lock(g_fontLock);
    // Declared after the lock, so the face is closed before the lock is released.
    Face face(font);
    width = height = 0;
    if (!face.ok()) return false;
    width = face.Width(line);
    height = face.LineHeight();
    return true;
}

// Measures the lines first, since the box and the alignment depend on the widest one, then blends
// the box and the glyphs over it. Parts outside the picture are clipped, and the result is still
// true.
bool CxImage::DrawStringEx(std::int64_t x, std::int64_t y, const TextInfo& info, bool setAlpha) {
    if (!IsValid()) return false;
    const std::vector<std::wstring> lines = SplitTextLines(info.text.substr(0, TextInfo::kMaxText));
    std::lock_guard<std::mutex> lock(g_fontLock);
    Face face(info.font);
    if (!face.ok()) {
        SetLastError("No font");
        return false;
    }
    const int lineH = face.LineHeight();
    std::vector<int> widths;
    int textW = 0;
    for (const auto& l : lines) {
        widths.push_back(face.Width(l));
        textW = std::max(textW, widths.back());
    }
    // One line height above and below the text, a quarter of one at the sides.
    const std::int64_t marginX = lineH / 4, marginY = lineH;
    // With a line height of 20, two lines and a widest line of 100, the margins are 5 and 20 and
    // the box is 110 by 80.
    const std::int64_t boxW = textW + 2 * marginX;
    const std::int64_t boxH = static_cast<std::int64_t>(lines.size()) * lineH + 2 * marginY;
    if (info.align == 1) x -= boxW / 2;
    if (info.align == 2) x -= boxW;
    // A box pushed past the left edge is moved back in; one that runs over the right edge is
    // clipped instead.
    x = std::max<std::int64_t>(0, x);
    const std::int64_t top = y - boxH;  // rows from the top
    // Mixes c into one pixel, where keep is the share of the old colour that stays. pyTop counts
    // from the top while pixel access counts from the bottom, so in a picture 100 high row 0
    // becomes 99. Alpha moves towards opaque by the same share: 0 with keep 0.5 becomes 128.
    auto blend = [&](std::int64_t px, std::int64_t pyTop, RgbQuad c, double keep) {
        const std::int64_t py = std::int64_t{height_} - 1 - pyTop;
        if (!IsInside(px, py)) return;
        RgbQuad d = GetPixelColor(px, py, true);
        const double take = 1 - keep;
        d.blue = static_cast<std::uint8_t>(std::lround(d.blue * keep + c.blue * take));
        d.green = static_cast<std::uint8_t>(std::lround(d.green * keep + c.green * take));
        d.red = static_cast<std::uint8_t>(std::lround(d.red * keep + c.red * take));
        d.alpha = static_cast<std::uint8_t>(std::lround(d.alpha * keep + 255 * take));
        SetPixelColor(px, py, d, setAlpha);
    };
    if (info.box) {
        const double keep = std::clamp(static_cast<double>(info.boxOpacity), 0.0, 1.0);
        // Clipping the loop bounds up front avoids walking the part of a large box that lies
        // outside the picture.
        const std::int64_t y0 = std::max<std::int64_t>(0, top), y1 = std::min<std::int64_t>(height_, y);
        const std::int64_t x0 = x, x1 = std::min<std::int64_t>(width_, x + boxW);
        for (std::int64_t py = y0; py < y1; ++py)
            for (std::int64_t px = x0; px < x1; ++px) blend(px, py, info.boxColour, keep);
    }
    const FT_Int32 flags =
        info.smooth ? FT_LOAD_RENDER : (FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME);
    FT_Face f = face.get();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::int64_t penX = x + marginX;
        // Shorter lines are placed within the widest one: 60 in 100 starts 20 further right when
        // centred.
        if (info.align == 1) penX += (textW - widths[i]) / 2;
        if (info.align == 2) penX += textW - widths[i];
        const std::int64_t baseline = top + marginY + static_cast<std::int64_t>(i) * lineH + face.Ascender();
        // Summed unrounded and rounded per glyph position, so errors do not build up: two advances
        // of 544 end at pixel 17, not 18.
        long advance = 0;  // 26.6
        for (wchar_t ch : lines[i]) {
            if (FT_Load_Char(f, static_cast<FT_ULong>(ch), flags) != 0) continue;
            const FT_GlyphSlot g = f->glyph;
            const FT_Bitmap& bm = g->bitmap;
            const std::int64_t gx = penX + ((advance + 32) >> 6) + g->bitmap_left;
            // bitmap_top measures upwards from the baseline, while rows here grow downwards.
            const std::int64_t gy = baseline - g->bitmap_top;
            for (unsigned r = 0; r < bm.rows; ++r) {
                // The pitch may be negative; without the signed cast the unsigned r would make the
                // product wrap.
                const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(r) * bm.pitch;
                for (unsigned c = 0; c < bm.width; ++c) {
                    double cover = 0;
                    // Mono rows pack eight pixels a byte, highest bit first: column 10 is byte 1
                    // shifted right by 5. Pixel modes other than these two leave the coverage at 0
                    // and draw nothing.
                    if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                        cover = (row[c >> 3] >> (7 - (c & 7))) & 1;
                    else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)
                        cover = row[c] / 255.0;
                    if (cover > 0) blend(gx + c, gy + r, info.textColour, 1 - cover);
                }
            }
            advance += g->advance.x;
        }
    }
    return true;
}

}  // namespace picture
