/*
 * Builds small PSD files in memory, writes them to a temporary folder and checks the result code
 * and RGB bytes the reader gives back. A plain struct describes a file, MakePsd turns it into
 * bytes, and the fixture's Load stores and reads them. The damaged cases start from a well-formed
 * file and then cut it or overwrite bytes at fixed offsets, so they depend on the exact layout
 * MakePsd writes.
 */
#include "picture/psd_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/file.h"
#include "platform/path.h"

namespace picture {
namespace {

// PSD numbers are big-endian. The casts keep the low byte of each part, so 0x1234 becomes 0x12,
// 0x34.
std::string Be16(unsigned v) { return {static_cast<char>(v >> 8), static_cast<char>(v)}; }
std::string Be32(std::uint32_t v) { return Be16(v >> 16) + Be16(v & 0xFFFF); }

// The tests fill this by position, so a change in the order of the members changes what their
// initialisers mean.
struct PsdFile {
    unsigned mode = 3, channels = 3, depth = 8;
    std::uint32_t width = 2, height = 2;
    std::string colourData;
    std::string layers;  // the layer and mask section's contents
    bool packBits = false;
    // Plane bytes, channel after channel, as stored (rows of the plane).
    std::string planes;
};

// The header takes 4 + 2 + 6 + 2 + 4 + 4 + 2 + 2 = 26 bytes. Three sections follow, each led by a
// 4-byte length, then the 2-byte compression code and the planes.
std::string MakePsd(const PsdFile& s) {
    std::string f = "8BPS" + Be16(1) + std::string(6, '\0') + Be16(s.channels) + Be32(s.height) +
                    Be32(s.width) + Be16(s.depth) + Be16(s.mode);
    f += Be32(s.colourData.size()) + s.colourData;
    f += Be32(0);  // image resources
    f += Be32(s.layers.size()) + s.layers;
    f += Be16(s.packBits ? 1 : 0);
    if (!s.packBits) return f + s.planes;
    // Each row as one literal run.
    const std::size_t rowBytes = s.depth == 1 ? (s.width + 7) / 8 : s.width * (s.depth / 8);
    // Counts the rows of all channels together: a 2 x 2 RGB picture at 8 bits has 12 / 2 = 6.
    const std::size_t rows = s.planes.size() / rowBytes;
    std::string counts, data;
    for (std::size_t r = 0; r < rows; ++r) {
        std::string packed;
        packed.push_back(static_cast<char>(128));  // a no-op header first
        // A PackBits header of n from 0 to 127 means n + 1 literal bytes, so a row here must hold
        // 1 to 128 bytes. A 2-byte row packs to 128, 1 and its two bytes, giving a count of 4.
        packed.push_back(static_cast<char>(rowBytes - 1));
        packed += s.planes.substr(r * rowBytes, rowBytes);
        counts += Be16(packed.size());
        data += packed;
    }
    // The format wants the byte counts of all rows first, then the packed rows.
    return f + counts + data;
}

class Psd : public ::testing::Test {
protected:
    PsdReader Load(const std::string& bytes) {
        const std::string path = folder_.path() + "/x.psd";
        // EXPECT, not ASSERT, because ASSERT can only return from a void function. Each load in a
        // test overwrites the same file.
        EXPECT_EQ(platform::WriteFileAtomic(path, bytes), platform::WriteResult::Ok);
        return PsdReader(path);
    }
    platform::TempFolder folder_;
};

// Pixels are three bytes each, row after row, so i is y * width + x.
std::string Pixel(const PsdReader& r, std::size_t i) {
    return std::to_string(r.rgb()[i * 3]) + "," + std::to_string(r.rgb()[i * 3 + 1]) + "," +
           std::to_string(r.rgb()[i * 3 + 2]);
}

TEST_F(Psd, ColourModesGiveTheirRedGreenBlue) {
    const std::string four = "\x10\x20\x30\x40";
    // The colour table is planar: 256 reds, then 256 greens, then 256 blues.
    std::string palette(768, '\0');
    palette[2] = 9;        // red of index 2
    palette[256 + 2] = 8;  // green
    palette[512 + 2] = 7;  // blue
    struct Case {
        const char* name;
        PsdFile file;
        const char* first;  // the top left pixel
    } cases[] = {
        {"rgb", {3, 3, 8, 2, 2, "", "", false, four + "\x01\x02\x03\x04" + "\xF0\xF1\xF2\xF3"}, "16,1,240"},
        {"rgb packbits",
         {3, 3, 8, 2, 2, "", "", true, four + "\x01\x02\x03\x04" + "\xF0\xF1\xF2\xF3"},
         "16,1,240"},
        {"multichannel", {7, 3, 8, 2, 2, "", "", false, four + four + four}, "16,16,16"},
        {"grey", {1, 1, 8, 2, 2, "", "", false, four}, "16,16,16"},
        {"duotone takes channel 0", {8, 2, 8, 2, 2, "", "", false, four + "\xFF\xFF\xFF\xFF"}, "16,16,16"},
        {"indexed", {2, 1, 8, 2, 2, palette, "", false, std::string("\x02\x00\x00\x00", 4)}, "9,8,7"},
        {"cmyk",
         {4, 4, 8, 2, 2, "", "", false, std::string(4, '\xFF') + four + four + std::string(4, '\x80')},
         "128,8,8"},
        {"rgb 16-bit takes high bytes",
         {3, 3, 16, 2, 1, "", "", false, std::string("\xAB\x01\x00\x00\xCD\x02\x00\x00\xEF\x03\x00\x00", 12)},
         "171,205,239"},
        // Truncation after the sRGB matrix leaves white one step short in blue.
        {"lab white", {9, 3, 8, 1, 1, "", "", false, "\xFF\x80\x80"}, "255,255,254"},
        {"lab black", {9, 3, 8, 1, 1, "", "", false, std::string("\x00\x80\x80", 3)}, "0,0,0"},
    };
    // CMYK planes are stored inverted, 255 being no ink. The first pixel has cyan 255, magenta and
    // yellow 16 and black 128, so red is 255 * 128 / 255 = 128 and the others 16 * 128 / 255 = 8.
    for (const auto& c : cases) {
        const PsdReader r = Load(MakePsd(c.file));
        ASSERT_EQ(r.result(), kPsdOk) << c.name;
        EXPECT_EQ(Pixel(r, 0), c.first) << c.name;
    }
}

// A set bit is black. Each row starts on a new byte, so 10 pixels leave 6 padding bits; 0x40 in
// row 1's second byte is pixel 8 + 1 = 9. Reading the bits without a break would shift row 1.
TEST_F(Psd, BitmapRowsStayAlignedAtTenPixels) {
    // Two rows of 10 pixels, 2 bytes each: row 0 has only its first pixel set,
    // row 1 only its last.
    PsdFile s{0, 1, 1, 10, 2, "", "", false, std::string("\x80\x00\x00\x40", 4)};
    for (bool packed : {false, true}) {
        s.packBits = packed;
        const PsdReader r = Load(MakePsd(s));
        ASSERT_EQ(r.result(), kPsdOk);
        EXPECT_EQ(Pixel(r, 0), "0,0,0");
        EXPECT_EQ(Pixel(r, 1), "255,255,255");
        EXPECT_EQ(Pixel(r, 10 + 8), "255,255,255");
        EXPECT_EQ(Pixel(r, 10 + 9), "0,0,0");
    }
}

TEST_F(Psd, LayersWithANegativeCountStillGiveTheMergedImage) {
    std::string layer = Be32(0) + Be32(0) + Be32(1) + Be32(1) + Be16(1) + Be16(0) + Be32(2) + "8BIMnorm" +
                        std::string("\xFF\0\0\0", 4) + Be32(0);
    // A count of -1 is stored as 0xFFFF and stands for one layer. The closing zero is the
    // channel's compression code, which fills its declared length of 2.
    const std::string info = Be16(static_cast<std::uint16_t>(-1)) + layer + Be16(0);
    PsdFile s{1, 1, 8, 1, 1, "", Be32(info.size()) + info, false, "\x42"};
    const PsdReader r = Load(MakePsd(s));
    ASSERT_EQ(r.result(), kPsdOk);
    EXPECT_EQ(r.layers().size(), 1u);
    EXPECT_EQ(Pixel(r, 0), "66,66,66");
}

TEST_F(Psd, SizesAndDamagedFilesAreRefusedWithTheirCodes) {
    // The widest accepted picture is 29999 pixels. The plane grows along with the width, so the
    // refusal at 30000 comes from the size and not from missing data.
    PsdFile wide{1, 1, 8, 29999, 1, "", "", false, std::string(29999, '\x11')};
    EXPECT_EQ(Load(MakePsd(wide)).result(), kPsdOk);
    wide.width = 30000;
    wide.planes += '\x11';
    EXPECT_EQ(Load(MakePsd(wide)).result(), kPsdReadFailed);

    PsdFile indexed{2, 1, 8, 1, 1, "", "", false, "\x00"};
    EXPECT_EQ(Load(MakePsd(indexed)).result(), kPsdConversionFailed) << "no colour table";
    // One byte short of the 768 a full table needs.
    indexed.colourData = std::string(767, '\0');
    EXPECT_EQ(Load(MakePsd(indexed)).result(), kPsdConversionFailed) << "short colour table";

    // A raw image that declares more data than the file holds is refused
    // before its buffer is made.
    PsdFile big{3, 3, 16, 20000, 20000, "", "", false, "tiny"};
    // The declared planes need 20000 * 20000 * 3 * 2 = 2,400,000,000 bytes, against four stored.
    EXPECT_EQ(Load(MakePsd(big)).result(), kPsdReadFailed);

    std::string unknown = MakePsd({3, 3, 8, 1, 1, "", "", false, "abc"});
    // Skips the header and three empty sections' lengths to the low byte of the compression code,
    // offset 39. With a filled section the offset would be wrong.
    unknown[26 + 4 + 4 + 4 + 1] = 2;  // compression 2
    EXPECT_EQ(Load(unknown).result(), kPsdFormatFailed);

    std::string longSection = MakePsd({3, 3, 8, 1, 1, "", "", false, "abc"});
    // Offset 26 is the colour section's length. The file is 43 bytes long, so 1000 runs far past
    // its end.
    longSection.replace(26, 4, Be32(1000));
    EXPECT_EQ(Load(longSection).result(), kPsdFormatFailed);
}

TEST_F(Psd, EveryCutOfAFileEndsWithAnErrorNeverACrash) {
    const std::string layer = Be32(0) + Be32(0) + Be32(2) + Be32(2) + Be16(1) + Be16(0) + Be32(6) +
                              "8BIMnorm" + std::string("\xFF\0\0\0", 4) + Be32(0);
    const std::string info = Be16(1) + layer;
    std::string palette(768, '\x05');
    for (const PsdFile& s : {PsdFile{3, 3, 8, 2, 2, "", Be32(info.size()) + info, true, std::string(12, 'x')},
                             PsdFile{2, 1, 8, 2, 2, palette, "", false, std::string(4, '\x01')}}) {
        const std::string whole = MakePsd(s);
        // The whole file must load first, or errors from its cuts would prove nothing.
        ASSERT_EQ(Load(whole).result(), kPsdOk);
        for (std::size_t n = 0; n + 1 < whole.size(); ++n) {
            const PsdReader r = Load(whole.substr(0, n));
            if (r.result() == kPsdOk) {
                // A cut inside the last PackBits rows still decodes, with zeros.
                EXPECT_EQ(r.rgb().size(), 2u * 2 * 3);
            } else {
                EXPECT_TRUE(r.result() == kPsdReadFailed || r.result() == kPsdFormatFailed ||
                            r.result() == kPsdConversionFailed);
            }
        }
    }
}

}  // namespace
}  // namespace picture
