/*
 * Checks how picture file names map to image types and which types count as writable. The first
 * test walks a table of names covering letter case, whole and partial extensions, and names
 * without one; the second compares each type number from 0 to 23 with a fixed set.
 */
#include <gtest/gtest.h>

#include "picture/image_types.h"

namespace picture {
namespace {

TEST(ImageTypes, NamesGiveTypes) {
    struct Row {
        const wchar_t* name;
        ImageType type;
    };
    const Row rows[] = {
        {L"Photo.JPEG", kTypeJpeg},
        {L"a.Tiff", kTypeTiff},
        {L"x.HEIC", kTypeHeif},
        {L"y.WebP", kTypeWebp},
        {L"z.AVIF", kTypeAvif},
        {L"w.wbmp", kTypeWbmp},
        {L"a.jpe", kTypeJpeg},
        {L"a.jpg", kTypeJpeg},
        {L"a.bmp", kTypeBmp},
        {L"a.gif", kTypeGif},
        {L"a.png", kTypePng},
        {L"a.mng", kTypeMng},
        {L"a.jng", kTypeMng},
        {L"a.ico", kTypeIco},
        {L"a.tga", kTypeTga},
        {L"a.pcx", kTypePcx},
        {L"a.wmf", kTypeWmf},
        {L"a.emf", kTypeWmf},
        {L"a.jp2", kTypeJp2},
        {L"a.j2k", kTypeJp2},
        {L"a.jpc", kTypeJpc},
        {L"a.j2c", kTypeJpc},
        {L"a.pgx", kTypePgx},
        {L"a.ras", kTypeRas},
        {L"a.pnm", kTypePnm},
        {L"a.pgm", kTypePnm},
        {L"a.ppm", kTypePnm},
        {L"a.psdx", kTypePsd},
        {L"a.avifs", kTypeUnknown},  // avif counts only whole
        {L"a.wbm", kTypeUnknown},    // wbmp too
        {L"a.NEF", kTypeRaw},
        {L"a.srw", kTypeRaw},
        {L"a.dng", kTypeRaw},
        {L"noext", kTypeRaw},
        {L"ends.", kTypeRaw},
        {L"a.ne", kTypeRaw},
        {L"a.r", kTypeRaw},
        {L"a.f;", kTypeRaw},
        {L"a.3f", kTypeRaw},
        {L"a.avi", kTypeUnknown},
        {L"a.txt", kTypeUnknown},
        {L"a.b/file", kTypeUnknown},
        {L"a.\u00C9PG", kTypeUnknown},
    };
    // A missing or empty extension, and some very short ones, count as raw, while a.txt and a.avi
    // are unknown. The name is printed on failure because all rows share this one line.
    for (const Row& r : rows) EXPECT_EQ(GetImageTypeFromName(r.name), r.type) << r.name;
}

TEST(ImageTypes, WritableTypes) {
    // Going by number also covers types that the list leaves out, so a type that becomes writable
    // has to be added here.
    for (ImageType t = 0; t <= 23; ++t) {
        const bool expected = t == kTypeBmp || t == kTypeGif || t == kTypeJpeg || t == kTypePng ||
                              t == kTypeTiff || t == kTypeTga || t == kTypePcx || t == kTypeWebp;
        EXPECT_EQ(IsWritablePictureType(t), expected) << t;
    }
}

}  // namespace
}  // namespace picture
