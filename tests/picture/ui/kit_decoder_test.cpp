/*
 * Tests the way a picture takes from a file through the kit's bottom-up image into the preview's
 * top-down RGB rows, and back. The first test converts in memory only; the second writes a PNG,
 * decodes it and applies the options. Those options are one shared record, so that test resets it
 * before and after.
 */
#include "picture/ui/kit_preview_decoder.h"

#include <gtest/gtest.h>

#include "generated_pictures.h"
#include "picture_ui_support.h"
#include "platform/path.h"

namespace picture {
namespace {

// Saves a test picture through the kit, as a user's file would be.
std::wstring SaveAsPng(const PreviewImage& p, const platform::TempFolder& folder, const char* name) {
    CxImage image;
    // EXPECT is used because ASSERT cannot return from a function that has a value to return.
    EXPECT_TRUE(FromPreviewImage(p, image));
    const std::wstring path = platform::FromNativePath(folder.path() + "/" + name);
    EXPECT_TRUE(image.Save(path, kTypePng));
    return path;
}

TEST(KitPreviewDecoder, PicturesCrossBetweenTheKitAndThePreviewRowForRow) {
    // 2 x 2, top row red and green, bottom row blue and white.
    PreviewImage p;
    ASSERT_TRUE(p.Create(2, 2));
    // Four different colours, so a flipped row order, swapped columns or swapped channels would
    // each be noticed.
    const std::uint8_t rows[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    std::copy(std::begin(rows), std::end(rows), p.rgb.begin());
    p.xDpi = 300;
    p.exifOrientation = 6;
    CxImage image;
    ASSERT_TRUE(FromPreviewImage(p, image));
    // The kit counts rows from the bottom.
    EXPECT_EQ(image.GetPixelColor(0, 1, false), MakeRgbQuad(255, 0, 0));
    EXPECT_EQ(image.GetPixelColor(0, 0, false), MakeRgbQuad(0, 0, 255));
    EXPECT_EQ(image.GetExifOrientation(), 6);
    PreviewImage back;
    ASSERT_TRUE(ToPreviewImage(image, back));
    EXPECT_EQ(back.rgb, p.rgb);
    EXPECT_EQ(back.xDpi, 300);
    EXPECT_EQ(back.exifOrientation, 6);

    // A palette picture arrives in its colours.
    CxImage grey;
    ASSERT_TRUE(grey.Create(3, 1, 8));
    grey.SetGrayPalette();
    grey.SetPixelIndex(2, 0, 200);
    ASSERT_TRUE(ToPreviewImage(grey, back));
    // Bytes 6 to 8 are the third pixel, and index 200 of the grey palette stands for the level
    // 200.
    EXPECT_EQ(back.rgb[6], 200);
    EXPECT_EQ(back.rgb[8], 200);
    EXPECT_FALSE(ToPreviewImage(CxImage(), back));
    // The target still held the grey picture, so a refused conversion has to empty it.
    EXPECT_TRUE(back.empty());
}

TEST(KitPreviewDecoder, DecodesFilesAndAppliesTheOptions) {
    picture_test::ResetOptions();
    platform::TempFolder folder("kitprev");
    ASSERT_TRUE(folder.ok());
    const std::wstring png = SaveAsPng(picture_test::Plain(40, 20, 200, 40, 40), folder, "red.png");
    KitPreviewDecoder decoder;
    EXPECT_EQ(decoder.TypeOf(png), kTypePng);
    EXPECT_EQ(decoder.TypeOf(L"/x/logo.xyz"), kTypeUnknown);
    PreviewImage p;
    ASSERT_TRUE(decoder.Decode(png, p));
    EXPECT_EQ(p.width, 40u);
    EXPECT_EQ(p.height, 20u);
    EXPECT_EQ(p.rgb[0], 200);
    EXPECT_FALSE(decoder.Decode(platform::FromNativePath(folder.path() + "/missing.png"), p));

    app::AppOptions::Instance().m_grayscale = true;
    ASSERT_TRUE(decoder.Decode(png, p));
    decoder.ApplyTransforms(p, 1.0, 1.0);
    // The source colour is 200, 40, 40, so equal channels can only come from the grayscale option.
    EXPECT_EQ(p.rgb[0], p.rgb[1]);
    EXPECT_EQ(p.rgb[1], p.rgb[2]);
    picture_test::ResetOptions();
}

}  // namespace
}  // namespace picture
