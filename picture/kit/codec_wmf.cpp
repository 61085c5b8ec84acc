// Metafiles through converter programs: WMF (placeable or plain header)
// through wmf2gd to PNG; EMF (record 1 with " EMF" at offset 40) through
// emf2svg-conv to SVG and rsvg-convert to PNG. Every file lives in one
// private folder, removed whatever happens.
#include <cstring>

#include "picture/kit/codecs.h"
#include "picture/kit/converter.h"
#include "picture/kit/read_codecs.h"
#include "platform/file.h"
#include "platform/path.h"

namespace picture::codec {
namespace {

// Le32 and Le16 read without a bounds check, so each size test must come first: 22 bytes for a
// placeable header, 18 for a plain one. The plain form has no signature, so three fields must
// agree: type 1 or 2, a header length of 9 words (18 bytes) and version 0x0100 or 0x0300.
bool IsWmf(const std::uint8_t* d, std::size_t size) {
    if (size >= 22 && Le32(d) == 0x9AC6CDD7u) return true;
    return size >= 18 && (Le16(d) == 1 || Le16(d) == 2) && Le16(d + 2) == 9 &&
           (Le16(d + 4) == 0x0300 || Le16(d + 4) == 0x0100);
}

// The 88 bytes demanded cover the signature at offsets 40 to 43. A plain WMF cannot match as well:
// its first four bytes read as 0x00090001 or 0x00090002, not 1.
bool IsEmf(const std::uint8_t* d, std::size_t size) {
    return size >= 88 && Le32(d) == 1 && std::memcmp(d + 40, " EMF", 4) == 0;
}

}  // namespace

bool DecodeMetafile(const std::uint8_t* d, std::size_t size, CxImage& img, std::string& error) {
    error = "Not a valid metafile";
    const bool wmf = IsWmf(d, size), emf = !wmf && IsEmf(d, size);
    if (!wmf && !emf) return false;
    platform::TempFolder folder("wmf");
    if (!folder.ok()) {
        error = "Cannot make a temporary folder";
        return false;
    }
    const std::string dir = folder.path();
    const std::string input = emf ? "in.emf" : "in.wmf";
    if (platform::WriteFileAtomic(dir + "/" + input, std::string_view(reinterpret_cast<const char*>(d),
                                                                      size)) != platform::WriteResult::Ok) {
        error = "Cannot write the temporary copy";
        return false;
    }
    if (wmf) {
        const std::string tool = FindConverter("wmf2gd");
        if (tool.empty()) {
            error = "wmf2gd not found";
            return false;
        }
        // File names are relative to dir, the converter's working folder. The result is not looked
        // at, because the read of out.png below decides.
        RunCommand(tool, {"-t", "png", "-o", "out.png", input}, dir);
    } else {
        const std::string toSvg = FindConverter("emf2svg-conv"), toPng = FindConverter("rsvg-convert");
        if (toSvg.empty() || toPng.empty()) {
            error = "emf2svg-conv or rsvg-convert not found";
            return false;
        }
        // The second step needs out.svg, so it is skipped when the first did not start or timed
        // out.
        if (RunCommand(toSvg, {"-i", input, "-o", "out.svg"}, dir))
            RunCommand(toPng, {"-o", "out.png", "out.svg"}, dir);
    }
    std::string png;
    if (platform::ReadFile(dir + "/out.png", png, 1ull << 30) != platform::ReadResult::Ok) {
        error = "The metafile converter left no picture";
        return false;
    }
    if (!DecodePng(reinterpret_cast<const std::uint8_t*>(png.data()), png.size(), img, error)) return false;
    // EMF input is typed kTypeWmf too, replacing whatever type the PNG step left.
    img.SetType(kTypeWmf);
    return true;
}

}  // namespace picture::codec
