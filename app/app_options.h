// The one process-wide options record: the settings record first, then every
// option of the picture engine. Callers read and write the fields directly.
// Public fields keep their long-standing m_ names, which the picture dialogs,
// pages and the command line share.
#pragma once

#include <cstdint>
#include <string>

#include "settings/app_settings.h"

namespace app {

// 0x00BBGGRR, as stored colours have always been kept.
using ColorRef = std::uint32_t;
constexpr ColorRef Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return static_cast<ColorRef>(r) | (static_cast<ColorRef>(g) << 8) | (static_cast<ColorRef>(b) << 16);
}
constexpr std::uint8_t RedOf(ColorRef c) { return static_cast<std::uint8_t>(c & 0xFF); }
constexpr std::uint8_t GreenOf(ColorRef c) { return static_cast<std::uint8_t>((c >> 8) & 0xFF); }
constexpr std::uint8_t BlueOf(ColorRef c) { return static_cast<std::uint8_t>((c >> 16) & 0xFF); }

// A font as the watermark records keep it: a logical-font record. A negative
// height is the character height in pixels.
struct LogFont {
    static constexpr std::size_t kMaxFaceName = 31;  // characters, without the terminator

    std::int32_t height = 0;
    std::int32_t width = 0;
    std::int32_t escapement = 0;
    std::int32_t orientation = 0;
    std::int32_t weight = 0;
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
    std::uint8_t strikeOut = 0;
    std::uint8_t charSet = 0;
    std::uint8_t outPrecision = 0;
    std::uint8_t clipPrecision = 0;
    std::uint8_t quality = 0;
    std::uint8_t pitchAndFamily = 0;
    std::wstring faceName;

    bool operator==(const LogFont&) const = default;
};

// Places of a watermark on the picture.
enum WatermarkPosition : std::int32_t {
    kTopLeft = 0,
    kTopCenter = 1,
    kTopRight = 2,
    kCenter = 3,
    kBottomLeft = 4,
    kBottomCenter = 5,
    kBottomRight = 6,
};

struct WatermarkSettings {
    static constexpr std::size_t kMaxText = 999;      // characters; lines separated by CR LF
    static constexpr std::size_t kMaxLogoPath = 259;  // characters

    std::wstring m_text;
    std::int32_t m_align = 0;  // 0 left, 1 centre, 2 right
    std::wstring m_logoPath;
    LogFont m_font;
    std::int32_t m_fontPointSize = 0;
    ColorRef m_textColour = 0;
    std::uint8_t m_transparency = 0;  // 0..100
    bool m_backgroundBox = false;
    ColorRef m_backgroundColour = 0;
    std::int32_t m_position = kTopLeft;  // WatermarkPosition
    std::int32_t m_offsetX = 0;          // -500..500
    std::int32_t m_offsetY = 0;          // -500..500

    bool operator==(const WatermarkSettings&) const = default;

    // The defaults of the text and of the logo record.
    static WatermarkSettings TextDefaults();
    static WatermarkSettings LogoDefaults();
};

struct AppOptions {
    static constexpr std::size_t kMaxAffix = 259;  // prefix and suffix, characters

    settings::AppSettings settings;

    std::int32_t m_rotateAngle = 0;  // -180, -90, 0, 90, 180
    bool m_flip = false;
    bool m_mirror = false;
    bool m_grayscale = false;
    bool m_normalize = false;
    bool m_sepia = false;  // kept for the hidden effects box; changes no picture
    bool m_autoRotate = false;
    std::int32_t m_renameCase = 0;  // 0 unchanged, 1 lower, 2 upper
    std::wstring m_prefix;
    std::wstring m_suffix;
    std::int32_t m_usePrefix = 0;
    std::int32_t m_useSuffix = 0;
    std::uint16_t m_freeAngle = 0;  // 0..360, 0 = none
    std::int32_t m_rotateInterpolation = 0;
    std::int32_t m_rotateOverflow = 0;
    std::int32_t m_rotateKeepSize = 0;
    std::int32_t m_rotateFillChoice = 0;  // 0..6
    std::int32_t m_canvasWidth = 1280;
    std::int32_t m_canvasHeight = 1024;
    ColorRef m_canvasColour = 0;
    std::int32_t m_useCanvas = 0;
    std::int32_t m_resizeWidth = 0;  // pixels or percent
    std::int32_t m_resizeHeight = 0;
    bool m_widthInPercent = false;
    bool m_heightInPercent = false;
    bool m_targetSizeMode = false;
    std::int32_t m_targetSizeKB = 0;
    bool m_smartCrop = false;  // kept for callers; the resize steps use their own switch
    bool m_lightCaptionText = false;
    bool m_notSmaller = false;
    std::int32_t m_interpolation = 5;  // 1..18
    std::uint8_t m_jpegQuality = 90;   // 1..100
    std::uint16_t m_xDpi = 100;
    std::uint16_t m_yDpi = 100;
    std::uint16_t m_tiffCompression = 1;
    std::uint16_t m_pngInterlace = 0;
    std::uint16_t m_gifCompression = 0;  // 0 LZW, 1 none, 2 RLE
    std::uint16_t m_jpegOptions = 0;     // 1 baseline or 16 progressive, plus 8 optimised
    WatermarkSettings m_textWatermark = WatermarkSettings::TextDefaults();
    WatermarkSettings m_logoWatermark = WatermarkSettings::LogoDefaults();

    AppOptions() = default;
    // Copies every field, the settings record's texts included.
    AppOptions(const AppOptions& other);
    AppOptions& operator=(const AppOptions& other);

    // The settings record from the store.
    void Load();
    // The settings record, then the program's path under "path". Returns
    // false when the store could not be written.
    bool Save();

    // The one record of the process, made on first use and never destroyed.
    static AppOptions& Instance();
};

}  // namespace app
