// Codec round trips: every writable type and option, read back by the kit
// and by ImageMagick's identify; damaged and hostile files.
#include <dirent.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picture/kit/quantize.h"
#include "picture/kit/ximage.h"
#include "pictures_support.h"
#include "platform/file.h"
#include "platform/path.h"

namespace picture {
namespace {

using testing::Gradient;
using testing::Indexed;
using testing::MaxDifference;

enum class Kind { Gradient, Indexed8, Indexed4, Indexed1, Alpha };

// 37 x 23 is chosen to leave every row unaligned: 37 one-bit pixels take 5 bytes with 3 bits
// spare, 4-bit rows end in half a byte, and 24-bit rows have 111 bytes, which BMP pads to 112.
CxImage Make(Kind k) {
    switch (k) {
        case Kind::Gradient: return Gradient(37, 23);
        case Kind::Indexed8: return Indexed(37, 23, 8);
        case Kind::Indexed4: return Indexed(37, 23, 4);
        case Kind::Indexed1: return Indexed(37, 23, 1);
        case Kind::Alpha: {
            CxImage img = Gradient(37, 23);
            img.AlphaCreate();
            for (std::uint32_t y = 0; y < 23; ++y)
                for (std::uint32_t x = 0; x < 37; ++x)
                    img.AlphaSet(x, y, static_cast<std::uint8_t>(x < 18 ? 0 : 255));
            // Columns 0 to 17 are fully transparent and 18 to 36 opaque. The round trip samples
            // columns 3 and 30, one on each side.
            return img;
        }
    }
    return {};
}

struct Case {
    const char* name;
    ImageType type;
    // Its meaning depends on the type: a TIFF compression code with 0 for automatic, a GIF coding,
    // JPEG flags, or 1 for an interlaced PNG.
    std::uint32_t option;
    Kind kind;
    int tolerance;       // largest channel difference after the round trip
    const char* format;  // identify's name of the format
};

// Lossless rows demand 0. A tolerance is given where JPEG coding or the reduction to a GIF palette
// changes colours. Each name becomes part of a gtest name, so it must be unique and made of
// letters and digits.
const Case kCases[] = {
    {"BmpRgb", kTypeBmp, 0, Kind::Gradient, 0, "BMP"},
    {"Bmp8", kTypeBmp, 0, Kind::Indexed8, 0, "BMP"},
    {"Bmp4", kTypeBmp, 0, Kind::Indexed4, 0, "BMP"},
    {"Bmp1", kTypeBmp, 0, Kind::Indexed1, 0, "BMP"},
    {"BmpAlpha", kTypeBmp, 0, Kind::Alpha, 0, "BMP"},
    {"PngRgb", kTypePng, 0, Kind::Gradient, 0, "PNG"},
    {"PngInterlaced", kTypePng, 1, Kind::Gradient, 0, "PNG"},
    {"Png8Interlaced", kTypePng, 1, Kind::Indexed8, 0, "PNG"},
    {"Png1", kTypePng, 0, Kind::Indexed1, 0, "PNG"},
    {"PngAlpha", kTypePng, 0, Kind::Alpha, 0, "PNG"},
    {"TiffNone", kTypeTiff, 1, Kind::Gradient, 0, "TIFF"},
    {"TiffLzw", kTypeTiff, 5, Kind::Gradient, 0, "TIFF"},
    {"TiffPackBits", kTypeTiff, 32773, Kind::Gradient, 0, "TIFF"},
    {"TiffJpeg", kTypeTiff, 7, Kind::Gradient, 24, "TIFF"},
    {"TiffJpegPalette", kTypeTiff, 7, Kind::Indexed8, 40, "TIFF"},
    {"TiffAdobeDeflate", kTypeTiff, 8, Kind::Gradient, 0, "TIFF"},
    {"TiffDeflate", kTypeTiff, 32946, Kind::Gradient, 0, "TIFF"},
    {"TiffAutoRgb", kTypeTiff, 0, Kind::Gradient, 0, "TIFF"},
    {"TiffAuto8", kTypeTiff, 0, Kind::Indexed8, 0, "TIFF"},
    {"TiffAuto4", kTypeTiff, 0, Kind::Indexed4, 0, "TIFF"},
    {"TiffAuto1", kTypeTiff, 0, Kind::Indexed1, 0, "TIFF"},
    {"TiffAlpha", kTypeTiff, 5, Kind::Alpha, 0, "TIFF"},
    {"GifLzw", kTypeGif, 0, Kind::Indexed8, 0, "GIF"},
    {"GifNone", kTypeGif, 1, Kind::Indexed8, 0, "GIF"},
    {"GifRle", kTypeGif, 2, Kind::Indexed8, 0, "GIF"},
    {"Gif1", kTypeGif, 0, Kind::Indexed1, 0, "GIF"},
    {"Gif4None", kTypeGif, 1, Kind::Indexed4, 0, "GIF"},
    {"GifQuantisedLzw", kTypeGif, 0, Kind::Gradient, 24, "GIF"},
    {"GifQuantisedNone", kTypeGif, 1, Kind::Gradient, 24, "GIF"},
    {"GifQuantisedRle", kTypeGif, 2, Kind::Gradient, 24, "GIF"},
    {"TgaRgb", kTypeTga, 0, Kind::Gradient, 0, "TGA"},
    {"Tga8", kTypeTga, 0, Kind::Indexed8, 0, "TGA"},
    {"TgaAlpha", kTypeTga, 0, Kind::Alpha, 0, "TGA"},
    {"PcxRgb", kTypePcx, 0, Kind::Gradient, 0, "PCX"},
    {"Pcx8", kTypePcx, 0, Kind::Indexed8, 0, "PCX"},
    {"Pcx1", kTypePcx, 0, Kind::Indexed1, 0, "PCX"},
    {"JpegQ95", kTypeJpeg, 0, Kind::Gradient, 16, "JPEG"},
    {"JpegBaseline", kTypeJpeg, kJpegBaseline, Kind::Gradient, 16, "JPEG"},
    {"JpegProgressive", kTypeJpeg, kJpegProgressive, Kind::Gradient, 16, "JPEG"},
    {"JpegOptimised", kTypeJpeg, kJpegOptimize, Kind::Gradient, 16, "JPEG"},
    {"JpegProgressiveOptimised", kTypeJpeg, kJpegProgressive | kJpegOptimize, Kind::Gradient, 16, "JPEG"},
    {"JpegPalette", kTypeJpeg, 0, Kind::Indexed8, 255, "JPEG"},  // a noise picture: only its depth is checked
};

// gtest finds this by argument-dependent lookup and prints the case name; without it a failure
// would show the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CodecRoundTrip : public ::testing::TestWithParam<Case> {};

TEST_P(CodecRoundTrip, KitAndIdentifyReadItBack) {
    const Case& c = GetParam();
    CxImage img = Make(c.kind);
    // Options, quality and resolution are stored in the picture and read by Encode, so they have
    // to be set before it.
    img.SetCodecOption(c.option, c.type);
    img.SetJpegQuality(95);
    // The two resolutions differ so that swapped axes would be noticed.
    img.SetXDPI(300);
    img.SetYDPI(150);
    std::string bytes;
    ASSERT_TRUE(img.Encode(bytes, c.type)) << img.GetLastError();

    CxImage back;
    ASSERT_TRUE(back.Decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), c.type))
        << back.GetLastError();
    EXPECT_EQ(back.GetType(), c.type);
    const int diff = MaxDifference(img, back);
    // MaxDifference can return a negative number, which would pass the tolerance check below, so
    // it is ruled out first.
    EXPECT_GE(diff, 0);
    EXPECT_LE(diff, c.tolerance);
    if (c.kind == Kind::Alpha && c.type != kTypeGif) {
        ASSERT_TRUE(back.HasAlpha());
        EXPECT_EQ(back.AlphaGet(3, 3), 0);
        EXPECT_EQ(back.AlphaGet(30, 3), 255);
    }
    // BMP and PNG store whole pixels per metre, so a resolution may not come back exactly: 150 dpi
    // is 5905.5 per metre. That is why one dpi of difference is allowed. TGA, PCX and GIF are left
    // out of this check.
    if (c.type == kTypeJpeg || c.type == kTypePng || c.type == kTypeTiff || c.type == kTypeBmp) {
        EXPECT_NEAR(back.GetXDPI(), 300, 1);
        EXPECT_NEAR(back.GetYDPI(), 150, 1);
    }
    if (c.type == kTypeJpeg) { EXPECT_EQ(back.GetBpp(), 24u); }
    if (c.type == kTypeTiff && c.option == 0) {
        EXPECT_EQ(back.GetBpp(), img.GetBpp());  // auto keeps the depth
    }

    // All checks of the kit against itself have run by now. Without identify the test is reported
    // as skipped, yet a failure above still counts.
    if (!testing::HaveIdentify()) GTEST_SKIP() << "identify not installed";
    platform::TempFolder dir("kitcodec");
    const std::string path =
        dir.path() + "/picture." + c.format;  // TGA has no signature: identify needs the name
    ASSERT_EQ(platform::WriteFileAtomic(path, bytes), platform::WriteResult::Ok);
    const std::string seen = testing::Identify(path);
    // rfind with position 0 can only match at the start, so this asks whether the text begins with
    // the size. The trailing space keeps 23 from matching 230.
    EXPECT_EQ(seen.rfind("37 23 ", 0), 0u) << seen;
    EXPECT_NE(seen.find(c.format), std::string::npos) << seen;
}

INSTANTIATE_TEST_SUITE_P(Types, CodecRoundTrip, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// TIFF "auto": black-and-white G4, palette and colour LZW; JPEG of a palette
// picture is written as RGB.
TEST(CodecTiff, AutoAndJpegChooseByDepth) {
    if (!testing::HaveIdentify()) GTEST_SKIP() << "identify not installed";
    CxImage bilevel;
    bilevel.Create(37, 23, 1);  // black and white
    // One pixel per column, in row x % 23, so the line starts again at row 0 when x reaches 23.
    // Both palette entries are in use.
    for (std::uint32_t x = 0; x < 37; ++x) bilevel.SetPixelIndex(x, x % 23, 1);
    // code is the option passed to the encoder; the two strings are what identify prints for the
    // compression and the photometric tag.
    struct Row {
        CxImage img;
        std::uint32_t code;
        const char* compression;
        const char* photometric;
    };
    // The first two rows are both 1 bit deep and differ only in their palette: automatic mode may
    // use G4 for black and white but has to keep other colours in an LZW palette file.
    const Row rows[] = {{bilevel, 0, "Group4", "min-is-white"},
                        {Make(Kind::Indexed1), 0, "LZW", "palette"},  // colours G4 cannot keep
                        {Make(Kind::Indexed4), 0, "LZW", "palette"},
                        {Make(Kind::Indexed8), 0, "LZW", "palette"},
                        {Make(Kind::Gradient), 0, "LZW", "RGB"},
                        {Make(Kind::Indexed8), 7, "JPEG", "RGB"},
                        {Make(Kind::Gradient), 32773, "RLE", "RGB"}};
    platform::TempFolder dir("kittiff");
    for (const Row& r : rows) {
        // The option is set on a copy, because the rows are const and r.img remains the reference
        // for the comparison below.
        CxImage img = r.img;
        img.SetCodecOption(r.code, kTypeTiff);
        const std::string native = dir.path() + "/a.tif";
        ASSERT_TRUE(img.Save(platform::FromNativePath(native), kTypeTiff));
        EXPECT_EQ(testing::IdentifyFormat(native, "%C"), r.compression);
        EXPECT_EQ(testing::IdentifyFormat(native, "%[tiff:photometric]"), r.photometric);
        CxImage back;
        ASSERT_TRUE(back.Load(platform::FromNativePath(native), kTypeTiff));
        // 255 is the largest difference an 8-bit channel can have, so for JPEG the colours are not
        // judged. The other compressions must return every pixel exactly.
        EXPECT_LE(testing::MaxDifference(back, r.img), r.code == 7 ? 255 : 0);
    }
}

TEST(CodecQuality, LowerJpegQualityGivesSmallerFile) {
    CxImage img = Gradient(120, 80);
    std::string q20, q95;
    img.SetJpegQuality(20);
    ASSERT_TRUE(img.Encode(q20, kTypeJpeg));
    img.SetJpegQuality(95);
    ASSERT_TRUE(img.Encode(q95, kTypeJpeg));
    // Same picture, same size, only the quality differs, so this fails if the encoder ignores
    // SetJpegQuality.
    EXPECT_LT(q20.size(), q95.size());
}

TEST(CodecFrames, GifAndTiffHoldEveryFrame) {
    // Three depths in one file, so each frame needs its own format. The middle one is a gradient,
    // which GIF has to reduce to a palette.
    const CxImage a = Indexed(20, 10, 8), b = Gradient(20, 10), c = Indexed(20, 10, 4);
    for (ImageType type : {kTypeGif, kTypeTiff}) {
        std::string bytes;
        ASSERT_TRUE(CxImage::EncodeFrames({&a, &b, &c}, type, bytes));
        CxImage back;
        // The frame is chosen before Decode and counts from 0, so 1 means b. Frame 3 is one past
        // the end and must fail rather than fall back to another frame.
        back.SetFrame(1);
        ASSERT_TRUE(back.Decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), type));
        EXPECT_EQ(back.GetNumFrames(), 3);
        // The allowance covers the GIF, where b goes through colour reduction.
        EXPECT_LE(MaxDifference(back, b), 24);
        back.SetFrame(3);
        EXPECT_FALSE(back.Decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), type));
        // continue instead of GTEST_SKIP, which would leave the test after the GIF round and never
        // try TIFF.
        if (!testing::HaveIdentify()) continue;
        platform::TempFolder dir("kitframes");
        const std::string path = dir.path() + (type == kTypeGif ? "/a.gif" : "/a.tif");
        ASSERT_EQ(platform::WriteFileAtomic(path, bytes), platform::WriteResult::Ok);
        EXPECT_EQ(testing::IdentifyFrames(path), 3);
    }
}

// Large enough for the LZW table to fill and restart, and for the
// uncoded form to clear many times: every coding decodes to the quantised picture.
TEST(CodecGif, EveryCodingDecodesToTheQuantisedPicture) {
    CxImage img = Gradient(300, 200);
    CxImage expected;
    // The reference is made by quantising directly with 256 colours. The encoder has to arrive at
    // the same palette and pixels, so any difference comes from the coding or from different
    // quantising.
    ASSERT_TRUE(QuantizePicture(img, 256, expected));
    // Indexed by the coding itself, so the three constants must stay within 0 to 2.
    std::size_t sizes[3] = {};
    for (std::uint32_t coding : {kGifLzw, kGifNone, kGifRle}) {
        img.SetCodecOption(coding, kTypeGif);
        std::string bytes;
        ASSERT_TRUE(img.Encode(bytes, kTypeGif));
        sizes[coding] = bytes.size();
        CxImage back;
        ASSERT_TRUE(back.Decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), kTypeGif));
        EXPECT_EQ(MaxDifference(back, expected), 0) << "coding " << coding;
    }
    EXPECT_LT(sizes[kGifLzw], sizes[kGifNone]);
}

// Every prefix of a valid file must decode or fail cleanly (ASan watches).
TEST(CodecDamage, EveryTruncationFailsCleanly) {
    const CxImage img = Gradient(9, 7);
    const CxImage pal = Indexed(9, 7, 8);
    for (ImageType type : {kTypeBmp, kTypePng, kTypeTiff, kTypeGif, kTypeTga, kTypePcx, kTypeJpeg}) {
        std::string bytes;
        // GIF gets the picture that already has a palette; the other six types get the gradient.
        ASSERT_TRUE((type == kTypeGif ? pal : img).Encode(bytes, type));
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            CxImage back;
            // A cut may still decode, for example when only trailing bytes are lost. The rule is
            // that the return value and IsValid agree: a failed Decode must not leave a half-built
            // picture behind.
            if (back.Decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), n, type)) {
                EXPECT_TRUE(back.IsValid());
            } else {
                EXPECT_FALSE(back.IsValid());
            }
        }
    }
}

// Writes a 14-byte file header and a 40-byte info header, both little-endian, which makes the
// pixel offset 54. Any size can be declared, since only 64 zero bytes follow.
std::string BmpHeader(std::int32_t w, std::int32_t h, std::uint16_t bpp) {
    std::string s = "BM";
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto put16 = [&](std::uint16_t v) {
        s.push_back(static_cast<char>(v & 0xFF));
        s.push_back(static_cast<char>(v >> 8));
    };
    put32(0);
    put32(0);
    put32(54);
    put32(40);
    put32(static_cast<std::uint32_t>(w));
    // The cast keeps the two's complement bits, so a negative height, which in BMP means rows
    // stored from the top down, reaches the decoder as such.
    put32(static_cast<std::uint32_t>(h));
    put16(1);
    put16(bpp);
    // Compression, image size, both resolutions and the two colour counts; zero compression means
    // plain pixels.
    for (int i = 0; i < 6; ++i) put32(0);
    s.append(64, '\0');
    return s;
}

TEST(CodecHostile, DeclaredSizesBeyondTheDataOrCapsAreRefused) {
    struct Row {
        std::string bytes;
        ImageType type;
        const char* error;
    };
    std::string tga(18, '\0');
    tga[2] = 2;
    // An 18-byte header with no pixels declares about 1065 million of them. Type 2 at index 2 is
    // uncompressed true colour.
    tga[12] = tga[13] = tga[14] = tga[15] = '\x7F';  // 32639 x 32639
    tga[16] = 24;
    std::string pcx(200, '\0');
    pcx[0] = 0x0A;
    pcx[1] = 5;
    pcx[2] = 1;
    pcx[3] = 8;
    // PCX stores the last column and row, not the size. With both minimums 0, a maximum of 0x7F7F
    // = 32639 declares 32640 pixels each way.
    pcx[8] = pcx[9] = pcx[10] = pcx[11] = '\x7F';
    pcx[65] = 3;
    pcx[66] = pcx[67] = '\x7F';
    // Small valid files whose declared size is then raised to 16000 x 16000.
    std::string jpeg, gif;
    ASSERT_TRUE(Gradient(8, 8).Encode(jpeg, kTypeJpeg));
    ASSERT_TRUE(Indexed(8, 8, 8).Encode(gif, kTypeGif));
    // FF C0 starts the baseline frame header. Two bytes of length and one of precision follow the
    // marker, so the height is at +5 and the width at +7.
    const std::size_t sof = jpeg.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    // JPEG is big-endian, so 16000 (0x3E80) is written as 3E 80.
    for (std::size_t at : {sof + 5, sof + 7}) jpeg[at] = '\x3E', jpeg[at + 1] = '\x80';
    // GIF is little-endian, hence 80 3E. 6 and 8 are the screen size; 18 and 20 are the image's
    // own size as long as its descriptor starts at 13, right after the header. If the encoder puts
    // a colour table or an extension before it, these offsets have to move.
    for (std::size_t at : {6u, 8u, 18u, 20u}) gif[at] = '\x80', gif[at + 1] = '\x3E';
    std::string png;
    ASSERT_TRUE(Gradient(8, 8).Encode(png, kTypePng));
    // The signature takes 8 bytes and IHDR 25, so 33 is the first chunk boundary after them. The
    // chunk claims 0x7FFFFFF0 bytes but brings two.
    png.insert(33, std::string("\x7F\xFF\xFF\xF0tEXtab", 10));  // after IHDR: a 2 GB text chunk
    // The error text tells which check refused the file. 16000 x 16000 is within the caps, so
    // there the missing data must be noticed; 40000 x 2 has few pixels and fails by its width;
    // 30000 x 30000 fails by its area.
    const Row rows[] = {
        {png, kTypePng, "too short"},
        {jpeg, kTypeJpeg, "too short"},
        {gif, kTypeGif, "too short"},
        {BmpHeader(16000, 16000, 24), kTypeBmp, "too short"},
        {BmpHeader(40000, 2, 24), kTypeBmp, "out of range"},
        {BmpHeader(30000, -30000, 24), kTypeBmp, "out of range"},  // 900 MP
        {tga, kTypeTga, "out of range"},
        {pcx, kTypePcx, "out of range"},
    };
    for (const Row& r : rows) {
        CxImage img;
        EXPECT_FALSE(
            img.Decode(reinterpret_cast<const std::uint8_t*>(r.bytes.data()), r.bytes.size(), r.type));
        EXPECT_NE(img.GetLastError().find(r.error), std::string::npos)
            << img.GetLastError() << " / " << r.error;
    }
}

TEST(CodecSave, FailedSaveLeavesNoFile) {
    platform::TempFolder dir("kitsave");
    CxImage img = Gradient(8, 8);
    const std::wstring missing = platform::FromNativePath(dir.path() + "/no/such/folder/a.png");
    EXPECT_FALSE(img.Save(missing, kTypePng));
    const std::wstring webp = platform::FromNativePath(dir.path() + "/a.webp");
    // The folder exists this time, so the refusal comes from the type. Neither the target nor a
    // temporary file may be left.
    EXPECT_FALSE(img.Save(webp, kTypeWebp));
    EXPECT_FALSE(platform::Exists(dir.path() + "/a.webp"));
    EXPECT_FALSE(platform::Exists(dir.path() + "/a.webp.tmp"));
    const std::wstring good = platform::FromNativePath(dir.path() + "/a.png");
    ASSERT_TRUE(img.Save(good, kTypePng));
    CxImage back;
    ASSERT_TRUE(back.Load(good, kTypePng));
    EXPECT_EQ(back.GetLoadedPath(), good);
    EXPECT_EQ(MaxDifference(img, back), 0);
    // A decoder that refuses the file hands it to the fixed order of every decoder.
    EXPECT_TRUE(back.Load(good, kTypeJpeg));
    // The PNG loads although JPEG was asked for, but by this route the type is reported as unknown
    // rather than kTypePng. A caller cannot learn the real format from GetType here.
    EXPECT_EQ(back.GetType(), kTypeUnknown);
}

}  // namespace
}  // namespace picture

namespace picture {
namespace {

// The fuzz seeds were made by another program (ImageMagick): every one of
// them must decode, at the size identify reports.
TEST(CodecPeerFiles, EveryFuzzSeedDecodes) {
    // Each folder is paired with the type passed to Load, so a new corpus folder must be added
    // here to be covered.
    const std::pair<const char*, ImageType> folders[] = {
        {"kit_bmp_fuzzer", kTypeBmp},   {"kit_tga_fuzzer", kTypeTga},   {"kit_pcx_fuzzer", kTypePcx},
        {"kit_gif_fuzzer", kTypeGif},   {"kit_jpeg_fuzzer", kTypeJpeg}, {"kit_png_fuzzer", kTypePng},
        {"kit_tiff_fuzzer", kTypeTiff},
    };
    int seen = 0;
    for (const auto& [folder, type] : folders) {
        const std::string dir = std::string(OSTRILLA_TEST_DATA) + "/../../fuzz/corpus/" + folder;
        DIR* d = opendir(dir.c_str());
        ASSERT_NE(d, nullptr) << dir;
        while (dirent* e = readdir(d)) {
            // Skips "." and ".." as well as hidden files.
            if (e->d_name[0] == '.') continue;
            const std::string path = dir + "/" + e->d_name;
            CxImage img;
            EXPECT_TRUE(img.Load(platform::FromNativePath(path), type)) << path << ": " << img.GetLastError();
            ++seen;
            if (!img.IsValid() || !testing::HaveIdentify()) continue;
            // The space after the height closes the number, so a height of 8 does not match a
            // reported 80.
            const std::string expected =
                std::to_string(img.GetWidth()) + " " + std::to_string(img.GetHeight()) + " ";
            EXPECT_EQ(testing::Identify(path).rfind(expected, 0), 0u) << path;
        }
        closedir(d);
    }
    // Guards against a corpus that is present but nearly empty, where the loops would pass without
    // testing much.
    EXPECT_GT(seen, 30);
}

}  // namespace
}  // namespace picture
