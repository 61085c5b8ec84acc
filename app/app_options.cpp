/*
 * Supplies the starting values of the two watermark records, copies the options record value by
 * value, and passes loading and saving on to the settings record inside it. Load fills only that
 * settings part; the picture options keep their initialisers until a caller writes them. Save
 * first lets the settings record store itself and then adds the program's path to the same key
 * file. Instance hands out the one shared record, while the copy operations let a caller work on a
 * separate one.
 */
#include "app/app_options.h"

#include "platform/path.h"
#include "platform/registry.h"

namespace app {

WatermarkSettings WatermarkSettings::TextDefaults() {
    WatermarkSettings w;
    w.m_font.faceName = L"Arial";
    // Matches the 14 points set below at 96 dots per inch: 14 * 96 / 72 = 18.67, rounded to 19 and
    // negative because it is a character height.
    w.m_font.height = -19;
    w.m_font.weight = 400;
    w.m_font.outPrecision = 3;
    w.m_font.clipPrecision = 2;
    w.m_font.quality = 1;
    w.m_font.pitchAndFamily = 0x22;
    w.m_fontPointSize = 14;
    w.m_transparency = 70;
    w.m_backgroundColour = 0xFFFFFF;
    w.m_position = kBottomLeft;
    return w;
}

WatermarkSettings WatermarkSettings::LogoDefaults() {
    WatermarkSettings w;
    w.m_transparency = 20;
    w.m_position = kBottomRight;
    return w;
}

namespace {

// The settings record holds a mutex and cannot be copied as a whole; its
// values can.
void CopySettings(const settings::AppSettings& from, settings::AppSettings& to) {
    // No lock is taken here, so the caller must see that neither record changes during the copy. A
    // new value in the settings record has to be added to this list, or copies keep their old one.
    to.partnerCode = from.partnerCode;
    to.programShort = from.programShort;
    to.partnerCompaignInfo = from.partnerCompaignInfo;
    to.innolan = from.innolan;
    to.darkTheme = from.darkTheme;
    to.darkToobar = from.darkToobar;
    to.colorTheme = from.colorTheme;
    to.themeName = from.themeName;
    to.disableAI = from.disableAI;
    to.blockedPromos = from.blockedPromos;
    to.Locale = from.Locale;
    to.disableUpdates = from.disableUpdates;
    to.lastUpdate = from.lastUpdate;
    to.onceMajorUpdate = from.onceMajorUpdate;
    to.firstCreated = from.firstCreated;
}

}  // namespace

// The member initialisers run first, which gives the new record a mutex of its own; the assignment
// then overwrites the values.
AppOptions::AppOptions(const AppOptions& other) { *this = other; }

AppOptions& AppOptions::operator=(const AppOptions& other) {
    if (this == &other) return *this;
    CopySettings(other.settings, settings);
    // Written out by hand because the settings member rules out a defaulted copy. A field missing
    // from this list would silently keep the target's value.
    m_rotateAngle = other.m_rotateAngle;
    m_flip = other.m_flip;
    m_mirror = other.m_mirror;
    m_grayscale = other.m_grayscale;
    m_normalize = other.m_normalize;
    m_sepia = other.m_sepia;
    m_autoRotate = other.m_autoRotate;
    m_renameCase = other.m_renameCase;
    m_prefix = other.m_prefix;
    m_suffix = other.m_suffix;
    m_usePrefix = other.m_usePrefix;
    m_useSuffix = other.m_useSuffix;
    m_freeAngle = other.m_freeAngle;
    m_rotateInterpolation = other.m_rotateInterpolation;
    m_rotateOverflow = other.m_rotateOverflow;
    m_rotateKeepSize = other.m_rotateKeepSize;
    m_rotateFillChoice = other.m_rotateFillChoice;
    m_canvasWidth = other.m_canvasWidth;
    m_canvasHeight = other.m_canvasHeight;
    m_canvasColour = other.m_canvasColour;
    m_useCanvas = other.m_useCanvas;
    m_resizeWidth = other.m_resizeWidth;
    m_resizeHeight = other.m_resizeHeight;
    m_widthInPercent = other.m_widthInPercent;
    m_heightInPercent = other.m_heightInPercent;
    m_targetSizeMode = other.m_targetSizeMode;
    m_targetSizeKB = other.m_targetSizeKB;
    m_smartCrop = other.m_smartCrop;
    m_lightCaptionText = other.m_lightCaptionText;
    m_notSmaller = other.m_notSmaller;
    m_interpolation = other.m_interpolation;
    m_jpegQuality = other.m_jpegQuality;
    m_xDpi = other.m_xDpi;
    m_yDpi = other.m_yDpi;
    m_tiffCompression = other.m_tiffCompression;
    m_pngInterlace = other.m_pngInterlace;
    m_gifCompression = other.m_gifCompression;
    m_jpegOptions = other.m_jpegOptions;
    m_textWatermark = other.m_textWatermark;
    m_logoWatermark = other.m_logoWatermark;
    return *this;
}

void AppOptions::Load() { settings.Load(); }

bool AppOptions::Save() {
    settings.Save();
    const std::string file = settings::AppSettings::KeyFile();
    if (file.empty()) return false;
    platform::RegistryKey key;
    // Create runs only when Open does not report Ok, so an existing key is opened and not made
    // anew.
    if (key.Open(file) != platform::RegistryKey::Status::Ok &&
        key.Create(file) != platform::RegistryKey::Status::Ok)
        return false;
    key.SetString(L"path", platform::JoinPath(platform::ProgramFolder(), platform::ProgramBaseName()));
    return key.Flush();
}

AppOptions& AppOptions::Instance() {
    // Initialisation of a local static is thread-safe, so simultaneous first calls still get one
    // record.
    static AppOptions* const options = new AppOptions();  // outlives every thread
    return *options;
}

}  // namespace app
