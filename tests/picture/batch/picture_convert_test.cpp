// One picture through the batch's three roads, and the preview's picture.
#include "picture/picture_convert.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "picture/exif.h"
#include "picture/kit/raw_log.h"
#include "picture/loading.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/process.h"
#include "tests/picture/pictures_support.h"

namespace picture {
namespace {

// False covers a tool that is not on the path, one that did not exit and one that exited with a
// code other than 0; the caller cannot tell these apart.
bool RunTool(const std::string& tool, const std::vector<std::string>& args) {
    platform::ProcessCommand command;
    command.program = platform::FindOnPath(tool);
    if (command.program.empty()) return false;
    command.args = args;
    const platform::ProcessResult r = platform::RunProcess(command, std::chrono::seconds(60));
    return r.exited && r.exitCode == 0;
}

// Each test gets its own folder with a state directory inside it, and starts with both sides set
// to 50 percent, so a 40 x 20 input comes out as 20 x 10 unless the test changes options_ before
// converting.
class PictureConvert : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.ok());
        const char* old = std::getenv("XDG_STATE_HOME");
        hadState_ = old != nullptr;
        // Copied at once, because the pointer from getenv may no longer be valid after setenv.
        if (old) oldState_ = old;
        setenv("XDG_STATE_HOME", (folder_.path() + "/state").c_str(), 1);
        options_.m_resizeWidth = 50;
        options_.m_resizeHeight = 50;
        options_.m_widthInPercent = true;
        options_.m_heightInPercent = true;
    }
    void TearDown() override {
        if (hadState_)
            setenv("XDG_STATE_HOME", oldState_.c_str(), 1);
        else
            unsetenv("XDG_STATE_HOME");
    }
    std::string Native(const std::string& name) const { return folder_.path() + "/" + name; }
    std::wstring At(const std::string& name) const { return platform::FromNativePath(Native(name)); }
    std::string Read(const std::string& name) const {
        std::ifstream in(Native(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // ASSERT_EQ returns only from this helper, so the calling test keeps running after a failed
    // write.
    void Write(const std::string& name, const std::string& bytes) const {
        ASSERT_EQ(platform::WriteFileAtomic(Native(name), bytes), platform::WriteResult::Ok);
    }
    // Frames of 40 x 20 pictures with different colours, as one file.
    void WriteFrames(const std::string& name, ImageType type) const {
        // All three frames share one size, but only the last is a flat colour, which lets a test
        // recognise it after conversion.
        const CxImage a = testing::Gradient(40, 20), b = testing::Indexed(40, 20, 8),
                      c = testing::Flat(40, 20, MakeRgbQuad(10, 200, 30, 0));
        std::string bytes;
        ASSERT_TRUE(CxImage::EncodeFrames({&a, &b, &c}, type, bytes));
        Write(name, bytes);
    }
    bool Convert(const std::string& in, const std::string& out, const std::wstring& format) {
        return ProcessOneFile(At(in), At(out), format, page_, options_);
    }

    platform::TempFolder folder_{"convtest"};
    // Kept apart from oldState_ because a variable set to an empty string must be restored as
    // such, while an unset one must be removed.
    bool hadState_ = false;
    std::string oldState_;
    ResizePageOptions page_;
    app::AppOptions options_;
};

TEST_F(PictureConvert, TiffAndGifKeepEveryFrameEachResized) {
    const struct {
        const char* in;
        const char* out;
        ImageType type;
        const wchar_t* format;
    } cases[] = {{"pages.tif", "pages out.tif", kTypeTiff, L"TIFF (*.tif)"},
                 {"anim.gif", "anim out.gif", kTypeGif, L"GIF (*.gif)"}};
    for (const auto& c : cases) {
        WriteFrames(c.in, c.type);
        ASSERT_TRUE(Convert(c.in, c.out, c.format)) << c.in;
        for (int frame = 0; frame < 3; ++frame) {
            CxImage back;
            // The frame has to be chosen before Load, which then decodes that one; the frame count
            // still tells how many the file holds.
            back.SetFrame(frame);
            ASSERT_TRUE(back.Load(At(c.out), c.type)) << c.in << frame;
            EXPECT_EQ(back.GetNumFrames(), 3) << c.in;
            EXPECT_EQ(back.GetWidth(), 20u) << c.in << frame;
            EXPECT_EQ(back.GetHeight(), 10u) << c.in << frame;
        }
        // The last frame is the flat green one, not a copy of the first.
        CxImage last;
        last.SetFrame(2);
        ASSERT_TRUE(last.Load(At(c.out), c.type));
        // The middle of the 20 x 10 frame. The margin of 8 around red 10 and green 200 allows for
        // small colour shifts in resampling and coding.
        const RgbQuad p = last.GetPixelColor(10, 5, false);
        EXPECT_NEAR(p.green, 200, 8) << c.in;
        EXPECT_NEAR(p.red, 10, 8) << c.in;
    }
}

TEST_F(PictureConvert, NothingEncodedOrAFailedStepLeavesTheOldOutputAndAnswersFalse) {
    WriteFrames("pages.tif", kTypeTiff);
    Write("pages out.tif", "old");
    // A TIFF path with a JPEG output type encodes nothing.
    EXPECT_FALSE(Convert("pages.tif", "pages out.tif", L"JPEG (*.jpg)"));
    EXPECT_EQ(Read("pages out.tif"), "old");

    // A canvas the step cannot make fails each road without writing.
    CxImage img = testing::Gradient(40, 20);
    ASSERT_TRUE(img.Save(At("a.jpg"), kTypeJpeg));
    ASSERT_TRUE(img.Save(At("a.png"), kTypePng));
    // A canvas of zero width makes the step impossible. The multi-frame TIFF, the JPEG and the PNG
    // must each fail with the old output unchanged and no .tmp file next to it.
    options_.m_useCanvas = 1;
    options_.m_canvasWidth = 0;
    for (const char* in : {"pages.tif", "a.jpg", "a.png"}) {
        const std::string out = std::string("out-") + in;
        Write(out, "old");
        EXPECT_FALSE(Convert(in, out, L"Original")) << in;
        EXPECT_EQ(Read(out), "old") << in;
        EXPECT_FALSE(std::filesystem::exists(Native(out + ".tmp"))) << in;
    }
}

TEST_F(PictureConvert, AGifBecomesAJpegWhiteWhereItWasTransparent) {
    CxImage gif;
    ASSERT_TRUE(gif.Create(20, 10, 8));
    // The transparent entry is black, so a conversion that ignored transparency would give a black
    // left half and fail the checks for values above 240.
    std::vector<RgbQuad> palette(256, MakeRgbQuad(0, 0, 0, 0));
    palette[1] = MakeRgbQuad(220, 0, 0, 0);
    gif.SetPalette(palette);
    for (std::uint32_t y = 0; y < 10; ++y)
        for (std::uint32_t x = 0; x < 20; ++x) gif.SetPixelIndex(x, y, x < 10 ? 0 : 1);
    gif.SetTransIndex(0);
    ASSERT_TRUE(gif.Save(At("t.gif"), kTypeGif));
    // Full size, so no shrinking blends the two halves.
    options_.m_resizeWidth = 100;
    options_.m_resizeHeight = 100;
    ASSERT_TRUE(Convert("t.gif", "t.jpg", L"JPEG (*.jpg)"));
    CxImage back;
    ASSERT_TRUE(back.Load(At("t.jpg"), kTypeJpeg));
    ASSERT_EQ(back.GetWidth(), 20u);
    // Both samples lie well away from the border at x = 10, where JPEG coding smears the colours;
    // the loose limits allow for its losses elsewhere.
    const RgbQuad left = back.GetPixelColor(2, 5, false), right = back.GetPixelColor(17, 5, false);
    EXPECT_GT(left.red, 240);
    EXPECT_GT(left.green, 240);
    EXPECT_GT(left.blue, 240);
    EXPECT_GT(right.red, 180);
    EXPECT_LT(right.green, 40);
}

TEST_F(PictureConvert, AutomaticRotationTakesTheGeneralRoadAndTheDirectRoadKeepsTheSides) {
    CxImage img = testing::Gradient(40, 20);
    ASSERT_TRUE(img.Save(At("r.jpg"), kTypeJpeg));
    // Orientation 6 asks for a quarter turn when the picture is shown. exiv2 writes the tag into
    // r.jpg itself, and the test is skipped when RunTool answers false.
    if (!RunTool("exiv2", {"-M", "set Exif.Image.Orientation 6", Native("r.jpg")}))
        GTEST_SKIP() << "exiv2 is not installed";
    // At 100 percent only the turn can change the sides: 40 x 20 becomes 20 x 40 with automatic
    // rotation and stays as it is without.
    options_.m_resizeWidth = 100;
    options_.m_resizeHeight = 100;
    const struct {
        bool autoRotate;
        const char* out;
        std::uint32_t w, h;
    } cases[] = {{true, "rotated.jpg", 20, 40}, {false, "direct.jpg", 40, 20}};
    for (const auto& c : cases) {
        options_.m_autoRotate = c.autoRotate;
        ASSERT_TRUE(Convert("r.jpg", c.out, L"JPEG (*.jpg)")) << c.out;
        CxImage back;
        ASSERT_TRUE(back.Load(At(c.out), kTypeJpeg));
        EXPECT_EQ(back.GetWidth(), c.w) << c.out;
        EXPECT_EQ(back.GetHeight(), c.h) << c.out;
        // The EXIF block goes along on both roads.
        ExifBlock block;
        // Only the presence of the block is checked, not the orientation value in it.
        EXPECT_TRUE(ReadJpegExif(Native(c.out), block)) << c.out;
    }
}

TEST_F(PictureConvert, AnUndecodableFileLeavesOneLogLineAndNoOutput) {
    Write("broken.png", "not a picture");
    EXPECT_FALSE(Convert("broken.png", "broken.jpg", L"JPEG (*.jpg)"));
    EXPECT_FALSE(std::filesystem::exists(Native("broken.jpg")));
    EXPECT_FALSE(std::filesystem::exists(Native("broken.jpg.tmp")));
    std::string log;
    ASSERT_EQ(platform::ReadFile(RawLogPath(), log, 1 << 20), platform::ReadResult::Ok);
    const std::string line =
        "ProcessOneFile '" + Native("broken.png") + "': decode failed (ret=0 valid=0), skip save\n";
    // The whole line must appear. The second search starts one character further on, so it finds a
    // later ProcessOneFile entry but not this one.
    const auto at = log.find(line);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find("ProcessOneFile", at + 1), std::string::npos) << log;
}

TEST_F(PictureConvert, WebpOutputIsResizedWithNoPngLeftBeside) {
    if (platform::FindOnPath("cwebp").empty() || platform::FindOnPath("dwebp").empty())
        GTEST_SKIP() << "the WebP tools are not installed";
    CxImage img = testing::Gradient(40, 20);
    ASSERT_TRUE(img.Save(At("w.png"), kTypePng));
    ASSERT_TRUE(Convert("w.png", "w.webp", L"WebP (*.webp)"));
    CxImage back;
    ConverterOutput out;
    // The result is read back through the helper, which turns the WebP file into a PNG that Load
    // can open.
    ASSERT_TRUE(DecodeWebpWithHelper(At("w.webp"), out, false));
    ASSERT_TRUE(back.Load(platform::FromNativePath(out.path), kTypePng));
    EXPECT_EQ(back.GetWidth(), 20u);
    EXPECT_EQ(back.GetHeight(), 10u);
    // Matching .tmp anywhere in the path also catches an intermediate file with a further ending,
    // such as w.webp.tmp.png.
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST_F(PictureConvert, PreviewShowsThePictureAsItWouldBeSaved) {
    CxImage img = testing::Gradient(40, 20);
    ASSERT_TRUE(img.Save(At("p.png"), kTypePng));
    CxImage shown;
    ASSERT_TRUE(MakePreviewPicture(At("p.png"), L"JPEG (*.jpg)", page_, options_, shown));
    EXPECT_EQ(shown.GetWidth(), 20u);
    EXPECT_EQ(shown.GetHeight(), 10u);
    EXPECT_EQ(shown.GetType(), kTypeJpeg);
    CxImage half = testing::Gradient(40, 20);
    // The reference is resampled with the same interpolation but never goes through JPEG, so the
    // difference measured below is the loss from coding.
    ASSERT_TRUE(half.Resample2(20, 10, options_.m_interpolation, kOverflowRepeat, nullptr, true));
    const int difference = testing::MaxDifference(shown, half);
    EXPECT_GE(difference, 0);
    EXPECT_LE(difference, 40);  // what JPEG coding changes
    // Height priority plays no part: the width decides with keep aspect.
    options_.m_widthInPercent = options_.m_heightInPercent = false;
    // Width 10 is a quarter of 40, so keeping the shape gives height 20 / 4 = 5 and the 15 is
    // ignored. Had the height decided, the width would be 30.
    options_.m_resizeWidth = 10;
    options_.m_resizeHeight = 15;
    page_.keepAspect = true;
    page_.heightPriority = true;
    ASSERT_TRUE(MakePreviewPicture(At("p.png"), L"Original", page_, options_, shown));
    EXPECT_EQ(shown.GetWidth(), 10u);
    EXPECT_EQ(shown.GetHeight(), 5u);
    EXPECT_EQ(shown.GetType(), kTypePng);
    // A file that does not load shows nothing.
    EXPECT_FALSE(MakePreviewPicture(At("missing.png"), L"Original", page_, options_, shown));
    // shown still held the 10 x 5 picture from the call before, so the failing call must empty it
    // as well as answer false.
    EXPECT_FALSE(shown.IsValid());
}

}  // namespace
}  // namespace picture
