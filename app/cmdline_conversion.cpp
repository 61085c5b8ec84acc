/*
 * Carries out one conversion from the parsed switches: it works out the paths, loads the picture,
 * writes the switches into the options record, transforms, resizes, places and saves. Each stage
 * that can fail puts one line in the error text and returns at once, so the save is reached only
 * when everything before it succeeded. The options record carries values between the stages and
 * keeps what was already written when a later stage fails. Sides left out are filled in from the
 * picture as loaded, whereas proportions are taken from it after the transform, so the order of
 * the stages matters.
 */
#include "app/cmdline_conversion.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/shell_routines.h"
#include "picture/image_types.h"
#include "picture/kit/ximage.h"
#include "picture/resize_step.h"
#include "picture/target_size.h"
#include "picture/transform.h"
#include "platform/path.h"

namespace app {
namespace {

using picture::CxImage;

// A switch's number; negative values count as 0.
std::int64_t SizeSwitch(const CommandLineArgs& args, std::wstring_view name) {
    // A value such as -5 does get this far, because a dash followed by a digit is filed as a value
    // and not as a switch. The result 0 therefore covers a missing, unreadable or negative size
    // alike.
    const std::int32_t v = ParseCommandLineNumber(args.GetValueOr(name, 0, L"0"));
    return v < 0 ? 0 : v;
}

bool IsHexDigit(wchar_t c) {
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
}

}  // namespace

ColorRef ParseCanvasColour(std::wstring_view text) {
    const ColorRef white = Rgb(255, 255, 255);
    if (text.empty() || text.front() != L'#') return white;
    const std::wstring_view hex = text.substr(1);
    // Fewer than six digits, or anything but digits, would leave bytes unset.
    if (hex.size() < 6 || !std::all_of(hex.begin(), hex.end(), IsHexDigit)) return white;
    const std::vector<std::uint8_t> bytes = ParseHexBytes(hex);
    // The length test above guarantees three bytes. For "#FF8000" they are 255, 128 and 0, which
    // Rgb packs as 0x0080FF with red in the lowest byte.
    return Rgb(bytes[0], bytes[1], bytes[2]);
}

std::wstring BuildCommandLineOutputPath(const CommandLineArgs& args, std::wstring_view inputPath) {
    const std::size_t slash = inputPath.rfind(L'/');
    const std::wstring_view name = slash == std::wstring_view::npos ? inputPath : inputPath.substr(slash + 1);
    // The dot is looked for in the name alone, so one in a folder name does not count.
    // "/in/a.b/photo.old.jpg" gives the base "photo.old" and the extension ".jpg".
    const std::size_t dot = name.rfind(L'.');
    const std::wstring_view base = dot == std::wstring_view::npos ? name : name.substr(0, dot);
    const std::wstring_view inputExt =
        dot == std::wstring_view::npos ? std::wstring_view() : name.substr(dot);

    std::wstring folder = StripQuotesAndTrim(args.GetValueOr(L"-out", 0, L""));
    // An empty folder would become "/" here, which is why the conversion rejects an empty -out
    // before it calls this function.
    if (folder.empty() || folder.back() != L'/') folder += L'/';
    std::wstring out = folder + std::wstring(base);
    const std::wstring suffix = args.GetValueOr(L"-suffix", 0, L"");
    if (!suffix.empty()) out += L" " + suffix;
    const std::wstring format = args.GetValueOr(L"-outformat", 0, L"");
    const std::wstring dotted = L"." + format;
    // Four characters are the dot and three letters: "jpeg", when recognised, is appended as
    // ".jpe". An unrecognised format falls back to the input's extension without an error.
    if (!format.empty() && picture::GetImageTypeFromName(dotted) != picture::kTypeUnknown)
        out += dotted.substr(0, 4);
    else
        out += inputExt;
    return out;
}

bool RunCommandLineConversion(const CommandLineArgs& args, AppOptions& o, std::wstring& error) {
    error.clear();
    // 1. Paths. The output name is built from the cleaned input path, so a
    //    quoted -in value gives the same name as an unquoted one.
    const std::wstring input = StripQuotesAndTrim(args.GetValueOr(L"-in", 0, L""));
    if (StripQuotesAndTrim(args.GetValueOr(L"-out", 0, L"")).empty()) {
        error = L"No output folder given";
        return false;
    }
    const std::wstring output = BuildCommandLineOutputPath(args, input);

    // 2. Load by the input name's type.
    CxImage img;
    const picture::ImageType inType = picture::GetImageTypeFromName(input);
    if (input.empty() || !img.Load(input, inType)) {
        error = L"Cannot read the picture: " + input;
        return false;
    }

    // 3-6. The switches into the options record.
    o.m_smartCrop = args.HasSwitch(L"-smartCrop");
    o.m_notSmaller = args.HasSwitch(L"-notSmaller");
    const bool aspect = args.HasSwitch(L"-aspect");
    // Both sizes are settled before the transform runs, so a side filled in below comes from the
    // picture as it was loaded.
    const std::int64_t w = SizeSwitch(args, L"-w"), h = SizeSwitch(args, L"-h");
    std::int64_t rw = 0, rh = 0;
    if (w == 0 && h == 0) {
        rw = 0;
        rh = img.GetHeight();
    } else if (w == 0) {
        rw = aspect ? h : img.GetWidth();
        rh = h;
    } else if (h == 0) {
        rw = w;
        // With -aspect the missing side repeats the given one and the box is square. For -w 800 on
        // a 1600 x 1200 picture the box is 800 x 800, and the proportional step below makes the
        // height 1200 * 800 / 1600 = 600.
        rh = aspect ? w : img.GetHeight();
    } else {
        rw = w;
        rh = h;
    }
    o.m_resizeWidth = static_cast<std::int32_t>(rw);
    o.m_resizeHeight = static_cast<std::int32_t>(rh);
    std::int32_t method = ParseCommandLineNumber(args.GetValueOr(L"-interpolation", 0, L"5"));
    // Text without digits parses as 0 and so also ends up as method 5.
    if (method < 1 || method > 18) method = 5;
    o.m_interpolation = method;
    o.m_canvasWidth = ParseCommandLineNumber(args.GetValueOr(L"-cw", 0, L"0"));
    o.m_canvasHeight = ParseCommandLineNumber(args.GetValueOr(L"-ch", 0, L"0"));
    // Both sides are needed: -cw without -ch leaves the height at 0 and the canvas off.
    o.m_useCanvas = (o.m_canvasWidth >= 1 && o.m_canvasHeight >= 1) ? 1 : 0;
    if (o.m_useCanvas && !picture::WithinPictureCaps(o.m_canvasWidth, o.m_canvasHeight)) {
        error = L"The canvas is too large: " + input;
        return false;
    }
    o.m_canvasColour = ParseCanvasColour(args.GetValueOr(L"-cc", 0, L"#ffffff"));

    // 7. The transform step at full size.
    picture::ApplyPictureTransforms(img, 1.0, 1.0, o);

    // 8. Pixels, never percent.
    o.m_widthInPercent = false;
    o.m_heightInPercent = false;

    // 9. The target size, in single precision as the resize arithmetic has it.
    float bw = static_cast<float>(static_cast<std::uint32_t>(o.m_resizeWidth));
    float bh = static_cast<float>(static_cast<std::uint32_t>(o.m_resizeHeight));
    const float pw = static_cast<float>(img.GetWidth()), ph = static_cast<float>(img.GetHeight());
    // Turns the box to the picture's orientation: a 3000 x 4000 picture with a 1024 x 768 box gets
    // 768 x 1024. The comparisons are strict, so a square picture or a square box is left alone.
    if (args.HasSwitch(L"-switchSides") && ((ph > pw && bw > bh) || (pw > ph && bh > bw))) std::swap(bw, bh);
    float W = 0, H = 0;
    // The leading side is taken as given and, with -aspect, the other follows and may exceed the
    // box. A 3000 x 4000 picture in a 1024 x 768 box becomes 1024 x 1365.33 by width, but 576 x
    // 768 with -heightPriority.
    if (!args.HasSwitch(L"-heightPriority")) {
        W = bw;
        H = aspect ? ph * bw / pw : bh;
    } else {
        H = bh;
        W = aspect ? pw * bh / ph : bw;
    }
    if (o.m_smartCrop) picture::CoverBox(pw, ph, bw, bh, W, H);
    picture::ResizeTarget target;
    if (!picture::MakeResizeTarget(W, H, bw, bh, target)) {
        error = L"The output size is too large: " + input;
        return false;
    }

    // 10-11. Resampling, then the crop to the box or the canvas.
    switch (picture::ResampleAndPlace(img, target, o, o.m_smartCrop, o.m_notSmaller)) {
        case picture::ResizeFailure::None: break;
        case picture::ResizeFailure::Resample: error = L"Cannot resize the picture: " + input; return false;
        case picture::ResizeFailure::Canvas:
            error = L"Cannot place the picture on the canvas: " + input;
            return false;
    }

    // 12-13. Encoder settings, then the save by the output name's type.
    picture::ApplySavingSettings(img, o);
    const picture::ImageType outType = picture::GetImageTypeFromName(output);
    // The type comes from the finished output name, so without -outformat the input's extension
    // decides. The test stands before Save so that an unsuitable type never opens the output file.
    if (outType == picture::kTypeUnknown || outType > picture::kTypeRaw) {
        error = L"The output type cannot be written: " + output;
        return false;
    }
    if (!img.Save(output, outType)) {
        error = L"Cannot write the output file: " + output;
        return false;
    }
    return true;
}

}  // namespace app
