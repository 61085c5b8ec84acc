#include "picture/image_types.h"

#include <string>

namespace picture {
namespace {

// Camera RAW extensions, one text searched as a whole (a blank before "*.srf"
// is part of it).
constexpr std::wstring_view kRawList =
    L"*.nef;*.crw;*.cr2;*.mrw;*.raf;*.erf;*.3fr;*.dcr;*.raw;*.dng;*.pef;*.x3f;*.arw;*.sr2;*.mef;*.orf;*.ari;*.dpx; "
    L"*.srf;*.bay;*.kdc;*.nrw;*.ptx;*.rwl;*.rw2;*.srw";

std::wstring AsciiLower(std::wstring_view s) {
    std::wstring out(s);
    for (wchar_t& c : out)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return out;
}

struct Entry {
    std::wstring_view ext;
    ImageType type;
};

}  // namespace

ImageType GetImageTypeFromName(std::wstring_view name) {
    // 1. The text after the last "." (folders included); the short form is
    //    its first three characters.
    std::wstring whole, shortExt;
    const std::size_t dot = name.rfind(L'.');
    if (dot != std::wstring_view::npos) {
        whole = AsciiLower(name.substr(dot + 1));
        shortExt = whole.substr(0, 3);
    }
    // 2. AVIF needs the whole extension.
    if (whole == L"avif") return kTypeAvif;
    // 3. Short forms in a fixed order, with WBMP as a whole extension among them.
    static constexpr Entry kFirst[] = {
        {L"hei", kTypeHeif}, {L"web", kTypeWebp}, {L"psd", kTypePsd}, {L"bmp", kTypeBmp}, {L"jpg", kTypeJpeg},
        {L"jpe", kTypeJpeg}, {L"gif", kTypeGif},  {L"png", kTypePng}, {L"mng", kTypeMng}, {L"jng", kTypeMng},
        {L"ico", kTypeIco},  {L"tif", kTypeTiff}, {L"tga", kTypeTga}, {L"pcx", kTypePcx}};
    for (const Entry& e : kFirst)
        if (shortExt == e.ext) return e.type;
    if (whole == L"wbmp") return kTypeWbmp;
    static constexpr Entry kSecond[] = {{L"wmf", kTypeWmf}, {L"emf", kTypeWmf}, {L"jp2", kTypeJp2},
                                        {L"j2k", kTypeJp2}, {L"jpc", kTypeJpc}, {L"j2c", kTypeJpc},
                                        {L"pgx", kTypePgx}, {L"ras", kTypeRas}, {L"pnm", kTypePnm},
                                        {L"pgm", kTypePnm}, {L"ppm", kTypePnm}};
    for (const Entry& e : kSecond)
        if (shortExt == e.ext) return e.type;
    // 4. Any piece of the RAW list text, the empty one included.
    return kRawList.find(shortExt) != std::wstring_view::npos ? kTypeRaw : kTypeUnknown;
}

bool IsWritablePictureType(ImageType type) {
    switch (type) {
        case kTypeBmp:
        case kTypeGif:
        case kTypeJpeg:
        case kTypePng:
        case kTypeTiff:
        case kTypeTga:
        case kTypePcx:
        case kTypeWebp: return true;
        default: return false;
    }
}

}  // namespace picture
