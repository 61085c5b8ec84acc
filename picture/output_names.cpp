/*
 * Works out where a converted picture goes and in which format, and holds two small helpers for
 * preview resolution and target sizes. The output path is put together from a folder, a decorated
 * name and an extension; length limits are checked before a folder is created. The type and the
 * extension are derived from the format text separately, and both fall back to the input and then
 * to JPEG.
 */
#include "picture/output_names.h"

#include <limits.h>

#include <filesystem>
#include <system_error>

#include "picture/image_types.h"
#include "platform/ascii.h"
#include "platform/path.h"

namespace picture {
namespace {

struct SplitPath {
    std::wstring folder;  // with its trailing "/", or empty
    std::wstring name;
    std::wstring extension;  // with its dot, or empty
};

SplitPath Split(const std::wstring& path) {
    SplitPath out;
    const auto slash = path.find_last_of(L'/');
    out.folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
    std::wstring file = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const auto dot = file.find_last_of(L'.');
    // A leading dot belongs to the name, so ".photo" has no extension.
    if (dot != std::wstring::npos && dot > 0) {
        out.extension = file.substr(dot);
        file.resize(dot);
    }
    out.name = file;
    return out;
}

// The cut to four characters keeps the dot and three letters, so ".webp" comes through as ".web"
// and gets its last letter back here.
std::wstring OutputExtension(const std::wstring& inputExtension, const std::wstring& formatText) {
    std::wstring ext;
    const auto dot = formatText.find_last_of(L'.');
    if (dot != std::wstring::npos && GetImageTypeFromName(formatText.substr(dot)) != kTypeUnknown)
        ext = formatText.substr(dot, 4);
    else
        ext = inputExtension;
    if (platform::AsciiLower(ext) == L".web") ext += L"p";
    if (!IsWritablePictureType(GetImageTypeFromName(ext))) ext = L".jpg";
    return ext;
}

}  // namespace

ImageType GetOutputPictureType(const std::wstring& inputPath, const std::wstring& formatText) {
    ImageType type = kTypeUnknown;
    const auto dot = formatText.find_last_of(L'.');
    // Three characters leave out the closing bracket: "JPEG (*.jpg)" gives ".jpg".
    if (dot != std::wstring::npos) type = GetImageTypeFromName(L"." + formatText.substr(dot + 1, 3));
    if (type == kTypeUnknown) type = GetImageTypeFromName(inputPath);
    if (!IsWritablePictureType(type)) type = kTypeJpeg;
    return type;
}

// The output path is cleared first and set last, so it stays empty whenever the answer is false.
bool BuildPictureOutputPath(const std::wstring& inputPath, const OutputNameChoices& choices,
                            std::wstring& outputPath, std::wstring& error) {
    outputPath.clear();
    error.clear();
    const SplitPath in = Split(inputPath);
    std::wstring folder;
    if (choices.overwriteFolder) {
        folder = in.folder;
    } else {
        folder = choices.destination;
        if (choices.keepFolderStructure) {
            // Avoids a doubled slash: "/out/" and "/home/a/" join as "/out/home/a/".
            if (!folder.empty() && folder.back() == L'/' && !in.folder.empty() && in.folder.front() == L'/')
                folder.pop_back();
            folder += in.folder;
        }
    }
    // An empty folder stays empty; a slash added to it would turn a relative name into one under
    // the root.
    if (!folder.empty() && folder.back() != L'/') folder += L'/';

    std::wstring name;
    if (choices.usePrefix) name += choices.prefix;
    name += in.name;
    if (choices.useSuffix) name += choices.suffix;
    name += OutputExtension(in.extension, choices.formatText);
    // Only the name changes case: the folders exist as they are spelt.
    if (choices.nameCase == 1)
        name = platform::AsciiLower(name);
    else if (choices.nameCase == 2)
        name = platform::AsciiUpper(name);

    const std::string nativeName = platform::ToNativePath(name);
    const std::string native = platform::ToNativePath(folder + name);
    // Both limits count bytes of the native path, not wide characters. PATH_MAX includes the
    // terminating null, hence >= here and > for the name.
    if (nativeName.size() > NAME_MAX || native.size() >= PATH_MAX) {
        error = L"The output path is too long: " + folder + name;
        return false;
    }
    if (choices.keepFolderStructure && !choices.overwriteFolder && !folder.empty()) {
        std::error_code ec;
        // Folders that already exist are no error, and the error_code form reports failures
        // without throwing.
        std::filesystem::create_directories(platform::ToNativePath(folder), ec);
        if (ec) {
            error = L"Cannot create the folder: " + folder;
            return false;
        }
    }
    outputPath = folder + name;
    return true;
}

}  // namespace picture

namespace picture {

bool TakePreviewResolution(std::uint16_t& xDpi, std::uint16_t& yDpi, bool success, std::uint32_t packed) {
    if (!success || xDpi != 100 || yDpi != 100) return false;
    // For example, 0x012C0048 gives X = 0x48 = 72 and Y = 0x12C = 300; a zero half leaves its side
    // at 100.
    const std::uint16_t x = static_cast<std::uint16_t>(packed & 0xffff);
    const std::uint16_t y = static_cast<std::uint16_t>(packed >> 16);
    if (x != 0) xDpi = x;
    if (y != 0) yDpi = y;
    return x != 0 || y != 0;
}

int TargetSidePixels(int unitPosition, int value, int pictureSide, int fallback) {
    if (unitPosition != 0) return value;
    if (pictureSide <= 0) return fallback;
    // The product is taken in 64 bits before the division, which drops the fraction: 50 percent of
    // 4001 is 2000.
    return static_cast<int>(static_cast<std::int64_t>(pictureSide) * value / 100);
}

}  // namespace picture
