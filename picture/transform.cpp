/*
 * Applies the picture options to one picture in place, each step working on the result of the one
 * before. Rotation comes first, so watermarks are placed on the turned picture and stay upright;
 * the tone steps also precede them, so grey scale and stretching leave the watermark colours
 * alone. The two scales reach only the watermarks. Decoded logos come from a process-wide cache
 * with its own mutex, and each drawing changes a private copy.
 */
#include "picture/transform.h"

#include <sys/stat.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "picture/image_types.h"
#include "platform/path.h"

namespace picture {
namespace {

// The logo, decoded once per path, modification time and size: the preview
// repaints call the step many times with the same logo.
class LogoCache {
public:
    // Keeps one logo; another path, type or file state replaces it. The lock is held through the
    // load, so callers that arrive together decode it once. Callers share ownership, so a logo
    // still in use outlives its replacement.
    std::shared_ptr<const CxImage> Get(const std::wstring& path, ImageType type) {
        struct stat st {};
        const std::string native = platform::ToNativePath(path);
        // The file's state is read before decoding. If the file changes in between, the older
        // stamp is stored, and the next call sees a difference and loads again.
        if (stat(native.c_str(), &st) != 0) return nullptr;
        std::lock_guard<std::mutex> lock(mutex_);
        if (logo_ && path == path_ && type == type_ && st.st_mtim.tv_sec == mtime_.tv_sec &&
            st.st_mtim.tv_nsec == mtime_.tv_nsec && st.st_size == size_)
            return logo_;
        auto img = std::make_shared<CxImage>();
        // A failed load leaves the earlier logo and its stamp in place, and the next call tries
        // again.
        if (!img->Load(path, type)) return nullptr;
        logo_ = std::move(img);
        path_ = path;
        type_ = type;
        mtime_ = st.st_mtim;
        size_ = st.st_size;
        return logo_;
    }

private:
    std::mutex mutex_;
    std::shared_ptr<const CxImage> logo_;
    std::wstring path_;
    ImageType type_ = kTypeUnknown;
    timespec mtime_{};
    off_t size_ = 0;
};

LogoCache& Logos() {
    static LogoCache* cache = new LogoCache();  // never destroyed: callers may run at exit
    return *cache;
}

bool Rotate(CxImage& img, const app::AppOptions& o) {
    bool ok = true;
    // This branch returns by itself: the fixed angle, flip, mirror and free angle are not applied
    // with it.
    if (o.m_autoRotate) {
        // The EXIF orientation alone decides.
        switch (img.GetExifOrientation()) {
            case 2: ok = img.Mirror(); break;
            case 3: ok = img.Rotate180(); break;
            case 4: ok = img.Flip(); break;
            // The order matters: mirroring before the right turn would give the result of case 7.
            // A failed turn also skips the mirroring.
            case 5: ok = img.RotateRight() && img.Mirror(); break;
            case 6: ok = img.RotateRight(); break;
            case 7: ok = img.RotateLeft() && img.Mirror(); break;
            case 8: ok = img.RotateLeft(); break;
            default: break;
        }
        return ok;
    }
    const std::int64_t angle = o.m_rotateAngle;
    if (angle > 0) {
        // Turns are rounded up, and the left turn below takes one back when the angle lies between
        // quarters. 90 gives (90 + 89) / 90 = 1 turn; 100 gives 2 turns and one back, so it ends
        // at 90.
        const std::int64_t turns = (angle + 89) / 90;
        for (std::int64_t k = 0; k < turns && ok; ++k) ok = img.RotateRight();
        if (ok && angle % 90 != 0) ok = img.RotateLeft();
    } else if (angle < 0) {
        const std::int64_t turns = (-angle + 89) / 90;
        for (std::int64_t k = 0; k < turns && ok; ++k) ok = img.RotateLeft();
    }
    if (ok && o.m_flip) ok = img.Flip();
    if (ok && o.m_mirror) ok = img.Mirror();
    if (ok && o.m_freeAngle != 0) {
        RgbQuad fill;
        // Stays null for choices other than 0 and 1, so that Rotate2 gets the overflow method
        // without a fill colour. Choice 0 reads the pixel before the turn moves it.
        const RgbQuad* fillPtr = nullptr;
        if (o.m_rotateFillChoice == 0) {
            fill = img.GetPixelColor(0, 0, true);
            fillPtr = &fill;
        } else if (o.m_rotateFillChoice == 1) {
            fill = MakeRgbQuad(0, 0, 0, 255);
            fillPtr = &fill;
        }
        ok = img.Rotate2(static_cast<float>(o.m_freeAngle), o.m_rotateInterpolation, o.m_rotateOverflow,
                         fillPtr, true, o.m_rotateKeepSize != 0);
    }
    return ok;
}

bool DrawTextWatermark(CxImage& img, double yScale, const app::WatermarkSettings& t) {
    const auto [w, h] = MeasureWatermarkText(t);
    const std::int64_t W = img.GetWidth(), H = img.GetHeight();
    std::int64_t x = 0, y = 0;
    // y is the lower edge of the text block, counted from the top, and x its left edge. A 200 x 90
    // block centred on 800 x 600 gets x = 400 - 100 = 300 and y = 300 + 45 = 345; at the bottom y
    // is simply 600.
    switch (t.m_position) {
        case app::kTopLeft:
        case app::kTopCenter:
        case app::kTopRight: y = h; break;
        case app::kCenter: y = H / 2 + h / 2; break;
        default: y = H; break;
    }
    switch (t.m_position) {
        case app::kTopLeft:
        case app::kBottomLeft: x = 0; break;
        case app::kTopRight:
        case app::kBottomRight: x = W - w; break;
        default: x = W / 2 - w / 2; break;
    }
    x += t.m_offsetX;
    y += t.m_offsetY;
    TextInfo info;
    info.text = t.m_text.substr(0, TextInfo::kMaxText);
    info.font = KitFontOf(t.m_font);
    if (yScale < 1) info.font.height = static_cast<std::int32_t>(info.font.height * yScale);
    // Shrinking can cut the height to nothing: 12 at a scale of 0.05 is 0.6, which becomes 0 and
    // is raised to 1.
    if (info.font.height == 0) info.font.height = 1;
    info.textColour = QuadOf(t.m_textColour);
    info.align = t.m_align;
    info.box = t.m_backgroundBox;
    info.boxColour = QuadOf(t.m_backgroundColour);
    info.boxOpacity = static_cast<float>(t.m_transparency) / 100.0f;
    return img.DrawStringEx(x, y, info, true);
}

bool DrawLogoWatermark(CxImage& img, double a, double b, const app::WatermarkSettings& l) {
    const ImageType type = GetImageTypeFromName(l.m_logoPath);
    // A name without a known picture type counts as no logo and lets the transforms succeed,
    // whereas a known type that cannot be loaded is a failure.
    if (type == kTypeUnknown) return true;
    const std::shared_ptr<const CxImage> cached = Logos().Get(l.m_logoPath, type);
    if (!cached) return false;
    // The alpha and size changes below need a copy, since the cached logo is shared with other
    // callers.
    CxImage logo(*cached);
    const double lw = logo.GetWidth(), lh = logo.GetHeight();
    const std::int64_t W = img.GetWidth(), H = img.GetHeight();
    // Offsets in the kit's bottom-up rows: picture pixel (x, y) takes logo
    // pixel (x + xo, y + yo).
    double yo = 0, xo = 0;
    // At the top, a logo 100 high on a picture 600 high gives 100 - 600 = -500: picture row 500,
    // counted from below, takes logo row 0, so the logo fills the upper 100 rows.
    switch (l.m_position) {
        case app::kTopLeft:
        case app::kTopCenter:
        case app::kTopRight: yo = lh * b - static_cast<double>(H); break;
        case app::kCenter: yo = lh * b * 0.5 - static_cast<double>(H / 2); break;
        default: yo = 0; break;
    }
    switch (l.m_position) {
        case app::kTopLeft:
        case app::kBottomLeft: xo = 0; break;
        case app::kTopRight:
        case app::kBottomRight: xo = lw * a - static_cast<double>(W); break;
        default: xo = lw * a * 0.5 - static_cast<double>(W / 2); break;
    }
    std::int64_t xOffset = static_cast<std::int64_t>(std::trunc(xo));
    std::int64_t yOffset = static_cast<std::int64_t>(std::trunc(yo));
    // Subtracting moves the logo to the right. A logo 200 wide at the right edge of 800 starts at
    // -600; an offset of 10 makes it -610, so its first column lands on 610.
    xOffset -= static_cast<std::int64_t>(std::trunc(l.m_offsetX * a));
    yOffset -= static_cast<std::int64_t>(std::trunc(l.m_offsetY * b));
    // The record's transparency as a uniform level; a logo's own alpha is
    // scaled by it, so its transparent parts stay transparent.
    const int level = 255 - l.m_transparency * 255 / 100;
    if (logo.HasAlpha()) {
        for (std::uint32_t y = 0; y < logo.GetHeight(); ++y) {
            std::uint8_t* p = logo.AlphaGetPointer(y);
            for (std::uint32_t x = 0; x < logo.GetWidth(); ++x)
                p[x] = static_cast<std::uint8_t>(p[x] * level / 255);
        }
    } else {
        if (!logo.AlphaCreate()) return false;
        logo.AlphaSet(static_cast<std::uint8_t>(level));
    }
    if (a != 1 && b != 1) {
        const auto nw = static_cast<std::int64_t>(lw * a), nh = static_cast<std::int64_t>(lh * b);
        // Keeps a zero side from reaching ResampleFast: a 15-pixel side at 0.05 is cut to 0. This
        // counts as success, not as a failed step.
        if (nw < 1 || nh < 1) return true;  // too small to show
        if (!logo.ResampleFast(nw, nh)) return false;
    }
    img.Mix(logo, kOpScreen, xOffset, yOffset, false, true);
    return true;
}

}  // namespace

// Drops the sign of the height, which the text drawing relies on when it scales the height and
// tests it for 0. A weight of 0 becomes 400, the usual value for regular type.
KitFont KitFontOf(const app::LogFont& font) {
    KitFont k;
    k.face = font.faceName;
    k.height = font.height < 0 ? -font.height : font.height;
    k.weight = font.weight == 0 ? 400 : font.weight;
    k.italic = font.italic != 0;
    return k;
}

RgbQuad QuadOf(app::ColorRef c) { return MakeRgbQuad(app::RedOf(c), app::GreenOf(c), app::BlueOf(c), 255); }

bool IsGreyColour(app::ColorRef c) {
    return app::RedOf(c) == app::GreenOf(c) && app::GreenOf(c) == app::BlueOf(c);
}

// Measures one line only, the first of those with the most characters, so in a proportional font
// another line may be wider. Three lines of height 20 give (3 + 2) * 20 = 100. Empty text or a
// failed measurement gives 0 x 0.
std::pair<std::int32_t, std::int32_t> MeasureWatermarkText(const app::WatermarkSettings& text) {
    if (text.m_text.empty()) return {0, 0};
    const std::vector<std::wstring> lines = SplitTextLines(text.m_text);
    std::size_t longest = 0;
    for (std::size_t k = 1; k < lines.size(); ++k)
        if (lines[k].size() > lines[longest].size()) longest = k;
    std::int32_t w = 0, h = 0;
    if (!CxImage::MeasureText(lines[longest], KitFontOf(text.m_font), w, h)) return {0, 0};
    return {w, static_cast<std::int32_t>((lines.size() + 2) * static_cast<std::size_t>(h))};
}

bool ApplyPictureTransforms(CxImage& img, double xScale, double yScale, const app::AppOptions& o) {
    if (!img.IsValid()) return false;
    if (!Rotate(img, o)) return false;
    if (o.m_grayscale && !img.GrayScale()) return false;
    if (o.m_normalize && !img.HistogramStretch(0)) return false;
    const app::WatermarkSettings& text = o.m_textWatermark;
    // A picture of at most 8 bits keeps its depth when both text colours are grey, and a GIF keeps
    // it in any case. Others go to 24 bits before the drawing, so that coloured text can be shown.
    if (!(IsGreyColour(text.m_backgroundColour) && IsGreyColour(text.m_textColour)) && img.GetBpp() <= 8 &&
        img.GetType() != kTypeGif) {
        if (!img.IncreaseBpp(24)) return false;
    }
    if (!text.m_text.empty() && !DrawTextWatermark(img, yScale, text)) return false;
    const app::WatermarkSettings& logo = o.m_logoWatermark;
    if (!logo.m_logoPath.empty() && !DrawLogoWatermark(img, xScale, yScale, logo)) return false;
    return true;
}

}  // namespace picture
