// Target file size search and the saving settings.
#include <gtest/gtest.h>

#include <random>

#include "picture/target_size.h"
#include "pictures_support.h"

namespace picture {
namespace {

// Noise compresses badly, so sizes grow clearly with quality and area.
CxImage Noise(std::uint32_t w, std::uint32_t h) {
    CxImage img;
    img.Create(w, h, 24);
    // The fixed seed gives the same noise on every run, so the encoded sizes do not vary between
    // runs.
    std::mt19937 rng(7);
    for (std::uint32_t y = 0; y < h; ++y) {
        std::uint8_t* p = img.GetBits(y);
        for (std::size_t i = 0; i < img.RowBytes(); ++i) p[i] = static_cast<std::uint8_t>(rng());
    }
    return img;
}

TEST(TargetSize, FitsAtTheHighestQuality) {
    CxImage img = testing::Gradient(64, 48);
    // The raw pixels take only 64 * 48 * 3 = 9216 bytes, far below the 1 MiB target, so the search
    // can keep its top quality of 95 and leave the size alone.
    EXPECT_TRUE(FitJpegToTargetSize(img, 1 << 20, 60, kInterpBicubic2));
    EXPECT_EQ(img.GetJpegQuality(), 95);
    EXPECT_EQ(img.GetWidth(), 64u);
}

TEST(TargetSize, HighestQualityThatFits) {
    CxImage img = Noise(64, 64);
    const std::int64_t at60 = GetJpegEncodedSize(img, 60);
    const std::int64_t at95 = GetJpegEncodedSize(img, 95);
    ASSERT_LT(at60, at95);
    // A target midway between the two sizes rules out both ends: 95 is too large and 60 leaves
    // room to spare.
    const std::int64_t target = (at60 + at95) / 2;
    ASSERT_TRUE(FitJpegToTargetSize(img, target, 60, kInterpBicubic2));
    const int q = img.GetJpegQuality();
    EXPECT_GT(q, 60);
    EXPECT_LT(q, 95);
    EXPECT_EQ(img.GetWidth(), 64u);
    EXPECT_LE(GetJpegEncodedSize(img, q), target);
    // One step higher must miss the target, which proves that the search did not stop early.
    EXPECT_GT(GetJpegEncodedSize(img, q + 1), target);
}

TEST(TargetSize, ShrinksUntilItFits) {
    CxImage img = Noise(400, 300);
    // A fifth of the size at the lowest allowed quality cannot be met by quality alone, so the
    // picture has to shrink.
    const std::int64_t target = GetJpegEncodedSize(img, 60) / 5;
    ASSERT_TRUE(FitJpegToTargetSize(img, target, 60, kInterpBilinear));
    EXPECT_LT(img.GetWidth(), 400u);
    EXPECT_GE(img.GetHeight(), 16u);
    EXPECT_LE(GetJpegEncodedSize(img, img.GetJpegQuality()), target);
}

TEST(TargetSize, NothingFitsGivesTheSmallestAllowed) {
    CxImage big = Noise(400, 300);
    EXPECT_FALSE(FitJpegToTargetSize(big, 10, 60, kInterpBilinear));
    EXPECT_EQ(big.GetHeight(), 16u);  // shorter side 16
    // The width follows the aspect and truncates: 400 * 16 / 300 = 21.
    EXPECT_EQ(big.GetWidth(), 21u);
    EXPECT_EQ(big.GetJpegQuality(), 60);
    CxImage tiny = Noise(10, 10);
    EXPECT_FALSE(FitJpegToTargetSize(tiny, 10, 60, kInterpBilinear));
    // The floor of 16 also applies upwards: a 10 x 10 picture that cannot fit ends up enlarged.
    EXPECT_EQ(tiny.GetWidth(), 16u);
    EXPECT_EQ(tiny.GetHeight(), 16u);
    CxImage empty;
    EXPECT_FALSE(FitJpegToTargetSize(empty, 1000, 60, kInterpBilinear));
    CxImage zero = Noise(8, 8);
    EXPECT_FALSE(FitJpegToTargetSize(zero, 0, 60, kInterpBilinear));
    // A target of zero is refused before any resizing, so this picture stays 8 x 8, unlike the
    // tiny one above.
    EXPECT_EQ(zero.GetWidth(), 8u);
}

TEST(SavingSettings, FromTheOptions) {
    app::AppOptions o;
    o.m_jpegQuality = 77;
    o.m_tiffCompression = 5;
    o.m_gifCompression = 2;
    o.m_jpegOptions = 16 | 8;
    o.m_pngInterlace = 1;
    // Zero stands for an unset resolution and comes out as 96, while the other axis keeps its 300.
    o.m_xDpi = 0;
    o.m_yDpi = 300;
    CxImage img = testing::Gradient(4, 4);
    ApplySavingSettings(img, o);
    EXPECT_EQ(img.GetJpegQuality(), 77);
    EXPECT_EQ(img.GetCodecOption(kTypeTiff), 5u);
    EXPECT_EQ(img.GetCodecOption(kTypeGif), 2u);
    // The JPEG flags pass through combined: 16 | 8 = 24.
    EXPECT_EQ(img.GetCodecOption(kTypeJpeg), 24u);
    EXPECT_EQ(img.GetCodecOption(kTypePng), 1u);
    EXPECT_EQ(img.GetXDPI(), 96);
    EXPECT_EQ(img.GetYDPI(), 300);
}

}  // namespace
}  // namespace picture
