// The command-line picture conversion, run as a program with no display:
// switches, target sizes, smart crop, canvas, output names and failures.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/cmdline_conversion.h"
#include "picture/image_types.h"
#include "picture/kit/ximage.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/process.h"
#include "platform/utf.h"

namespace app {
namespace {

using picture::CxImage;

// A picture whose left half is dark blue and right half light yellow.
bool WritePicture(const std::string& path, std::uint32_t w, std::uint32_t h, picture::ImageType type) {
    // 24 bits make three bytes a pixel, ordered blue, green, red. Row starts come from GetBits(y),
    // not from a running pointer, because rows may be padded.
    CxImage img;
    if (!img.Create(w, h, 24)) return false;
    for (std::uint32_t y = 0; y < h; ++y) {
        std::uint8_t* p = img.GetBits(y);
        for (std::uint32_t x = 0; x < w; ++x, p += 3) {
            // At width 800, columns 0 to 399 are blue and 400 to 799 yellow. Neither colour equals
            // the red or white canvas that a later test compares against.
            const bool right = x >= w / 2;
            p[0] = right ? 40 : 160;
            p[1] = right ? 220 : 30;
            p[2] = right ? 230 : 20;
        }
    }
    return img.Save(platform::FromNativePath(path), type);
}

// An exitCode of -1 marks a run that did not exit normally, so it cannot pass for success.
struct RunResult {
    int exitCode = -1;
    std::string stderrText;
};

// The program with no display, and a home, settings and runtime folder of
// the test's own.
RunResult Convert(const std::vector<std::string>& args) {
    // Static, so the runs of this test process share one home, and any settings left by one run
    // are there for the next.
    static platform::TempFolder home("cmdlinehome");
    platform::ProcessCommand command;
    command.program = "/usr/bin/env";
    // env removes the two display variables and then starts the program. Its own options must
    // stand before the program's path, and the switches are appended behind it.
    command.args = {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", OSTRILLA_CONVERSION_PROGRAM};
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME"})
        command.extraEnv.push_back(std::string(name) + "=" + home.path());
    command.args.insert(command.args.end(), args.begin(), args.end());
    command.captureOutput = true;
    const platform::ProcessResult r = platform::RunProcess(command, std::chrono::seconds(120));
    return RunResult{r.exited ? r.exitCode : -1, r.output};
}

class ConversionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT in SetUp keeps the test body from running without its folders. Input and
        // output are separate so that Outputs does not list the test's own pictures.
        ASSERT_TRUE(dir_.ok());
        in_ = dir_.path() + "/in";
        out_ = dir_.path() + "/out";
        ASSERT_EQ(mkdir(in_.c_str(), 0700), 0);
        ASSERT_EQ(mkdir(out_.c_str(), 0700), 0);
    }
    // Files in the output folder.
    std::vector<std::string> Outputs() const {
        std::vector<std::string> names;
        if (DIR* d = opendir(out_.c_str())) {
            // Skipping a leading dot drops "." and ".." and hidden files too; readdir promises no
            // order, hence the sort.
            while (dirent* e = readdir(d))
                if (e->d_name[0] != '.') names.push_back(e->d_name);
            closedir(d);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    platform::TempFolder dir_{"cmdline"};
    std::string in_, out_;
};

// name also becomes the file name of the input and the output, so it must differ from case to
// case.
struct SizeCase {
    const char* name;
    std::uint32_t w, h;
    std::vector<std::string> switches;
    std::uint32_t outW, outH;
};

TEST_F(ConversionTest, TargetSizesFromTheSwitches) {
    // AspectWidthOnly derives the height: 3000 * 800 / 4000 = 600. With -heightPriority the width
    // follows from the height, 400 * 150 / 300 = 200, and the 50 is passed over. -switchSides
    // turns the 800 by 600 box for an upright picture, while a square one keeps it as given.
    const SizeCase cases[] = {
        {"AspectBox", 4000, 3000, {"-w", "800", "-h", "600", "-aspect"}, 800, 600},
        {"AspectWidthOnly", 4000, 3000, {"-w", "800", "-aspect"}, 800, 600},
        {"HeightOnlyNoAspect", 400, 300, {"-h", "100"}, 400, 100},
        {"HeightPriorityAspect", 400, 300, {"-w", "50", "-h", "150", "-heightPriority", "-aspect"}, 200, 150},
        {"SwitchSides", 3000, 4000, {"-w", "800", "-h", "600", "-switchSides"}, 600, 800},
        {"SwitchSidesSquareKeepsBox", 300, 300, {"-w", "80", "-h", "60", "-switchSides"}, 80, 60},
        {"SmartCrop", 3000, 4000, {"-w", "800", "-h", "800", "-smartCrop"}, 800, 800},
        {"NotSmaller", 640, 480, {"-w", "800", "-h", "600", "-notSmaller"}, 640, 480},
        {"NoSizeReencodes", 64, 48, {}, 64, 48},
        {"NegativeCountsAsZero", 64, 48, {"-w", "-5"}, 64, 48},
        {"CanvasPads", 800, 600, {"-cw", "1000", "-ch", "1000"}, 1000, 1000},
        {"CanvasShrinksFirst", 1200, 900, {"-cw", "1000", "-ch", "1000"}, 1000, 1000},
        {"InterpolationOutOfRangeWorks", 100, 50, {"-w", "30", "-h", "20", "-interpolation", "99"}, 30, 20},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string input = in_ + "/" + c.name + ".bmp";
        ASSERT_TRUE(WritePicture(input, c.w, c.h, picture::kTypeBmp));
        std::vector<std::string> args = {"-in", input, "-out", out_};
        args.insert(args.end(), c.switches.begin(), c.switches.end());
        const RunResult r = Convert(args);
        EXPECT_EQ(r.exitCode, 0) << r.stderrText;
        // Success has to be silent, even for the -interpolation value that is out of range.
        EXPECT_EQ(r.stderrText, "");
        CxImage back;
        ASSERT_TRUE(back.Load(platform::FromNativePath(out_ + "/" + c.name + ".bmp"), picture::kTypeBmp));
        EXPECT_EQ(back.GetWidth(), c.outW);
        EXPECT_EQ(back.GetHeight(), c.outH);
    }
}

TEST_F(ConversionTest, SmartCropTakesTheMiddleAndTheCanvasTakesItsColour) {
    // 300 x 400 to 80 x 80: resampled to 80 x 106, then 13 rows off the top and the bottom.
    const std::string input = in_ + "/tall.bmp";
    ASSERT_TRUE(WritePicture(input, 300, 400, picture::kTypeBmp));
    ASSERT_EQ(Convert({"-in", input, "-out", out_, "-w", "80", "-h", "80", "-smartCrop", "-suffix", "crop"})
                  .exitCode,
              0);
    CxImage crop;
    ASSERT_TRUE(crop.Load(platform::FromNativePath(out_ + "/tall crop.bmp"), picture::kTypeBmp));
    EXPECT_EQ(crop.GetWidth(), 80u);
    EXPECT_EQ(crop.GetHeight(), 80u);

    struct ColourCase {
        const char* suffix;
        const char* cc;
        picture::RgbQuad colour;
    };
    // A colour needs # and at least six hexadecimal digits; the other four texts fall back to
    // white. In the quoted case the quote marks are part of the argument itself, so it does not
    // begin with #.
    const ColourCase colours[] = {
        {"red", "#FF0000", picture::MakeRgbQuad(255, 0, 0)},
        {"nohash", "FF0000", picture::MakeRgbQuad(255, 255, 255)},
        {"quoted", "\"#FF0000\"", picture::MakeRgbQuad(255, 255, 255)},
        {"short", "#FF00", picture::MakeRgbQuad(255, 255, 255)},
        {"nothex", "#FF00GG", picture::MakeRgbQuad(255, 255, 255)},
    };
    const std::string wide = in_ + "/wide.bmp";
    ASSERT_TRUE(WritePicture(wide, 800, 600, picture::kTypeBmp));
    for (const ColourCase& c : colours) {
        SCOPED_TRACE(c.suffix);
        ASSERT_EQ(Convert({"-in", wide, "-out", out_, "-cw", "1000", "-ch", "1000", "-cc", c.cc, "-suffix",
                           c.suffix})
                      .exitCode,
                  0);
        CxImage img;
        ASSERT_TRUE(
            img.Load(platform::FromNativePath(out_ + "/wide " + c.suffix + ".bmp"), picture::kTypeBmp));
        ASSERT_EQ(img.GetWidth(), 1000u);
        // 100 columns of canvas at the sides and 200 rows at top and bottom.
        EXPECT_EQ(img.GetPixelColor(99, 500, false), c.colour);
        // Centred in 1000 by 1000, the picture covers columns 100 to 899 and rows 200 to 799. The
        // four points lie just outside and just inside those edges, and with equal margins they
        // hold whether row 0 is at the top or the bottom.
        EXPECT_EQ(img.GetPixelColor(500, 199, false), c.colour);
        EXPECT_NE(img.GetPixelColor(100, 200, false), c.colour);
        EXPECT_NE(img.GetPixelColor(899, 799, false), c.colour);
    }
}

TEST_F(ConversionTest, OutputNamesAndTypes) {
    const std::string input = in_ + "/photo.png";
    ASSERT_TRUE(WritePicture(input, 40, 30, picture::kTypePng));
    struct NameCase {
        std::vector<std::string> switches;
        const char* file;
        picture::ImageType type;
    };
    // A type's name and its extension can differ: jpeg gives .jpe and tiff gives .tif. The last
    // case writes photo.png a second time, so an existing output file must be replaced without an
    // error.
    const NameCase cases[] = {
        {{"-outformat", "jpeg"}, "photo.jpe", picture::kTypeJpeg},
        {{"-outformat", "tiff"}, "photo.tif", picture::kTypeTiff},
        {{}, "photo.png", picture::kTypePng},
        {{"-outformat", "gif", "-suffix", "small"}, "photo small.gif", picture::kTypeGif},
        {{"-outformat", "tga", "-suffix", "\"q\""}, "photo \"q\".tga", picture::kTypeTga},
        {{"-outformat", "pcx"}, "photo.pcx", picture::kTypePcx},
        {{"-outformat", "bmp"}, "photo.bmp", picture::kTypeBmp},
        {{"-outformat", "nonsense"}, "photo.png", picture::kTypePng},  // not a type: the input's extension
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<std::string> args = {"-in", input, "-out", out_};
        args.insert(args.end(), c.switches.begin(), c.switches.end());
        const RunResult r = Convert(args);
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        CxImage back;
        EXPECT_TRUE(back.Load(platform::FromNativePath(out_ + "/" + c.file), c.type)) << back.GetLastError();
        EXPECT_EQ(back.GetWidth(), 40u);
    }
    // A quoted input path with a blank, and an output folder with a trailing "/".
    const std::string spaced = in_ + "/my photo.png";
    ASSERT_TRUE(WritePicture(spaced, 20, 10, picture::kTypePng));
    // A doubled slash in the result would still name the same file, so the exact joining is
    // checked as text in OutputPathRules.
    ASSERT_EQ(Convert({"-in", spaced, "-out", out_ + "/"}).exitCode, 0);
    EXPECT_TRUE(platform::IsRegularFile(out_ + "/my photo.png"));
}

TEST_F(ConversionTest, FailuresLeaveNoFileAndSayWhyOnOneLine) {
    const std::string input = in_ + "/photo.png";
    ASSERT_TRUE(WritePicture(input, 40, 30, picture::kTypePng));
    const std::string garbage = in_ + "/broken.jpg";
    // The extension says JPEG while the content is plain text, so this input exists but cannot be
    // decoded.
    ASSERT_EQ(platform::WriteFileAtomic(garbage, "not a picture"), platform::WriteResult::Ok);
    struct FailCase {
        std::vector<std::string> args;
        const char* phrase;
    };
    // 100000 by 10 is a million pixels, no more than the 1000 by 1000 canvas that works elsewhere,
    // so that refusal cannot rest on the pixel count alone; 30000 by 30000 is 900 million. The
    // last -out consists of two quote marks, which count as no folder.
    const FailCase cases[] = {
        {{"-in", input, "-out", out_, "-outformat", "webp"}, "cannot be written"},
        {{"-in", garbage, "-out", out_}, "Cannot read the picture"},
        {{"-in", in_ + "/missing.png", "-out", out_}, "Cannot read the picture"},
        {{"-in", input, "-out", out_ + "/no/such/folder"}, "Cannot write the output file"},
        {{"-in", input, "-out", out_, "-w", "100000", "-h", "10"}, "too large"},
        {{"-in", input, "-out", out_, "-w", "30000", "-h", "30000"}, "too large"},
        {{"-in", input, "-out", out_, "-cw", "40000", "-ch", "10"}, "too large"},
        {{"-in", input, "-out", "\"\""}, "No output folder"},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.phrase);
        const RunResult r = Convert(c.args);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_NE(r.stderrText.find(c.phrase), std::string::npos) << r.stderrText;
        EXPECT_EQ(std::count(r.stderrText.begin(), r.stderrText.end(), '\n'), 1) << r.stderrText;
        // out_ serves all the cases and Outputs lists folders too, so this also shows that
        // no/such/folder was not created.
        EXPECT_EQ(Outputs(), std::vector<std::string>{});
    }
}

// Calls the functions directly, without starting the program, so exact texts can be compared.
TEST(ConversionNames, OutputPathRules) {
    CommandLineArgs a, b;
    a.Parse(L"-in x -out /tmp/o -suffix s -outformat jpeg");
    b.Parse(L"-in x -out \"/tmp/o/\" -suffix s -outformat jpeg");
    EXPECT_EQ(BuildCommandLineOutputPath(a, L"/p/a.b/photo.png"), L"/tmp/o/photo s.jpe");
    EXPECT_EQ(BuildCommandLineOutputPath(b, L"/p/a.b/photo.png"), L"/tmp/o/photo s.jpe");
    CommandLineArgs c;
    c.Parse(L"-in x -out /o");
    // The dot in the folder a.b must not be taken for the start of an extension.
    EXPECT_EQ(BuildCommandLineOutputPath(c, L"/p/a.b/noext"), L"/o/noext");
    const std::wstring longName(300, L'n');
    // 300 letters are more than common file systems allow in a name; the text must still come out
    // uncut.
    EXPECT_EQ(BuildCommandLineOutputPath(c, L"/p/" + longName + L".png"), L"/o/" + longName + L".png");
    EXPECT_EQ(ParseCanvasColour(L"#00ff7F"), Rgb(0, 255, 127));
    // Digits may be of either case, and those after the sixth are ignored: 00, ff and 7F give 0,
    // 255 and 127. Five digits are too few and give white.
    EXPECT_EQ(ParseCanvasColour(L"#00ff7F99"), Rgb(0, 255, 127));
    EXPECT_EQ(ParseCanvasColour(L"#00ff7"), Rgb(255, 255, 255));
}

}  // namespace
}  // namespace app
