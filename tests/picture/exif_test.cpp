/*
 * Builds tiny EXIF blocks, JPEG streams and a HEIF-like container byte by byte, then runs the EXIF
 * reading and writing functions on them and checks exact bytes. MakeBlock supplies the EXIF data;
 * Segment and MakeJpeg wrap it for JPEG, and MakeHeif wraps its TIFF part in boxes. Tests of
 * PrepareExifForOutput work on memory alone, while the ExifFiles fixture writes its inputs to a
 * temporary folder. The expected offsets in the tests repeat the layout arithmetic of MakeBlock,
 * so a change to that layout has to be carried into them.
 */
#include "picture/exif.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/file.h"
#include "platform/path.h"

namespace picture {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The caller sizes the buffer first; neither Put16 nor Put32 grows it. With le the low byte comes
// first: 300 (0x012C) is stored as 2C 01, otherwise as 01 2C.
void Put16(Bytes& b, std::size_t at, unsigned v, bool le) {
    b[at + (le ? 0 : 1)] = v & 0xFF;
    b[at + (le ? 1 : 0)] = (v >> 8) & 0xFF;
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v, bool le) {
    for (int i = 0; i < 4; ++i) b[at + (le ? i : 3 - i)] = (v >> (8 * i)) & 0xFF;
}
// Mirrors Put32. Each byte is widened to 32 bits before the shift, so a top byte of 0x80 or more
// does not shift into the sign bit of an int.
std::uint32_t Get32(const Bytes& b, std::size_t at, bool le) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t{b[at + (le ? i : 3 - i)]} << (8 * i);
    return v;
}

// "Exif\0\0" and TIFF data with IFD0 = orientation 6, X/Y resolution 300/1
// (RATIONAL unless `resolutionAsShort`), unit centimetres; resolution values
// behind the IFD.
Bytes MakeBlock(bool le, bool resolutionAsShort = false) {
    // These offsets count from the TIFF header, as TIFF requires, not from the start of the block.
    // The IFD takes a 2-byte count, four 12-byte entries and a 4-byte link to the next IFD, so the
    // values start at 8 + 2 + 48 + 4 = 62.
    const std::size_t entries = 4, ifd = 8, values = ifd + 2 + 12 * entries + 4;
    // 6 + 62 + 16 = 84 bytes, all zero at first. The link to the next IFD is never written, and
    // its zero means that there is no IFD1.
    Bytes b(6 + values + 16, 0);
    const char head[] = {'E', 'x', 'i', 'f', 0, 0};
    std::copy(head, head + 6, b.begin());
    // Every TIFF offset needs this 6 added to become an index into the block, because "Exif\0\0"
    // stands before the TIFF header.
    const std::size_t t = 6;
    b[t] = b[t + 1] = le ? 'I' : 'M';
    Put16(b, t + 2, 42, le);
    Put32(b, t + 4, ifd, le);
    Put16(b, t + ifd, entries, le);
    // Entry i starts at block index 16 + 12 * i. TIFF wants entries in ascending tag order, so the
    // calls below go 274, 282, 283, 296.
    auto entry = [&](int i, unsigned tag, unsigned type, std::uint32_t count, std::uint32_t value,
                     bool shortValue) {
        const std::size_t e = t + ifd + 2 + 12 * i;
        Put16(b, e, tag, le);
        Put16(b, e + 2, type, le);
        Put32(b, e + 4, count, le);
        // A SHORT sits in the first two bytes of the 4-byte value field in both byte orders.
        // Writing it with Put32 would put a big-endian value into the last two bytes, where
        // readers do not look.
        if (shortValue)
            Put16(b, e + 8, value, le);
        else
            Put32(b, e + 8, value, le);
    };
    entry(0, 274, 3, 1, 6, true);
    if (resolutionAsShort) {
        entry(1, 282, 3, 1, 300, true);
        entry(2, 283, 3, 1, 300, true);
    } else {
        // A RATIONAL takes 8 bytes and does not fit the value field, so the entry holds an offset:
        // 62 for X and 70 for Y.
        entry(1, 282, 5, 1, values, false);
        entry(2, 283, 5, 1, values + 8, false);
    }
    entry(3, 296, 3, 1, 3, true);
    // Numerator, then denominator, for X and then for Y. With SHORT resolutions these 16 bytes are
    // still written, but no entry points to them.
    Put32(b, t + values, 300, le);
    Put32(b, t + values + 4, 1, le);
    Put32(b, t + values + 8, 300, le);
    Put32(b, t + values + 12, 1, le);
    return b;
}

std::string Segment(std::uint8_t marker, const std::string& payload) {
    std::string s = {'\xFF', static_cast<char>(marker)};
    // The JPEG length field counts its own two bytes but not the marker: a 14-byte payload gives
    // 16 and a segment of 18 bytes.
    const std::size_t n = payload.size() + 2;
    s.push_back(static_cast<char>(n >> 8));
    s.push_back(static_cast<char>(n & 0xFF));
    return s + payload;
}

std::string AsText(const Bytes& b) { return std::string(b.begin(), b.end()); }

// SOI, the given segments, a baseline frame of 16 x 8, SOS and EOI.
std::string MakeJpeg(const std::string& segments) {
    // Precision 8, height 8, width 16, then one component. Height comes before width, which is why
    // the two differ here: a swapped read would show.
    const std::string sof = {8, 0, 8, 0, 16, 1, 1, 0x11, 0};
    return std::string("\xFF\xD8", 2) + segments + Segment(0xC0, sof) + Segment(0xDA, std::string(8, '\0')) +
           std::string("\x00\xFF\xD9", 3);
}

// The helpers use EXPECT rather than ASSERT because they return a value, and a fatal gtest
// assertion is only allowed in a function returning void.
class ExifFiles : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = folder_.path() + "/" + name;
        EXPECT_EQ(platform::WriteFileAtomic(path, bytes), platform::WriteResult::Ok);
        return path;
    }
    std::string Read(const std::string& path) {
        std::string bytes;
        EXPECT_EQ(platform::ReadFile(path, bytes, 1u << 30), platform::ReadResult::Ok);
        return bytes;
    }
    platform::TempFolder folder_;
};

TEST(ExifPrepare, OrientationResolutionAndUnitInTheBlocksOwnByteOrder) {
    for (bool le : {true, false}) {
        Bytes b = MakeBlock(le);
        PrepareExifForOutput(b, 72);
        const std::size_t t = 6, values = 8 + 2 + 48 + 4;
        EXPECT_EQ(ReadExifOrientation(b.data(), b.size()), 1) << le;
        EXPECT_EQ(Get32(b, t + values, le), 72u) << le;
        EXPECT_EQ(Get32(b, t + values + 4, le), 1u);
        EXPECT_EQ(Get32(b, t + values + 8, le), 72u);
        // Entry 3 holds the unit, 36 bytes into the entries with its value 8 bytes further on. The
        // low byte of the SHORT is the first one in little-endian and the second in big-endian.
        EXPECT_EQ(b[t + 8 + 2 + 36 + 8 + (le ? 0 : 1)], 2) << "resolution unit becomes inches";
    }
}

TEST(ExifPrepare, NonRationalResolutionIsLeftAloneAndBadBlocksAreUntouched) {
    Bytes b = MakeBlock(true, /*resolutionAsShort=*/true);
    const Bytes before = b;
    PrepareExifForOutput(b, 72);
    // Only orientation and unit changed; the SHORT resolutions kept 300.
    Bytes expected = before;
    // Index 24 is the low byte of the orientation and index 60 that of the unit. Comparing whole
    // blocks also proves that the unreferenced rationals behind the IFD were not rewritten.
    expected[6 + 8 + 2 + 8] = 1;
    expected[6 + 8 + 2 + 36 + 8] = 2;
    EXPECT_EQ(b, expected);

    // An IFD offset or entry count that runs past the end changes nothing.
    for (std::uint32_t badIfd : {1000u, 0xFFFFFFF0u}) {
        // 1000 simply lies past the 78 bytes of TIFF data. 0xFFFFFFF0 is so near the 32-bit limit
        // that adding 16 in 32 bits gives 0, so a bounds check that wraps would let it through.
        Bytes c = MakeBlock(true);
        Put32(c, 6 + 4, badIfd, true);
        const Bytes copy = c;
        PrepareExifForOutput(c, 72);
        EXPECT_EQ(c, copy);
    }
    Bytes d = MakeBlock(true);
    // 5000 entries would need 60000 bytes in an 84-byte block. The orientation entry itself is
    // still readable, so this shows that the whole IFD is checked before anything is changed.
    Put16(d, 6 + 8, 5000, true);
    const Bytes copy = d;
    PrepareExifForOutput(d, 72);
    EXPECT_EQ(d, copy);
}

TEST_F(ExifFiles, InsertGoesAfterApp0AndReplacesAnExistingApp1) {
    const std::string app0 = Segment(0xE0, std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14));
    const Bytes block = MakeBlock(true);
    const std::string path = Write("a.jpg", MakeJpeg(app0));
    ASSERT_TRUE(InsertExifSegment(path, block));
    std::string out = Read(path);
    EXPECT_EQ(out.substr(2, app0.size()), app0);
    // SOI takes 2 bytes and APP0 18, so the next segment's 0xFF is at 20 and its marker code at
    // 21.
    EXPECT_EQ(static_cast<std::uint8_t>(out[2 + app0.size() + 1]), 0xE1);

    // Inserting again replaces the APP1, it does not add a second one.
    Bytes other = MakeBlock(false);
    ASSERT_TRUE(InsertExifSegment(path, other));
    const std::string twice = Read(path);
    // Both blocks are 84 bytes long, so an equal size means replacement; a second APP1 would add
    // 88 bytes.
    EXPECT_EQ(twice.size(), out.size());
    ExifBlock found;
    ASSERT_TRUE(FindExifSegment(twice, found));
    EXPECT_EQ(found, other);
    EXPECT_EQ(GetJpegImageSize(twice).width, 16);
    EXPECT_EQ(GetJpegImageSize(twice).height, 8);

    // A JPEG that begins with its APP1 keeps one APP1 too.
    const std::string first = Write("b.jpg", MakeJpeg(Segment(0xE1, AsText(MakeBlock(true)))));
    const std::size_t size = Read(first).size();
    ASSERT_TRUE(InsertExifSegment(first, block));
    EXPECT_EQ(Read(first).size(), size);
}

TEST_F(ExifFiles, BlockSizeLimitAndFailuresLeaveTheFileWhole) {
    const std::string jpeg = MakeJpeg("");
    const std::string path = Write("c.jpg", jpeg);
    Bytes big = MakeBlock(true);
    // One byte over the limit must be refused with the file unchanged, and exactly the limit
    // accepted. The refusal comes first because the successful insert rewrites the same file.
    big.resize(kMaxExifBlock + 1);
    EXPECT_FALSE(InsertExifSegment(path, big));
    EXPECT_EQ(Read(path), jpeg);
    big.resize(kMaxExifBlock);
    EXPECT_TRUE(InsertExifSegment(path, big));
    EXPECT_FALSE(InsertExifSegment(Write("d.jpg", "not a jpeg"), MakeBlock(true)));
    EXPECT_FALSE(InsertExifSegment(path, {}));
    EXPECT_FALSE(platform::Exists(path + ".tmp"));
}

TEST_F(ExifFiles, JpegReadsTakeTheExifAppSegmentOnly) {
    const Bytes block = MakeBlock(true);
    // An APP1 with other content comes first, so choosing by marker code 0xE1 alone would return
    // the wrong payload. The reader has to look at the start of the payload too.
    const std::string withXmp =
        Segment(0xE1, "http://ns.adobe.com/xap/1.0/\0x") + Segment(0xE1, AsText(block));
    ExifBlock found;
    ASSERT_TRUE(ReadJpegExif(Write("e.jpg", MakeJpeg(withXmp)), found));
    EXPECT_EQ(found, block);
    EXPECT_FALSE(ReadJpegExif(Write("f.jpg", MakeJpeg("")), found));
    EXPECT_FALSE(ReadJpegExif(Write("g.jpg", "\xFF\xD8"), found));
    // Every cut of the file is read without a fault.
    const std::string whole = MakeJpeg(withXmp);
    // The result is not checked, since a cut behind the EXIF segment may still find it. The loop
    // is there for out-of-bounds reads at each possible end.
    for (std::size_t n = 0; n < whole.size(); ++n)
        FindExifSegment(std::string_view(whole).substr(0, n), found);
}

// A HEIF-like file: ftyp, meta (iinf with one "Exif" item, iloc with its
// extent and the given construction method), mdat with the EXIF payload.
std::string MakeHeif(int method, bool bigEndianTiff = true) {
    auto be32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    auto be16 = [](unsigned v) { return std::string{static_cast<char>(v >> 8), static_cast<char>(v)}; };
    // A box size includes its own 8 bytes of size and type, and boxes nest by passing one as part
    // of another's body.
    auto box = [&](const std::string& type, const std::string& body) {
        return be32(8 + body.size()) + type + body;
    };
    const std::string ftyp = box("ftyp", "heic" + be32(0) + "mif1heic");
    const std::string infe = box("infe", std::string("\x02\0\0\0", 4) + be16(7) + be16(0) + "Exif" + "\0");
    const std::string iinf = box("iinf", std::string(4, '\0') + be16(1) + infe);
    Bytes tiff = MakeBlock(!bigEndianTiff);
    // The item starts with a 4-byte offset to the TIFF header, here 0, and leaves out the
    // "Exif\0\0" prefix. The reader has to put that prefix back to return the same form as a JPEG
    // block.
    const std::string payload = be32(0) + std::string(tiff.begin() + 6, tiff.end());
    // iloc v1: offset 4 bytes, length 4, base 0, index 0; one item.
    auto iloc = [&](std::uint32_t offset) {
        return box("iloc", std::string("\x01\0\0\0", 4) + std::string("\x44\x00", 2) + be16(1) + be16(7) +
                               be16(method) + be16(0) + be16(1) + be32(offset) + be32(payload.size()));
    };
    auto meta = [&](std::uint32_t offset) { return box("meta", std::string(4, '\0') + iinf + iloc(offset)); };
    // iloc needs the position of mdat, which depends on the size of meta, which contains iloc. The
    // offset always takes 4 bytes, so meta(0) has the final size: 24 + 78 = 102, and the payload
    // starts at 110 after the mdat header.
    const std::size_t mdatAt = ftyp.size() + meta(0).size();
    return ftyp + meta(mdatAt + 8) + box("mdat", payload);
}

TEST_F(ExifFiles, HeifExifItemIsFoundOnlyWithConstructionMethodZero) {
    ExifBlock block;
    ASSERT_TRUE(ReadHeicExif(Write("a.heic", MakeHeif(0)), block));
    EXPECT_EQ(block, MakeBlock(false));
    EXPECT_FALSE(ReadHeicExif(Write("b.heic", MakeHeif(1)), block));
    // The block still held the first file's data before this call, so empty means that a failed
    // read clears its output.
    EXPECT_TRUE(block.empty());
    // Every cut of the file fails cleanly.
    const std::string whole = MakeHeif(0);
    // The payload ends at the last byte of the file, so even the longest cut loses part of it and
    // has to fail.
    for (std::size_t n = 0; n < whole.size(); ++n)
        EXPECT_FALSE(ReadHeicExif(Write("cut.heic", whole.substr(0, n)), block));
    // A 64-bit box size that overflows the file end fails.
    std::string huge = whole;
    // A 32-bit size of 1 says that a 64-bit size follows the type, hence the insertion at 8. The
    // value is 2^64 - 16, so adding 16 or more to it wraps to a small number.
    huge.replace(0, 4, std::string("\0\0\0\1", 4));
    huge.insert(8, std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xF0", 8));
    EXPECT_FALSE(ReadHeicExif(Write("huge.heic", huge), block));
}

TEST_F(ExifFiles, ThumbnailLocationAndOrientationRewrite) {
    Bytes b = MakeBlock(true);
    std::size_t offset = 0, length = 0;
    EXPECT_FALSE(LocateExifThumbnail(b, offset, length)) << "no IFD1";
    b.resize(b.size() + 32, 0);
    // With a replacement value as last argument the call returns the old orientation, 6, and
    // writes 8 into the block. The plain read that follows confirms the write.
    EXPECT_EQ(ReadExifOrientation(b.data(), b.size(), 8), 6);
    EXPECT_EQ(ReadExifOrientation(b.data(), b.size()), 8);
}

// exiv2 (a test tool) reads what we wrote: orientation 1, 72 dpi, inches.
TEST_F(ExifFiles, Exiv2ReadsTheInjectedBlock) {
    if (std::system("command -v exiv2 >/dev/null 2>&1 && command -v convert >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "exiv2 or ImageMagick missing";
    const std::string path = folder_.path() + "/photo.jpg";
    ASSERT_EQ(std::system(("convert -size 16x8 xc:red '" + path + "'").c_str()), 0);
    ASSERT_TRUE(InjectExifIntoJpeg(path, MakeBlock(false), 72));
    const std::string listing = folder_.path() + "/tags.txt";
    ASSERT_EQ(std::system(("exiv2 -q -pt '" + path + "' > '" + listing + "' 2>&1").c_str()), 0);
    const std::string tags = Read(listing);
    EXPECT_NE(tags.find("Exif.Image.Orientation"), std::string::npos) << tags;
    EXPECT_NE(tags.find("top, left"), std::string::npos) << tags;
    // The match includes exiv2's column spacing: type, then count 1, then the value 72.
    EXPECT_NE(tags.find("Exif.Image.XResolution                       Rational    1  72"), std::string::npos)
        << tags;
    EXPECT_NE(tags.find("inch"), std::string::npos) << tags;
}

}  // namespace
}  // namespace picture
