// Resampling sweeps: every size pair of a small set, every method and
// overflow, with and without averaging. Exact output sizes, no access out of
// bounds (ASan), and a flat grey stays exactly that grey wherever the edges
// read picture pixels (wrap, repeat, mirror).
#include <gtest/gtest.h>

#include "picture/kit/ximage.h"
#include "pictures_support.h"

namespace picture {
namespace {

// All three channels are equal, so a test may check just one of them.
constexpr RgbQuad kGrey = MakeRgbQuad(117, 117, 117);

// The zero fourth byte matches reads made with alpha off (the `false` argument). A picture without
// pixels also counts as flat, so callers check the size separately.
bool IsFlat(const CxImage& img, RgbQuad c) {
    for (std::uint32_t y = 0; y < img.GetHeight(); ++y)
        for (std::uint32_t x = 0; x < img.GetWidth(); ++x)
            if (img.GetPixelColor(x, y, false) != MakeRgbQuad(c.red, c.green, c.blue, 0)) return false;
    return true;
}

// The sweeps run overflow values 1 to 6. Only these three modes must give pure grey, because edge
// samples then come from the picture. With the others a different colour may be mixed in at the
// border.
bool EdgesReadPicture(std::int32_t overflow) {
    return overflow == kOverflowWrap || overflow == kOverflowRepeat || overflow == kOverflowMirror;
}

TEST(ResampleSweep, SmallSizesEveryMethodAndOverflow) {
    int failures = 0;
    for (std::int32_t method = 1; method <= 18; ++method) {
        for (std::int32_t overflow = 1; overflow <= 6; ++overflow) {
            for (std::uint32_t sw = 1; sw <= 17; ++sw) {
                // 5 and 17 share no factor, so each height from 1 to 17 comes up once as the width
                // runs: width 1 gives 6, width 10 gives 17, width 17 gives 1. This covers 17 mixed
                // shapes instead of all 289.
                const std::uint32_t sh = (sw * 5) % 17 + 1;
                const CxImage grey = testing::Flat(sw, sh, kGrey);
                for (std::uint32_t dw = 1; dw <= 17; ++dw) {
                    // The same trick with another factor, so equal widths mostly differ in height:
                    // target 1 is 4 high, target 11 is 17 high.
                    const std::uint32_t dh = (dw * 3) % 17 + 1;
                    for (bool noAveraging : {false, true}) {
                        CxImage out;
                        // A fresh copy for each call keeps one resampling from affecting the next.
                        CxImage src = grey;
                        ASSERT_TRUE(src.Resample2(dw, dh, method, overflow, &out, noAveraging));
                        if (out.GetWidth() != dw || out.GetHeight() != dh) ++failures;
                        if (EdgesReadPicture(overflow) && !IsFlat(out, kGrey)) {
                            ADD_FAILURE() << "method " << method << " overflow " << overflow << " " << sw
                                          << "x" << sh << " -> " << dw << "x" << dh;
                            ++failures;
                        }
                        if (failures > 5) return;
                    }
                }
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST(ResampleSweep, ExtremeRatiosEveryMethodAndOverflow) {
    // The height stays 2 in both directions, so only the horizontal ratio is extreme: 4000 columns
    // fall into one, or one column feeds 4000.
    const CxImage wide = testing::Flat(4000, 2, kGrey);
    const CxImage narrow = testing::Flat(1, 2, kGrey);
    for (std::int32_t method = 1; method <= 18; ++method) {
        for (std::int32_t overflow = 1; overflow <= 6; ++overflow) {
            for (bool noAveraging : {false, true}) {
                CxImage a = wide, b = narrow, outA, outB;
                ASSERT_TRUE(a.Resample2(1, 2, method, overflow, &outA, noAveraging));
                ASSERT_TRUE(b.Resample2(4000, 2, method, overflow, &outB, noAveraging));
                EXPECT_EQ(outA.GetWidth(), 1u);
                EXPECT_EQ(outB.GetWidth(), 4000u);
                if (EdgesReadPicture(overflow)) {
                    EXPECT_TRUE(IsFlat(outA, kGrey)) << method << "/" << overflow;
                    EXPECT_TRUE(IsFlat(outB, kGrey)) << method << "/" << overflow;
                }
            }
        }
    }
}

// Real content: a gradient keeps its ends and stays monotone under the
// smoothing kernels, and nothing brightens a flat picture with alpha.
TEST(Resample, GradientAndAlphaSurviveEveryMethod) {
    CxImage ramp;
    ramp.Create(64, 4, 24);
    for (std::uint32_t x = 0; x < 64; ++x)
        for (std::uint32_t y = 0; y < 4; ++y) {
            // The values run from 0 to 252 in steps of 4, so the cast never wraps.
            const auto v = static_cast<std::uint8_t>(x * 4);
            ramp.SetPixelColor(x, y, MakeRgbQuad(v, v, v));
        }
    ramp.AlphaCreate();
    ramp.AlphaSet(200);
    for (std::int32_t method = 1; method <= 18; ++method) {
        CxImage src = ramp, out;
        // Each output column spans about 2.8 source columns. Column 0 therefore draws on values
        // near 0 to 8 and column 22 on about 244 to 252. The limits 40 and 210 leave room for wide
        // kernels.
        ASSERT_TRUE(src.Resample2(23, 3, method, kOverflowRepeat, &out));
        ASSERT_TRUE(out.HasAlpha());
        EXPECT_EQ(out.AlphaGet(11, 1), 200) << method;
        EXPECT_LT(out.GetPixelColor(0, 1).red, 40) << method;
        EXPECT_GT(out.GetPixelColor(22, 1).red, 210) << method;
    }
    // Kernels with negative weights can overshoot where the ramp meets the repeated edge, so
    // rising order is asked of these five alone. Equal neighbours are allowed, since 100 columns
    // come from 64.
    for (std::int32_t method :
         {kInterpBilinear, kInterpBspline, kInterpGaussian, kInterpBox, kInterpQuadratic}) {
        CxImage src = ramp, out;
        ASSERT_TRUE(src.Resample2(100, 3, method, kOverflowRepeat, &out));
        for (std::uint32_t x = 1; x < 100; ++x)
            EXPECT_GE(out.GetPixelColor(x, 1).red, out.GetPixelColor(x - 1, 1).red) << method << " at " << x;
    }
}

TEST(Resample, RefusesEmptyAndOversizedTargets) {
    CxImage img = testing::Flat(4, 4, kGrey);
    // The cases are a zero side, a negative side, one side too long, and sides that are each
    // shorter than 40000 but make 400 million pixels.
    for (auto [w, h] :
         {std::pair<std::int64_t, std::int64_t>{0, 5}, {5, 0}, {-5, 5}, {40000, 1}, {20000, 20000}}) {
        EXPECT_FALSE(img.Resample2(w, h, kInterpBicubic2, kOverflowRepeat)) << w << "x" << h;
        EXPECT_FALSE(img.ResampleFast(w, h)) << w << "x" << h;
        // No output picture was passed, so a refusal must leave the source itself as it was.
        EXPECT_EQ(img.GetWidth(), 4u);
    }
}

TEST(Resample, FastIsNearestPixelAndKeepsPalette) {
    CxImage img = testing::Indexed(4, 2, 8);
    CxImage out;
    ASSERT_TRUE(img.ResampleFast(8, 4, &out));
    EXPECT_EQ(out.GetBpp(), 8u);
    // Comparing indexes rather than colours shows that nothing was blended: output (5, 3) must
    // hold the index of source (2, 1).
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 8; ++x)
            EXPECT_EQ(out.GetPixelIndex(x, y), img.GetPixelIndex(x / 2, y / 2));
}

TEST(PointSampler, FlatGreyAndOverflowReads) {
    const CxImage img = testing::Flat(5, 4, kGrey);
    const RgbQuad fill = MakeRgbQuad(1, 2, 3, 255);
    for (std::int32_t method = 1; method <= 18; ++method) {
        for (std::int32_t overflow : {kOverflowWrap, kOverflowRepeat, kOverflowMirror}) {
            // With columns 0 to 4, these points lie far left, on the left border, on a pixel,
            // between pixels, on the right border and far right.
            for (double x : {-3.7, -0.5, 0.0, 1.25, 4.5, 9.0}) {
                const RgbQuad c = img.GetPixelColorInterpolated(x, 1.5, method, overflow, nullptr);
                EXPECT_EQ(c.red, kGrey.red) << method << "/" << overflow << " at " << x;
            }
        }
        // Here a fill colour is given, and outside the picture it must win over the repeated edge
        // pixel.
        EXPECT_EQ(img.GetPixelColorInterpolated(-2, -2, method, kOverflowRepeat, &fill), fill);
        // 1e300 fits no integer type, and converting it directly would be undefined behaviour, yet
        // wrapping must still find a grey pixel.
        EXPECT_EQ(img.GetPixelColorInterpolated(1e300, 2, method, kOverflowWrap, nullptr).red, kGrey.red);
    }
}

}  // namespace
}  // namespace picture
