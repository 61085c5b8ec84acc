// The transform step over the options record.
#include <gtest/gtest.h>

#include <unistd.h>

#include "picture/transform.h"
#include "pictures_support.h"
#include "platform/path.h"

namespace picture {
namespace {

using testing::Numbered;
using testing::Origin;

// No watermark text: the defaults would draw the text record's box.
app::AppOptions Plain() {
    // Leaves every other option at its default, so each test sees only the settings it makes
    // itself. Clearing the logo path as well keeps a logo from being drawn.
    app::AppOptions o;
    o.m_textWatermark.m_text.clear();
    o.m_logoWatermark.m_logoPath.clear();
    return o;
}

// Each pixel of a Numbered picture is traced back to its source column and row through Origin. The
// manual angle and flip stay set for all three pictures, so a result that used them would break
// the expected mapping.
TEST(Transform, ExifOrientationDecidesWithAutoRotate) {
    app::AppOptions o = Plain();
    o.m_autoRotate = true;
    o.m_rotateAngle = 90;  // ignored with auto-rotation
    o.m_flip = true;
    CxImage five = Numbered(4, 3);
    five.SetExifOrientation(5);
    ASSERT_TRUE(ApplyPictureTransforms(five, 1, 1, o));
    ASSERT_EQ(five.GetWidth(), 3u);
    // Orientation 5 swaps columns and rows: the pixel at x 2, top 1 must come from source column
    // 1, row 2. That is why a 4 x 3 source ends up 3 wide and 4 high.
    for (std::uint32_t top = 0; top < 4; ++top)
        for (std::uint32_t x = 0; x < 3; ++x)
            EXPECT_EQ(Origin(five, x, top), std::make_pair(static_cast<int>(top), static_cast<int>(x)));
    CxImage seven = Numbered(4, 3);
    seven.SetExifOrientation(7);
    ASSERT_TRUE(ApplyPictureTransforms(seven, 1, 1, o));
    // Orientation 7 mirrors over the opposite diagonal, so the top left pixel comes from source
    // column 3, row 2, the bottom right corner.
    for (std::uint32_t top = 0; top < 4; ++top)
        for (std::uint32_t x = 0; x < 3; ++x)  // the other diagonal
            EXPECT_EQ(Origin(seven, x, top),
                      std::make_pair(3 - static_cast<int>(top), 2 - static_cast<int>(x)));
    // No orientation is set on this one. The unchanged result shows that auto-rotation does not
    // fall back to the manual angle of 90 or the flip.
    CxImage one = Numbered(4, 3);
    ASSERT_TRUE(ApplyPictureTransforms(one, 1, 1, o));
    EXPECT_EQ(testing::MaxDifference(one, Numbered(4, 3)), 0);
}

TEST(Transform, ManualAnglesFlipsAndFreeRotation) {
    app::AppOptions o = Plain();
    o.m_rotateAngle = -90;
    CxImage left = Numbered(4, 3), byKit = Numbered(4, 3);
    ASSERT_TRUE(ApplyPictureTransforms(left, 1, 1, o));
    // The kit's own quarter turn serves as the reference, which fixes the sign: a negative angle
    // turns left.
    byKit.RotateLeft();
    EXPECT_EQ(testing::MaxDifference(left, byKit), 0);
    o.m_rotateAngle = 180;
    o.m_mirror = true;
    CxImage half = Numbered(4, 3);
    ASSERT_TRUE(ApplyPictureTransforms(half, 1, 1, o));
    // The half turn brings source column 0, row 2 to the top right corner, and the mirror then
    // moves it to the top left. Both orders give this result, so the check does not pin down which
    // step runs first.
    EXPECT_EQ(Origin(half, 0, 0), std::make_pair(0, 2));  // half turn, then mirror: a flip
    // Starts again from the plain options, or the 180 degrees and the mirror from above would be
    // applied here too.
    o = Plain();
    o.m_freeAngle = 30;
    o.m_rotateInterpolation = kInterpBilinear;
    o.m_rotateOverflow = kOverflowRepeat;
    o.m_rotateFillChoice = 1;
    CxImage free = testing::Flat(40, 20, MakeRgbQuad(200, 200, 200));
    ASSERT_TRUE(ApplyPictureTransforms(free, 1, 1, o));
    // A 40 x 20 picture turned by 30 degrees needs about 40 * 0.866 + 20 * 0.5 = 44.6 columns, so
    // the result has to grow.
    EXPECT_GT(free.GetWidth(), 40u);
    // The corners of the enlarged picture lie outside the turned rectangle, so pixel (0, 0) shows
    // the fill and not the grey of the source.
    EXPECT_EQ(free.GetPixelColor(0, 0, false), MakeRgbQuad(0, 0, 0, 0));  // black fill
    o.m_rotateFillChoice = 0;                                             // the bottom-left pixel's colour
    CxImage bl = testing::Flat(40, 20, MakeRgbQuad(200, 200, 200));
    // Only this one pixel differs from the grey, so finding its colour in the new corner proves
    // where the fill was taken from.
    bl.SetPixelColor(0, 0, MakeRgbQuad(10, 20, 30));
    ASSERT_TRUE(ApplyPictureTransforms(bl, 1, 1, o));
    EXPECT_EQ(bl.GetPixelColor(0, 0, false), MakeRgbQuad(10, 20, 30, 0));
}

// The text is empty in every row, so the two text colours decide the depth even when nothing is
// drawn.
TEST(Transform, DepthIsRaisedUnlessBothTextColoursAreGreyOrTheTypeIsGif) {
    struct Row {
        app::ColorRef text, box;
        ImageType type;
        std::uint32_t bpp;
    };
    // All rows start from an 8-bit palette picture. The second has a coloured text and the third a
    // box that is off grey by blue alone, and either is enough to raise the depth to 24. The last
    // has the same colours as the second but stays at 8 because of its type.
    const Row rows[] = {
        {app::Rgb(0, 0, 0), app::Rgb(255, 255, 255), kTypePng, 8},
        {app::Rgb(255, 0, 0), app::Rgb(255, 255, 255), kTypePng, 24},
        {app::Rgb(0, 0, 0), app::Rgb(0, 0, 9), kTypeBmp, 24},
        {app::Rgb(255, 0, 0), app::Rgb(255, 255, 255), kTypeGif, 8},
    };
    for (const Row& r : rows) {
        app::AppOptions o = Plain();
        o.m_textWatermark.m_textColour = r.text;
        o.m_textWatermark.m_backgroundColour = r.box;
        // The transform changes the picture in place, so each row needs a new one.
        CxImage img = testing::Indexed(8, 8, 8);
        img.SetType(r.type);
        ASSERT_TRUE(ApplyPictureTransforms(img, 1, 1, o));
        EXPECT_EQ(img.GetBpp(), r.bpp);
    }
}

TEST(Transform, TextIsMeasuredAndDrawnAtItsPosition) {
    app::WatermarkSettings t = app::WatermarkSettings::TextDefaults();
    t.m_font.faceName = L"DejaVu Sans";
    t.m_text = L"one\r\nthree\r\ntwo";
    const auto [w, h] = MeasureWatermarkText(t);
    t.m_text = L"three";
    const auto [w1, h1] = MeasureWatermarkText(t);
    // The widest line sets the width, so three lines with "three" among them measure the same as
    // "three" alone.
    EXPECT_EQ(w, w1);
    // Multiplying crosswise compares the ratio 5 to 3 in whole numbers, without a division that
    // could round. Three lines take five line heights and one line takes three, so two are added
    // to the text in both cases.
    EXPECT_EQ(h * 3, h1 * 5);  // five line heights against three
    t.m_text.clear();
    EXPECT_EQ(MeasureWatermarkText(t), std::make_pair(0, 0));

    app::AppOptions o = Plain();
    o.m_textWatermark = app::WatermarkSettings::TextDefaults();
    o.m_textWatermark.m_text = L"Hi";
    o.m_textWatermark.m_backgroundBox = true;
    o.m_textWatermark.m_position = app::kBottomRight;
    CxImage img = testing::Flat(300, 200, MakeRgbQuad(0, 0, 0));
    ASSERT_TRUE(ApplyPictureTransforms(img, 1, 1, o));
    // White box at 70 percent picture colour: 255 * 0.3.
    EXPECT_NEAR(img.GetPixelColor(299, 0).red, 77, 1);
    // Rows count from the bottom, so (299, 199) is the top right corner. With both other corners
    // still black, the box is shown to cover only its own part of the picture.
    EXPECT_EQ(img.GetPixelColor(0, 0).red, 0);
    EXPECT_EQ(img.GetPixelColor(299, 199).red, 0);
    // A text of blanks is still drawn (its box shows).
    o.m_textWatermark.m_text = L"   ";
    o.m_textWatermark.m_position = app::kTopLeft;
    CxImage blanks = testing::Flat(300, 200, MakeRgbQuad(0, 0, 0));
    ASSERT_TRUE(ApplyPictureTransforms(blanks, 1, 1, o));
    // Row 198 of 200 is the second from the top, which puts this pixel just inside the top left
    // corner. The expected 77 is the same box blend as above.
    EXPECT_NEAR(blanks.GetPixelColor(1, 198).red, 77, 1);
}

// Gives each test a 20 x 10 white logo in a temporary folder. On a black picture WhiteBox then
// finds exactly where the logo was drawn.
class LogoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        path_ = platform::FromNativePath(dir_.path() + "/logo.png");
        WriteLogo(MakeRgbQuad(255, 255, 255));
    }
    // A failed ASSERT leaves only this helper. In SetUp that still keeps the test body from
    // running, but when a test calls it directly the test goes on after the failure.
    void WriteLogo(RgbQuad c) { ASSERT_TRUE(testing::Flat(20, 10, c).Save(path_, kTypePng)); }
    app::AppOptions Options(std::int32_t position) {
        app::AppOptions o = Plain();
        o.m_logoWatermark = app::WatermarkSettings::LogoDefaults();
        o.m_logoWatermark.m_logoPath = path_;
        // At transparency 0 the logo is drawn at full strength, well over the threshold of 128 in
        // WhiteBox.
        o.m_logoWatermark.m_transparency = 0;
        o.m_logoWatermark.m_position = position;
        return o;
    }
    // Bounding box of the white pixels, as (left, bottom, right, top) in bottom-up rows.
    static std::array<int, 4> WhiteBox(const CxImage& img) {
        // Start values that any white pixel replaces. If there is none they are returned as they
        // are and match no expected box.
        std::array<int, 4> b = {100000, 100000, -1, -1};
        for (std::uint32_t y = 0; y < img.GetHeight(); ++y)
            for (std::uint32_t x = 0; x < img.GetWidth(); ++x)
                if (img.GetPixelColor(x, y).red > 128) {
                    b[0] = std::min<int>(b[0], x), b[1] = std::min<int>(b[1], y);
                    b[2] = std::max<int>(b[2], x), b[3] = std::max<int>(b[3], y);
                }
        return b;
    }
    platform::TempFolder dir_{"logo"};
    std::wstring path_;
};

TEST_F(LogoTest, PositionsOffsetsAndScale) {
    struct Row {
        std::int32_t position;
        std::array<int, 4> box;
    };
    // The edges are inclusive. On 100 x 60 the right-hand logo starts at 100 - 20 = 80, the top
    // one at 60 - 10 = 50, and the centred one at (80 / 2, 50 / 2) = (40, 25).
    const Row rows[] = {
        {app::kBottomLeft, {0, 0, 19, 9}}, {app::kBottomRight, {80, 0, 99, 9}},
        {app::kTopLeft, {0, 50, 19, 59}},  {app::kTopRight, {80, 50, 99, 59}},
        {app::kCenter, {40, 25, 59, 34}},  {app::kTopCenter, {40, 50, 59, 59}},
    };
    for (const Row& r : rows) {
        CxImage img = testing::Flat(100, 60, MakeRgbQuad(0, 0, 0));
        ASSERT_TRUE(ApplyPictureTransforms(img, 1, 1, Options(r.position)));
        EXPECT_EQ(WhiteBox(img), r.box) << r.position;
    }
    // A positive offset moves the logo right and up.
    app::AppOptions o = Options(app::kBottomLeft);
    o.m_logoWatermark.m_offsetX = 5;
    o.m_logoWatermark.m_offsetY = 7;
    CxImage moved = testing::Flat(100, 60, MakeRgbQuad(0, 0, 0));
    ASSERT_TRUE(ApplyPictureTransforms(moved, 1, 1, o));
    EXPECT_EQ(WhiteBox(moved), (std::array<int, 4>{5, 7, 24, 16}));
    // Half scale both ways: half-size logo, halved offsets.
    CxImage half = testing::Flat(50, 30, MakeRgbQuad(0, 0, 0));
    ASSERT_TRUE(ApplyPictureTransforms(half, 0.5, 0.5, o));
    // The logo shrinks to 10 x 5 and the offsets 2.5 and 3.5 are cut to 2 and 3, so the box runs
    // from 2 to 11 and from 3 to 7.
    EXPECT_EQ(WhiteBox(half), (std::array<int, 4>{2, 3, 11, 7}));
    // One scale of exactly 1: the logo keeps its size.
    CxImage oneWay = testing::Flat(100, 30, MakeRgbQuad(0, 0, 0));
    ASSERT_TRUE(ApplyPictureTransforms(oneWay, 1, 0.5, Options(app::kBottomLeft)));
    EXPECT_EQ(WhiteBox(oneWay), (std::array<int, 4>{0, 0, 19, 9}));
}

TEST_F(LogoTest, TransparencyUnknownTypeAndReloadAfterChange) {
    app::AppOptions o = Options(app::kBottomLeft);
    o.m_logoWatermark.m_transparency = 20;  // level 204
    CxImage img = testing::Flat(40, 20, MakeRgbQuad(0, 0, 0));
    ASSERT_TRUE(ApplyPictureTransforms(img, 1, 1, o));
    // 80 percent of 255 is 204, and white at that level over black gives 204 again.
    EXPECT_EQ(img.GetPixelColor(0, 0).red, 255 * 204 / 255);
    o.m_logoWatermark.m_logoPath = path_ + L".xyz";
    CxImage untouched = testing::Flat(40, 20, MakeRgbQuad(0, 0, 0));
    // A logo path of unknown type is no error: the call succeeds and the picture stays black.
    EXPECT_TRUE(ApplyPictureTransforms(untouched, 1, 1, o));
    EXPECT_EQ(untouched.GetPixelColor(0, 0).red, 0);
    // A changed file is decoded again.
    usleep(20000);
    // Same path and size as the white logo, so a copy kept from the first call would still look
    // right by name. The pause before it gives the file a later modification time.
    WriteLogo(MakeRgbQuad(0, 255, 0));
    CxImage green = testing::Flat(40, 20, MakeRgbQuad(0, 0, 0));
    ASSERT_TRUE(ApplyPictureTransforms(green, 1, 1, Options(app::kBottomLeft)));
    EXPECT_EQ(green.GetPixelColor(0, 0).green, 255);
    // White has a green value of 255 too, so it is the red value that tells the new logo from the
    // old one.
    EXPECT_EQ(green.GetPixelColor(0, 0).red, 0);
}

TEST(Transform, GreyColourTest) {
    EXPECT_TRUE(IsGreyColour(app::Rgb(7, 7, 7)));
    // There is no tolerance: a difference of one step in a single channel already makes a colour
    // count as not grey.
    EXPECT_FALSE(IsGreyColour(app::Rgb(7, 7, 8)));
}

}  // namespace
}  // namespace picture
