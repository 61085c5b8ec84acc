// Geometry, colour, compositing and text of the kit.
#include <gtest/gtest.h>

#include "picture/kit/ximage.h"
#include "pictures_support.h"

namespace picture {
namespace {

using testing::Numbered;
using testing::Origin;

TEST(KitGeometry, QuarterTurnsFlipsAndTransposition) {
    // Every pixel of a Numbered picture carries its own position, which Origin reads back, with y
    // counted from the top. Unequal sides make a missing swap of width and height visible.
    const CxImage src = Numbered(5, 3);
    CxImage r = src;
    ASSERT_TRUE(r.RotateRight());
    ASSERT_EQ(r.GetWidth(), 3u);
    ASSERT_EQ(r.GetHeight(), 5u);
    EXPECT_EQ(Origin(r, 0, 0), std::make_pair(0, 2));  // bottom-left comes to the top-left
    EXPECT_EQ(Origin(r, 2, 0), std::make_pair(0, 0));
    CxImage l = src;
    ASSERT_TRUE(l.RotateLeft());
    EXPECT_EQ(Origin(l, 0, 0), std::make_pair(4, 0));  // top-right comes to the top-left
    // A right turn and a mirror transpose: (x, y) ends at (y, x).
    CxImage t = src;
    // On this 5 x 3 picture a right turn sends (x, y) to (2 - y, x), and the mirror turns 2 - y
    // into y.
    ASSERT_TRUE(t.RotateRight() && t.Mirror());
    for (std::uint32_t top = 0; top < 5; ++top)
        for (std::uint32_t x = 0; x < 3; ++x)
            EXPECT_EQ(Origin(t, x, top), std::make_pair(static_cast<int>(top), static_cast<int>(x)));
    CxImage h = src;
    ASSERT_TRUE(h.Rotate180());
    EXPECT_EQ(Origin(h, 0, 0), std::make_pair(4, 2));
    CxImage f = src;
    f.AlphaCreate();
    // The kit's own y counts from the bottom, so the top row is GetHeight() - 1. After the flip
    // the same pixel is found at y = 0.
    f.AlphaSet(0, f.GetHeight() - 1, 9);  // top-left
    ASSERT_TRUE(f.Flip());
    EXPECT_EQ(Origin(f, 0, 0), std::make_pair(0, 2));
    EXPECT_EQ(f.AlphaGet(0, 0), 9);  // alpha travels with its pixel
}

TEST(KitGeometry, CropCountsFromTheTopExpandPadsWithColour) {
    CxImage img = Numbered(6, 5);
    // Left, top, right, bottom, where right and bottom are not included: 4 - 1 = 3 wide and 5 - 2
    // = 3 high.
    ASSERT_TRUE(img.Crop(1, 2, 4, 5));
    EXPECT_EQ(img.GetWidth(), 3u);
    EXPECT_EQ(img.GetHeight(), 3u);
    EXPECT_EQ(Origin(img, 0, 0), std::make_pair(1, 2));
    EXPECT_FALSE(img.Crop(2, 2, 2, 3));  // empty
    const RgbQuad red = MakeRgbQuad(255, 0, 0);
    // Left, top, right, bottom margins: 2 + 3 + 3 = 8 wide and 1 + 3 + 4 = 8 high. The old
    // top-left pixel moves to (2, 1), which tells the left and top margins from the others.
    ASSERT_TRUE(img.Expand(2, 1, 3, 4, red));
    EXPECT_EQ(img.GetWidth(), 8u);
    EXPECT_EQ(img.GetHeight(), 8u);
    EXPECT_EQ(Origin(img, 2, 1), std::make_pair(1, 2));
    EXPECT_EQ(img.GetPixelColor(0, 0, false), MakeRgbQuad(255, 0, 0, 0));
    CxImage pal = testing::Indexed(4, 4, 4);
    ASSERT_TRUE(pal.Expand(1, 1, 1, 1, MakeRgbQuad(1, 2, 3)));
    EXPECT_EQ(pal.GetBpp(), 24u);  // the colour is not in the palette
    EXPECT_EQ(pal.GetPixelColor(0, 0, false), MakeRgbQuad(1, 2, 3, 0));
}

TEST(KitGeometry, ThumbnailGivesExactlyTheCanvas) {
    CxImage img = testing::Gradient(400, 100);
    ASSERT_TRUE(img.Thumbnail(50, 50, MakeRgbQuad(0, 0, 255)));
    EXPECT_EQ(img.GetWidth(), 50u);
    EXPECT_EQ(img.GetHeight(), 50u);
    // 400 x 100 keeps its shape and becomes 50 x 13, so rows 0 and 49 are padding while row 25
    // crosses the picture.
    EXPECT_EQ(img.GetPixelColor(25, 0, false), MakeRgbQuad(0, 0, 255, 0));  // below the 50 x 13 picture
    EXPECT_NE(img.GetPixelColor(25, 25, false), MakeRgbQuad(0, 0, 255, 0));
    CxImage small = testing::Gradient(10, 10);
    ASSERT_TRUE(small.Thumbnail(30, 20, MakeRgbQuad(0, 0, 0)));
    EXPECT_EQ(small.GetWidth(), 30u);
    EXPECT_EQ(small.GetHeight(), 20u);
}

TEST(KitGeometry, FreeRotation) {
    const CxImage src = Numbered(6, 4);
    CxImage exact = src, turned = src;
    // Positive angles turn to the left. A quarter turn has to equal RotateLeft pixel for pixel, so
    // the bicubic filter must not soften it.
    ASSERT_TRUE(exact.Rotate2(90, kInterpBicubic, kOverflowRepeat, nullptr, true, false));
    ASSERT_TRUE(turned.RotateLeft());
    EXPECT_EQ(testing::MaxDifference(exact, turned), 0);
    CxImage diag = testing::Gradient(100, 50);
    const RgbQuad fill = MakeRgbQuad(0, 255, 0, 128);
    ASSERT_TRUE(diag.Rotate2(45, kInterpBilinear, kOverflowRepeat, &fill, true, false));
    // 70.71 + 35.36 = 106.07, rounded up so that no corner is cut off.
    EXPECT_EQ(diag.GetWidth(), 107u);  // ceil(100 cos 45 + 50 sin 45)
    EXPECT_EQ(diag.GetHeight(), 107u);
    EXPECT_EQ(diag.GetPixelColor(0, 0), fill);
    CxImage keep = testing::Gradient(100, 50);
    // The last argument keeps the original size; without it the picture would grow. For the -90
    // turn below it means staying 100 wide instead of becoming 50.
    ASSERT_TRUE(keep.Rotate2(30, kInterpBicubic2, kOverflowMirror, nullptr, true, true));
    EXPECT_EQ(keep.GetWidth(), 100u);
    EXPECT_EQ(keep.GetHeight(), 50u);
    CxImage keep90 = testing::Gradient(100, 50);
    ASSERT_TRUE(keep90.Rotate2(-90, kInterpNearest, kOverflowColour, nullptr, true, true));
    EXPECT_EQ(keep90.GetWidth(), 100u);
}

TEST(KitColour, GreyStretchAndDepth) {
    CxImage img;
    img.Create(4, 1, 24);
    img.SetPixelColor(0, 0, MakeRgbQuad(50, 50, 50));
    img.SetPixelColor(1, 0, MakeRgbQuad(200, 200, 200));
    img.SetPixelColor(2, 0, MakeRgbQuad(125, 125, 125));
    img.SetPixelColor(3, 0, MakeRgbQuad(200, 50, 50));
    CxImage stretched = img;
    ASSERT_TRUE(stretched.HistogramStretch(0));
    EXPECT_EQ(stretched.GetPixelColor(0, 0).red, 0);
    EXPECT_EQ(stretched.GetPixelColor(1, 0).red, 255);
    // The range 50 to 200 is spread over 0 to 255: (125 - 50) * 255 / 150 = 127.5, cut to 127.
    EXPECT_EQ(stretched.GetPixelColor(2, 0).red, 127);
    ASSERT_TRUE(img.GrayScale());
    EXPECT_EQ(img.GetBpp(), 8u);
    EXPECT_TRUE(img.IsGrayScale());
    // Weights of 30, 59 and 11 percent: (6000 + 2950 + 550) / 100 = 95.
    EXPECT_EQ(img.GetPixelColor(3, 0).red, (200 * 30 + 50 * 59 + 50 * 11) / 100);
    ASSERT_TRUE(img.IncreaseBpp(24));
    EXPECT_EQ(img.GetBpp(), 24u);
    EXPECT_EQ(img.GetPixelColor(1, 0, false), MakeRgbQuad(200, 200, 200, 0));
}

TEST(KitMix, ScreenBlendsByAlphaAndReadsOutsideAsTransparent) {
    CxImage pic = testing::Flat(10, 10, MakeRgbQuad(255, 255, 255));
    CxImage logo = testing::Flat(4, 3, MakeRgbQuad(0, 0, 0));
    logo.AlphaCreate();
    // 204 of 255 covers four fifths, so black over white leaves 255 - 204 = 51.
    logo.AlphaSet(204);
    // Logo's bottom-left lands at (2, 1): offsets -2, -1.
    pic.Mix(logo, kOpScreen, -2, -1, false, true);
    // The 4 x 3 logo covers x 2 to 5 and y 1 to 3. The first and last of these five pixels lie
    // just outside it and have to stay white, as does (6, 3).
    EXPECT_EQ(pic.GetPixelColor(1, 1).red, 255);
    EXPECT_EQ(pic.GetPixelColor(2, 1).red, 255 * 51 / 255);
    EXPECT_EQ(pic.GetPixelColor(5, 3).red, 255 * 51 / 255);
    EXPECT_EQ(pic.GetPixelColor(6, 3).red, 255);
    EXPECT_EQ(pic.GetPixelColor(5, 4).red, 255);
    // The logo's alpha is used for blending but must not give the target an alpha channel.
    EXPECT_FALSE(pic.HasAlpha());
    // Destination copy: source pixels, except where the source is transparent.
    CxImage dst = testing::Flat(3, 3, MakeRgbQuad(9, 9, 9));
    CxImage src = testing::Flat(3, 3, MakeRgbQuad(1, 2, 3));
    src.AlphaCreate();
    src.AlphaSet(0, 0, 0);
    dst.Mix(src, kOpDstCopy, 0, 0, false, true);
    EXPECT_EQ(dst.GetPixelColor(0, 0).red, 9);
    EXPECT_EQ(dst.GetPixelColor(1, 1).red, 1);
    // Huge offsets touch nothing.
    dst.Mix(src, kOpScreen, -1000000, 1000000, true, true);
    dst.Mix(src, kOpScreen, 1000000, -1000000, true, false);
    EXPECT_EQ(dst.GetPixelColor(1, 1).red, 1);
}

TEST(KitText, DrawsInsideTheBoxAndAligns) {
    KitFont font;
    font.face = L"DejaVu Sans";
    font.height = 20;
    std::int32_t w = 0, h = 0;
    ASSERT_TRUE(CxImage::MeasureText(L"Hello", font, w, h));
    EXPECT_GT(w, 20);
    EXPECT_GE(h, 20);
    TextInfo info;
    info.text = L"Hello\r\nWorld";
    info.font = font;
    info.textColour = MakeRgbQuad(0, 0, 0);
    info.box = true;
    info.boxColour = MakeRgbQuad(255, 0, 0);
    info.boxOpacity = 0.5f;
    CxImage img = testing::Flat(200, 100, MakeRgbQuad(0, 0, 255));
    // DrawStringEx counts y from the top but GetPixelColor from the bottom, so row 89 from the top
    // is read as 100 - 1 - 89 = 10.
    ASSERT_TRUE(img.DrawStringEx(10, 90, info));  // box bottom-left at (10, 90) from the top
    // Box pixels keep half the blue and take half the red.
    const RgbQuad corner = img.GetPixelColor(11, 100 - 1 - 89);
    EXPECT_NEAR(corner.red, 128, 1);
    EXPECT_NEAR(corner.blue, 128, 1);
    EXPECT_EQ(img.GetPixelColor(5, 100 - 1 - 89).blue, 255);   // left of the box
    EXPECT_EQ(img.GetPixelColor(11, 100 - 1 - 95).blue, 255);  // below it
    // The background has blue 255 and the box about 128, so blue 0 can only come from the black
    // text. Softened glyph edges are not counted.
    int dark = 0;
    for (std::uint32_t y = 0; y < 100; ++y)
        for (std::uint32_t x = 0; x < 200; ++x) dark += img.GetPixelColor(x, y).blue == 0;
    EXPECT_GT(dark, 30);  // glyph pixels in the text colour
    // Right alignment puts the box's right edge at x, never left of 0.
    CxImage right = testing::Flat(200, 100, MakeRgbQuad(0, 0, 255));
    info.align = 2;
    // "Hello" alone is more than 20 pixels wide, so a box ending at x = 20 would start left of the
    // picture. It is moved to start at column 0, which is the column checked.
    ASSERT_TRUE(right.DrawStringEx(20, 90, info));
    EXPECT_NEAR(right.GetPixelColor(0, 100 - 1 - 89).red, 128, 1);
}

}  // namespace
}  // namespace picture
