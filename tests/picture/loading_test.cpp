// Loading every listed picture type from fixtures made here (by the kit,
// ImageMagick, cwebp, heif-enc, avifenc and opj_compress, or by hand), the
// converter roads' failures (missing program, a program that hangs), the
// raw log, and the kit's fixed decoding order.
#include "picture/loading.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "picture/image_types.h"
#include "picture/kit/converter.h"
#include "picture/kit/raw_log.h"
#include "picture/kit/read_codecs.h"
#include "pictures_support.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/process.h"

namespace picture {
namespace {

using testing::Gradient;
using testing::MaxDifference;

std::string Le16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string Le32(std::uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

bool RunTool(const std::string& tool, const std::vector<std::string>& args, const std::string& dir) {
    platform::ProcessCommand command;
    command.program = platform::FindOnPath(tool);
    if (command.program.empty()) return false;
    command.args = args;
    command.workingDir = dir;
    const platform::ProcessResult r = platform::RunProcess(command, std::chrono::seconds(60));
    return r.exited && r.exitCode == 0;
}

// Keeps an environment variable changed for one test.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
            had_ = true;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

class Loading : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        source_ = Gradient(37, 23);
        ASSERT_TRUE(source_.Save(Wide("src.png"), kTypePng));
    }
    std::string Native(const std::string& name) const { return dir_.path() + "/" + name; }
    std::wstring Wide(const std::string& name) const { return platform::FromNativePath(Native(name)); }
    void Write(const std::string& name, const std::string& bytes) const {
        ASSERT_EQ(platform::WriteFileAtomic(Native(name), bytes), platform::WriteResult::Ok);
    }

    platform::TempFolder dir_{"loadtest"};
    ScopedEnv state_{"XDG_STATE_HOME", dir_.path() + "/state"};
    CxImage source_;
};

struct ToolCase {
    const char* name;
    const char* file;  // made from src.png
    const char* tool;
    std::vector<std::string> args;
    int tolerance;  // -1: only the size is compared (two-colour or grey forms)
};

TEST_F(Loading, EveryTypeFromAToolLoads) {
    const ToolCase cases[] = {
        {"Bmp", "a.bmp", "", {}, 0},
        {"Gif", "a.gif", "", {}, 80},
        {"Jpeg", "a.jpeg", "", {}, 40},
        {"Png", "a.png", "", {}, 0},
        {"Tiff", "a.tiff", "", {}, 0},
        {"Tga", "a.tga", "", {}, 0},
        {"Pcx", "a.pcx", "", {}, 0},
        {"Ico", "a.ico", "convert", {"src.png", "a.ico"}, 0},
        {"Wbmp", "a.wbmp", "convert", {"src.png", "a.wbmp"}, -1},
        {"Pgx", "a.pgx", "convert", {"src.png", "-colorspace", "gray", "a.pgx"}, -1},
        {"Pnm", "a.pnm", "convert", {"src.png", "a.pnm"}, 0},
        {"PgmBinary", "a.pgm", "convert", {"src.png", "a.pgm"}, -1},
        {"PpmText", "a.ppm", "convert", {"src.png", "-compress", "none", "a.ppm"}, 0},
        {"Ppm16", "b.ppm", "convert", {"src.png", "-depth", "16", "b.ppm"}, 1},
        {"PbmText", "c.pnm", "convert", {"src.png", "-compress", "none", "pbm:c.pnm"}, -1},
        {"SunRaster", "a.ras", "convert", {"src.png", "sun:a.ras"}, 0},
        {"SunRasterRle", "b.ras", "convert", {"src.png", "-compress", "rle", "sun:b.ras"}, 0},
        {"Mng", "a.mng", "convert", {"src.png", "a.mng"}, 0},
        {"Jng", "a.jng", "convert", {"src.png", "-quality", "95", "a.jng"}, 40},
        {"Jp2", "a.jp2", "opj_compress", {"-n", "3", "-i", "src.png", "-o", "a.jp2"}, 0},
        {"J2k", "a.j2k", "opj_compress", {"-n", "3", "-i", "src.png", "-o", "a.j2k"}, 0},
        // A code stream named .jp2 and a JP2 file named .jpc: the contents choose.
        {"CodestreamNamedJp2", "c.jp2", "opj_compress", {"-n", "3", "-i", "src.png", "-o", "c.j2c"}, 0},
        {"Jp2NamedJpc", "c.jpc", "opj_compress", {"-n", "3", "-i", "src.png", "-o", "d.jp2"}, 0},
        {"WebP", "a.webp", "cwebp", {"-lossless", "src.png", "-o", "a.webp"}, 0},
        {"Heif", "a.heic", "heif-enc", {"-q", "95", "src.png", "-o", "a.heic"}, -1},
        {"Avif", "a.avif", "avifenc", {"-l", "src.png", "a.avif"}, 2},
    };
    for (const ToolCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string tool = c.tool;
        if (tool.empty()) {
            ASSERT_TRUE(source_.Save(Wide(c.file), GetImageTypeFromName(Wide(c.file))));
        } else {  // the tool's output, renamed to the case's name
            ASSERT_TRUE(RunTool(tool, c.args, dir_.path()));
            const std::string made = c.args.back().substr(c.args.back().find(':') + 1);
            if (made != c.file) { ASSERT_EQ(rename(Native(made).c_str(), Native(c.file).c_str()), 0); }
        }
        CxImage img;
        ASSERT_TRUE(LoadPictureByType(Wide(c.file), img));
        if (std::string(c.name) == "Heif") {
            // heif-thumbnailer gives a picture within its thumbnail size.
            EXPECT_GT(img.GetWidth(), 0u);
            continue;
        }
        if (std::string(c.name) == "WebP") {
            // Thumbnail mode: dwebp scales to 200 pixels wide.
            EXPECT_EQ(img.GetWidth(), 200u);
            EXPECT_EQ(img.GetHeight(), 125u);
            continue;
        }
        ASSERT_EQ(img.GetWidth(), 37u);
        ASSERT_EQ(img.GetHeight(), 23u);
        EXPECT_EQ(img.GetLoadedPath(), Wide(c.file));
        if (c.tolerance >= 0) {
            CxImage rgb = img;
            rgb.IncreaseBpp(24);
            EXPECT_LE(MaxDifference(rgb, source_), c.tolerance);
        }
    }
}

TEST_F(Loading, HeifFullDecodingKeepsItsSizeAndExif) {
    ASSERT_TRUE(RunTool("heif-enc", {"-q", "95", "src.png", "-o", "a.heic"}, dir_.path()));
    CxImage img;
    ExifBlock exif;
    ASSERT_TRUE(heif2image(Wide("a.heic"), &img, false, &exif));
    EXPECT_EQ(img.GetWidth(), 37u);
    EXPECT_EQ(img.GetHeight(), 23u);
    EXPECT_EQ(img.GetType(), kTypeJpeg);  // the JPEG try succeeded
}

TEST_F(Loading, ExifBlockByType) {
    ASSERT_TRUE(source_.Save(Wide("a.jpg"), kTypeJpeg));
    ASSERT_TRUE(RunTool("exiv2", {"-M", "set Exif.Image.Orientation 6", "a.jpg"}, dir_.path()));
    ASSERT_TRUE(RunTool("heif-enc", {"-q", "90", "a.jpg", "-o", "a.heic"}, dir_.path()));
    for (const char* name : {"a.jpg", "a.heic"}) {
        SCOPED_TRACE(name);
        ExifBlock block;
        ASSERT_TRUE(ReadExifBlock(Wide(name), block));
        EXPECT_EQ(ReadExifOrientation(block.data(), block.size()), 6);
    }
    std::string log;
    ASSERT_EQ(platform::ReadFile(RawLogPath(), log, 1 << 20), platform::ReadResult::Ok);
    EXPECT_NE(log.find("heic exif '"), std::string::npos);
    // A RAW file without an embedded JPEG thumbnail has no block.
    Write("a.dng", std::string(64, '\0'));
    ExifBlock block{1, 2, 3};
    EXPECT_FALSE(ReadExifBlock(Wide("a.dng"), block));
    EXPECT_TRUE(block.empty());
}

TEST_F(Loading, WebpEncodingReplacesTheTarget) {
    Write("out.webp", "old");
    ASSERT_TRUE(EncodeWebpWithHelper(Wide("src.png"), Wide("out.webp")));
    ConverterOutput out;
    ASSERT_TRUE(DecodeWebpWithHelper(Wide("out.webp"), out, false));
    CxImage img;
    ASSERT_TRUE(img.Load(platform::FromNativePath(out.path), kTypePng));
    EXPECT_EQ(img.GetWidth(), 37u);
    const std::string folder = out.folder->path();
    out = ConverterOutput{};
    EXPECT_FALSE(platform::Exists(folder));
}

// SKA has no extension of its own; the kit reads it by type and in its
// fixed order. Exact length is part of its signature.
TEST_F(Loading, SkaByHand) {
    std::string ska = Le16(3) + Le16(2) + std::string(1, 3) + std::string(4, '\0');
    for (int i = 0; i < 256; ++i) ska += std::string{char(i), char(255 - i), char(7), 0};
    ska += std::string{0, 1, 2, 3, 4, 5};
    CxImage img;
    ASSERT_TRUE(img.Decode(reinterpret_cast<const std::uint8_t*>(ska.data()), ska.size(), kTypeSka));
    EXPECT_EQ(img.GetWidth(), 3u);
    EXPECT_EQ(img.GetPixelColor(1, 1, false), (RgbQuad{1, 254, 7, 0}));  // top row, second pixel
    ska.push_back(0);
    EXPECT_FALSE(img.Decode(reinterpret_cast<const std::uint8_t*>(ska.data()), ska.size(), kTypeSka));
}

// A placeable WMF with one filled rectangle, and an EMF with the same.
std::string MakeWmf() {
    std::string records;
    auto record = [&](std::uint16_t fn, std::vector<std::uint16_t> params) {
        records += Le32(3 + static_cast<std::uint32_t>(params.size())) + Le16(fn);
        for (std::uint16_t p : params) records += Le16(p);
    };
    record(0x020B, {0, 0});                  // SetWindowOrg
    record(0x020C, {40, 40});                // SetWindowExt
    record(0x02FC, {0, 0x00FF, 0x0000, 0});  // CreateBrushIndirect: solid red
    record(0x012D, {0});                     // SelectObject
    record(0x041B, {30, 30, 10, 10});        // Rectangle bottom, right, top, left
    record(0x0000, {});                      // end
    const std::uint32_t words = 9 + static_cast<std::uint32_t>(records.size() / 2);
    std::string placeable =
        Le32(0x9AC6CDD7u) + Le16(0) + Le16(0) + Le16(0) + Le16(40) + Le16(40) + Le16(96) + Le32(0);
    std::uint16_t sum = 0;
    for (std::size_t i = 0; i < placeable.size(); i += 2)
        sum ^= static_cast<std::uint16_t>(static_cast<unsigned char>(placeable[i]) |
                                          (static_cast<unsigned char>(placeable[i + 1]) << 8));
    placeable += Le16(sum);
    const std::string header = Le16(1) + Le16(9) + Le16(0x0300) + Le32(words) + Le16(1) + Le32(7) + Le16(0);
    return placeable + header + records;
}

std::string MakeEmf() {
    std::string body;
    auto rec = [&](std::uint32_t type, const std::string& payload) {
        body += Le32(type) + Le32(8 + static_cast<std::uint32_t>(payload.size())) + payload;
    };
    rec(39, Le32(0) + Le32(0x000000FF) + Le32(0));       // CreateBrushIndirect #1: solid red
    rec(37, Le32(1));                                    // SelectObject
    rec(43, Le32(10) + Le32(10) + Le32(30) + Le32(30));  // Rectangle
    rec(14, Le32(0) + Le32(16) + Le32(20));              // EOF
    std::string header = Le32(1) + Le32(88) + Le32(0) + Le32(0) + Le32(40) + Le32(40) +  // bounds
                         Le32(0) + Le32(0) + Le32(1058) + Le32(1058) +                   // frame, 0.01 mm
                         " EMF" + Le32(0x10000) + Le32(88 + static_cast<std::uint32_t>(body.size())) +
                         Le32(5) + Le16(2) + Le16(0) + Le32(0) + Le32(0) + Le32(0) + Le32(1024) + Le32(768) +
                         Le32(320) + Le32(240);
    return header + body;
}

TEST_F(Loading, MetafilesThroughTheirConverters) {
    Write("a.wmf", MakeWmf());
    Write("a.emf", MakeEmf());
    for (const char* name : {"a.wmf", "a.emf"}) {
        SCOPED_TRACE(name);
        CxImage img;
        ASSERT_TRUE(LoadPictureByType(Wide(name), img));
        EXPECT_GT(img.GetWidth(), 0u);
    }
    // A random file named .wmf is not handed to a converter at all.
    Write("b.wmf", std::string(100, 'x'));
    CxImage img;
    EXPECT_FALSE(LoadPictureByType(Wide("b.wmf"), img));
}

// One TIFF IFD: entries sorted by tag; values over 4 bytes go to the data
// area that follows the IFD. `at` is the IFD's file offset.
struct TiffEntry {
    std::uint16_t tag, type;
    std::uint32_t count;
    std::string value;
};

std::string IfdBytes(std::vector<TiffEntry> e, std::uint32_t at, std::uint32_t next) {
    std::uint32_t data = at + 2 + 12 * static_cast<std::uint32_t>(e.size()) + 4;
    std::string ifd = Le16(static_cast<unsigned>(e.size())), extra;
    for (const TiffEntry& x : e) {
        ifd += Le16(x.tag) + Le16(x.type) + Le32(x.count);
        if (x.value.size() > 4) {
            ifd += Le32(data + static_cast<std::uint32_t>(extra.size()));
            extra += x.value + (x.value.size() % 2 ? std::string(1, '\0') : "");
        } else {
            ifd += x.value + std::string(4 - x.value.size(), '\0');
        }
    }
    return ifd + Le32(next) + extra;
}

std::uint32_t IfdSize(const std::vector<TiffEntry>& e) {
    return static_cast<std::uint32_t>(IfdBytes(e, 0, 0).size());
}

// A small DNG: a TIFF with the DNG tags and an RGGB colour-filter pattern,
// 16-bit samples, one strip. With a JPEG `thumbnail`, IFD0 is that preview
// and the raw picture sits in its sub-IFD, as cameras write them.
std::string MakeDng(std::uint32_t w, std::uint32_t h, const std::string& thumbnail = {}) {
    std::string pixels;
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const bool red = (y % 2 == 0) && (x % 2 == 0), blue = (y % 2 == 1) && (x % 2 == 1);
            pixels += Le16(red ? 40000 : (blue ? 10000 : 20000 + 200 * x));
        }
    std::string matrix;
    for (int i = 0; i < 9; ++i) matrix += Le32(i % 4 == 0 ? 1 : 0) + Le32(1);
    const std::vector<TiffEntry> dngTags = {
        {50706, 1, 4, std::string{1, 4, 0, 0}},
        {50708, 2, 9, std::string("Test Cam") + '\0'},
    };
    auto rawIfd = [&](std::uint32_t stripAt) {
        std::vector<TiffEntry> e = {
            {254, 4, 1, Le32(0)},
            {256, 4, 1, Le32(w)},
            {257, 4, 1, Le32(h)},
            {258, 3, 1, Le16(16)},
            {259, 3, 1, Le16(1)},
            {262, 3, 1, Le16(32803)},
            {271, 2, 5, std::string("Test") + '\0'},
            {272, 2, 5, std::string("Cam1") + '\0'},
            {273, 4, 1, Le32(stripAt)},
            {277, 3, 1, Le16(1)},
            {278, 4, 1, Le32(h)},
            {279, 4, 1, Le32(static_cast<std::uint32_t>(pixels.size()))},
            {284, 3, 1, Le16(1)},
            {33421, 3, 2, Le16(2) + Le16(2)},
            {33422, 1, 4, std::string{0, 1, 1, 2}},
        };
        if (thumbnail.empty()) e.insert(e.end(), dngTags.begin(), dngTags.end());
        e.push_back({50717, 4, 1, Le32(65535)});
        e.push_back({50721, 10, 9, matrix});
        e.push_back({50778, 3, 1, Le16(21)});
        return e;
    };
    const std::string head = std::string("II*\0", 4) + Le32(8);
    if (thumbnail.empty()) {
        const std::uint32_t stripAt = 8 + IfdSize(rawIfd(0));
        return head + IfdBytes(rawIfd(stripAt), 8, 0) + pixels;
    }
    auto previewIfd = [&](std::uint32_t jpegAt, std::uint32_t subAt) {
        std::vector<TiffEntry> e = {
            {254, 4, 1, Le32(1)},
            {256, 4, 1, Le32(16)},
            {257, 4, 1, Le32(12)},
            {258, 3, 3, Le16(8) + Le16(8) + Le16(8)},
            {259, 3, 1, Le16(7)},
            {262, 3, 1, Le16(6)},
            {271, 2, 5, std::string("Test") + '\0'},
            {272, 2, 5, std::string("Cam1") + '\0'},
            {273, 4, 1, Le32(jpegAt)},
            {277, 3, 1, Le16(3)},
            {278, 4, 1, Le32(12)},
            {279, 4, 1, Le32(static_cast<std::uint32_t>(thumbnail.size()))},
            {330, 4, 1, Le32(subAt)},
        };
        e.insert(e.end(), dngTags.begin(), dngTags.end());
        return e;
    };
    const std::uint32_t subAt = 8 + IfdSize(previewIfd(0, 0));
    const std::uint32_t stripAt = subAt + IfdSize(rawIfd(0));
    const std::uint32_t jpegAt = stripAt + static_cast<std::uint32_t>(pixels.size());
    return head + IfdBytes(previewIfd(jpegAt, subAt), 8, 0) + IfdBytes(rawIfd(stripAt), subAt, 0) + pixels +
           thumbnail;
}

TEST_F(Loading, DngThroughLibRaw) {
    Write("a.dng", MakeDng(64, 48));
    CxImage img;
    ASSERT_TRUE(LoadPictureByType(Wide("a.dng"), img));  // no thumbnail: the full decoding
    EXPECT_EQ(img.GetType(), kTypeRaw);
    EXPECT_GT(img.GetWidth(), 32u);
    EXPECT_GT(img.GetHeight(), 24u);
    // The kit's own RAW road (type 19 and, for a name it cannot place, the fixed order).
    CxImage kit;
    EXPECT_TRUE(kit.Load(Wide("a.dng"), kTypeRaw));
    EXPECT_EQ(kit.GetWidth(), img.GetWidth());
    // The raw log names the steps.
    std::string log;
    ASSERT_EQ(platform::ReadFile(RawLogPath(), log, 1 << 20), platform::ReadResult::Ok);
    EXPECT_NE(log.find("raw full '"), std::string::npos);
    EXPECT_EQ(log[4], '-');
    EXPECT_EQ(log[19], ' ');
    struct stat st {};
    ASSERT_EQ(stat(RawLogPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A file that LibRaw cannot open fails both loading steps.
    Write("junk.nef", std::string(4096, '\x11'));
    EXPECT_FALSE(LoadPictureByType(Wide("junk.nef"), img));
    EXPECT_FALSE(img.IsValid());
}

TEST_F(Loading, DngThumbnailRoadAndItsExif) {
    CxImage small = Gradient(16, 12);
    ASSERT_TRUE(small.Save(Wide("thumb.jpg"), kTypeJpeg));
    ASSERT_TRUE(RunTool("exiv2", {"-M", "set Exif.Image.Orientation 8", "thumb.jpg"}, dir_.path()));
    std::string jpeg;
    ASSERT_EQ(platform::ReadFile(Native("thumb.jpg"), jpeg, 1 << 20), platform::ReadResult::Ok);
    // LibRaw hands over a thumbnail that begins with APP1 as it is (else it
    // puts its own EXIF block first), as camera thumbnails begin: drop APP0.
    if (jpeg.size() > 6 && static_cast<unsigned char>(jpeg[3]) == 0xE0)
        jpeg.erase(2, 2 + ((static_cast<unsigned char>(jpeg[4]) << 8) | static_cast<unsigned char>(jpeg[5])));
    Write("b.dng", MakeDng(64, 48, jpeg));
    CxImage thumb, full;
    ASSERT_TRUE(LoadPictureByType(Wide("b.dng"), thumb));
    EXPECT_EQ(thumb.GetWidth(), 16u);
    EXPECT_EQ(thumb.GetHeight(), 12u);
    ASSERT_TRUE(raw2image(Wide("b.dng"), &full, false));
    EXPECT_GT(full.GetWidth(), 32u);
    ExifBlock block;
    ASSERT_TRUE(ReadExifBlock(Wide("b.dng"), block));
    EXPECT_EQ(ReadExifOrientation(block.data(), block.size()), 8);
}

TEST_F(Loading, RawLogNeverFollowsALink) {
    const std::string path = RawLogPath();
    ASSERT_EQ(mkdir((dir_.path() + "/state").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((dir_.path() + "/state/kestovan").c_str(), 0700), 0);
    Write("victim", "keep");
    ASSERT_EQ(symlink(Native("victim").c_str(), path.c_str()), 0);
    WriteRawLog("hello");
    std::string victim;
    ASSERT_EQ(platform::ReadFile(Native("victim"), victim, 100), platform::ReadResult::Ok);
    EXPECT_EQ(victim, "keep");
}

TEST_F(Loading, JpegOrientationOnlyThroughTheJpegType) {
    ASSERT_TRUE(source_.Save(Wide("a.jpg"), kTypeJpeg));
    // A big-endian EXIF block with orientation 6.
    const std::string tiff = std::string("MM\0\x2A", 4) + std::string("\0\0\0\x08", 4) +
                             std::string("\0\x01", 2) +
                             std::string("\x01\x12\0\x03\0\0\0\x01\0\x06\0\0", 12) + std::string(4, '\0');
    const std::string payload = std::string("Exif\0\0", 6) + tiff;
    const ExifBlock block(payload.begin(), payload.end());
    ASSERT_TRUE(InsertExifSegment(Native("a.jpg"), block));
    CxImage asJpeg, asAny;
    ASSERT_TRUE(asJpeg.Load(Wide("a.jpg"), kTypeJpeg));
    EXPECT_EQ(asJpeg.GetExifOrientation(), 6);
    ASSERT_TRUE(asAny.Load(Wide("a.jpg"), kTypeUnknown));
    EXPECT_EQ(asAny.GetExifOrientation(), 1);
    // A PNG named .bmp still loads, through the fixed order.
    ASSERT_EQ(rename(Native("src.png").c_str(), Native("src.bmp").c_str()), 0);
    CxImage misnamed;
    EXPECT_TRUE(LoadPictureByType(Wide("src.bmp"), misnamed));
}

// Weak-magic readers must not take a random file.
TEST_F(Loading, RandomBytesAreRefusedByEveryReader) {
    std::string junk;
    std::uint32_t seed = 12345;
    for (int i = 0; i < 5000; ++i) {
        seed = seed * 1103515245u + 12345u;
        junk.push_back(static_cast<char>(seed >> 24));
    }
    const auto* d = reinterpret_cast<const std::uint8_t*>(junk.data());
    using Decoder = bool (*)(const std::uint8_t*, std::size_t, CxImage&, std::string&);
    for (Decoder decode : {codec::DecodeWbmp, codec::DecodePnm, codec::DecodeRas, codec::DecodePgx,
                           codec::DecodeSka, codec::DecodeIco, codec::DecodeJpeg2000, codec::DecodeMng}) {
        CxImage img;
        std::string error;
        EXPECT_FALSE(decode(d, junk.size(), img, error));
        EXPECT_FALSE(error.empty());
    }
    // Headers that claim more than the file holds.
    const std::string cut[] = {
        std::string("\0\0\x10\x10", 4) + std::string(31, '\0'),  // WBMP 16x16 one byte short
        "P6\n4 4\n255\n" + std::string(47, 'x'),                 // PNM one byte short
        "P5\n40000 1\n255\n" + std::string(10, 'x'),             // PNM wider than the cap
        "PG ML +8 4 4\n" + std::string(15, 'x'),                 // PGX one byte short
    };
    for (const std::string& c : cut) {
        CxImage img;
        EXPECT_FALSE(img.Decode(reinterpret_cast<const std::uint8_t*>(c.data()), c.size(), kTypeUnknown))
            << c;
    }
}

TEST_F(Loading, PsdLoadsTopRowOnTop) {
    // 2 x 2 RGB, raw: top row red, black; bottom row green, blue.
    auto be16 = [](unsigned v) { return std::string{static_cast<char>(v >> 8), static_cast<char>(v)}; };
    auto be32 = [&](std::uint32_t v) { return be16(v >> 16) + be16(v & 0xFFFF); };
    std::string psd = "8BPS" + be16(1) + std::string(6, '\0') + be16(3) + be32(2) + be32(2) + be16(8) +
                      be16(3) + be32(0) + be32(0) + be32(0) + be16(0);
    psd += std::string("\xFF\0\0\0", 4) + std::string("\0\0\xFF\0", 4) + std::string("\0\0\0\xFF", 4);
    Write("a.psd", psd);
    CxImage img;
    ASSERT_TRUE(LoadPictureByType(Wide("a.psd"), img));
    EXPECT_EQ(img.GetBpp(), 24u);
    EXPECT_EQ(img.GetPixelColor(0, 1, false), MakeRgbQuad(255, 0, 0));  // top left
    EXPECT_EQ(img.GetPixelColor(1, 0, false), MakeRgbQuad(0, 0, 255));  // bottom right
    Write("b.psd", psd.substr(0, psd.size() - 1));
    EXPECT_FALSE(LoadPictureByType(Wide("b.psd"), img));
}

// Converter failures: a missing program fails at once, a hanging one is
// killed at the time-out with its children, and no private folder stays.
class Converters : public Loading {
protected:
    void SetUp() override {
        Loading::SetUp();
        ASSERT_EQ(mkdir(Native("bin").c_str(), 0700), 0);
        ASSERT_EQ(mkdir(Native("tmp").c_str(), 0700), 0);
        ASSERT_TRUE(RunTool("cwebp", {"src.png", "-o", "a.webp"}, dir_.path()));
        ASSERT_TRUE(RunTool("avifenc", {"src.png", "a.avif"}, dir_.path()));
    }
    int FoldersLeft() const {
        int n = 0;
        DIR* d = opendir(Native("tmp").c_str());
        while (dirent* e = d ? readdir(d) : nullptr)
            if (e->d_name[0] != '.') ++n;
        if (d) closedir(d);
        return n;
    }
    ScopedEnv tmp_{"TMPDIR", dir_.path() + "/tmp"};
};

TEST_F(Converters, MissingProgramFailsClearly) {
    ScopedEnv path("PATH", Native("bin"));
    CxImage img;
    for (const char* name : {"a.webp", "a.avif", "a.heic"}) {
        EXPECT_FALSE(LoadPictureByType(Wide(name), img)) << name;
        EXPECT_FALSE(img.IsValid());
    }
    EXPECT_EQ(FoldersLeft(), 0);
    std::string log;
    ASSERT_EQ(platform::ReadFile(RawLogPath(), log, 1 << 20), platform::ReadResult::Ok);
    EXPECT_NE(log.find("RunCommand: CreateProcess failed"), std::string::npos);
}

bool Alive(pid_t pid) {
    std::string stat;
    if (platform::ReadFile("/proc/" + std::to_string(pid) + "/stat", stat, 4096) != platform::ReadResult::Ok)
        return false;
    const std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

TEST_F(Converters, HangingProgramIsKilledWithItsChildren) {
    // The fake dwebp starts a child, notes both ids and sleeps.
    const std::string pids = Native("pids");
    Write("bin/dwebp", "#!/bin/sh\n/bin/sleep 600 &\necho $$ $! > " + pids + "\nexec /bin/sleep 600\n");
    ASSERT_EQ(chmod(Native("bin/dwebp").c_str(), 0700), 0);
    ScopedEnv path("PATH", Native("bin"));
    SetConverterTimeout(std::chrono::milliseconds(1500));
    CxImage img;
    EXPECT_FALSE(LoadPictureByType(Wide("a.webp"), img));
    SetConverterTimeout(std::chrono::milliseconds(900'000));
    std::string ids;
    ASSERT_EQ(platform::ReadFile(pids, ids, 100), platform::ReadResult::Ok);
    const pid_t shell = std::atoi(ids.c_str()), child = std::atoi(ids.c_str() + ids.find(' '));
    ASSERT_GT(shell, 0);
    ASSERT_GT(child, 0);
    EXPECT_FALSE(Alive(shell));
    // The orphaned child is reaped by init; it must at least be dead.
    for (int i = 0; i < 100 && Alive(child); ++i) usleep(20'000);
    EXPECT_FALSE(Alive(child));
    EXPECT_EQ(FoldersLeft(), 0);
    std::string log;
    ASSERT_EQ(platform::ReadFile(RawLogPath(), log, 1 << 20), platform::ReadResult::Ok);
    EXPECT_NE(log.find("RunCommand: timed out"), std::string::npos);
}

TEST_F(Converters, HeifLoadsThroughThePngTryWhenNoJpegComes) {
    // A fake heif-convert that writes only PNG output (a copy of src.png).
    Write("bin/heif-convert", "#!/bin/sh\nfor last; do :; done\ncase \"$last\" in *.png) /bin/cp " +
                                  Native("src.png") + " \"$last\";; esac\n");
    ASSERT_EQ(chmod(Native("bin/heif-convert").c_str(), 0700), 0);
    Write("a.heic", "not really");
    ScopedEnv path("PATH", Native("bin"));
    CxImage img;
    ASSERT_TRUE(heif2image(Wide("a.heic"), &img, false, nullptr));
    EXPECT_EQ(img.GetType(), kTypePng);
    EXPECT_EQ(img.GetWidth(), 37u);
    EXPECT_EQ(img.GetLoadedPath(), Wide("a.heic"));
    EXPECT_EQ(FoldersLeft(), 0);
}

// An icon with two entries: the larger (4 x 4, 1 bit, with an AND mask)
// is read, and its mask gives the alpha plane.
TEST(IconFiles, LargestEntryAndItsMask) {
    auto dib = [](std::uint32_t w, std::uint32_t h, unsigned bpp, const std::string& palette,
                  const std::string& pixels, const std::string& mask) {
        return Le32(40) + Le32(w) + Le32(2 * h) + Le16(1) + Le16(bpp) + Le32(0) + Le32(0) + Le32(0) +
               Le32(0) + Le32(0) + Le32(0) + palette + pixels + mask;
    };
    // 2 x 2 at 32 bits (rows of 8 bytes), mask rows of 4 bytes.
    const std::string small = dib(2, 2, 32, "", std::string(16, '\x40'), std::string(8, '\0'));
    // 4 x 4 at 1 bit: palette black, white; every row 0b1010 (white, black, white, black);
    // the mask makes the bottom row's first pixel transparent.
    std::string rows, mask;
    for (int y = 0; y < 4; ++y) rows += std::string("\xA0\0\0\0", 4);
    mask = std::string("\x80\0\0\0", 4) + std::string(12, '\0');
    const std::string big = dib(4, 4, 1, std::string("\0\0\0\0\xFF\xFF\xFF\0", 8), rows, mask);
    const std::uint32_t first = 6 + 32;
    std::string ico = Le16(0) + Le16(1) + Le16(2);
    ico += std::string{2, 2, 0, 0} + Le16(1) + Le16(32) + Le32(static_cast<std::uint32_t>(small.size())) +
           Le32(first);
    ico += std::string{4, 4, 2, 0} + Le16(1) + Le16(1) + Le32(static_cast<std::uint32_t>(big.size())) +
           Le32(first + static_cast<std::uint32_t>(small.size()));
    ico += small + big;
    CxImage img;
    ASSERT_TRUE(img.Decode(reinterpret_cast<const std::uint8_t*>(ico.data()), ico.size(), kTypeIco));
    EXPECT_EQ(img.GetWidth(), 4u);
    EXPECT_EQ(img.GetPixelColor(0, 0, false), MakeRgbQuad(255, 255, 255));
    EXPECT_EQ(img.GetPixelColor(1, 0, false), MakeRgbQuad(0, 0, 0));
    EXPECT_EQ(img.AlphaGet(0, 0), 0);
    EXPECT_EQ(img.AlphaGet(1, 0), 255);
    EXPECT_EQ(img.AlphaGet(0, 3), 255);
    // The same file cut inside the big entry's mask: that entry is skipped,
    // the small one is read.
    const std::string cut = ico.substr(0, ico.size() - 1);
    ASSERT_TRUE(img.Decode(reinterpret_cast<const std::uint8_t*>(cut.data()), cut.size(), kTypeIco));
    EXPECT_EQ(img.GetWidth(), 2u);
}

}  // namespace
}  // namespace picture
