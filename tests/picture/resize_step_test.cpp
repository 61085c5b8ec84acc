// The resize step: target arithmetic by the page's switches and the units,
// then what the step does to a picture.
#include "picture/resize_step.h"

#include <gtest/gtest.h>

#include "pictures_support.h"

namespace picture {
namespace {

// pw and ph are the picture's size, bw and bh the requested box, in pixels or percent by the two
// flags, and w and h the expected target.
struct TargetCase {
    const char* name;
    std::uint32_t pw, ph;
    std::int32_t bw, bh;
    bool widthPercent, heightPercent;
    ResizePageOptions page;
    std::int64_t w, h;
};

// The four flags are passed by position in the tables: aspect, smart crop, switch sides, height
// priority.
ResizePageOptions Page(bool aspect, bool smart, bool sw, bool heightPriority) {
    ResizePageOptions p;
    p.keepAspect = aspect;
    p.smartCrop = smart;
    p.switchSides = sw;
    p.heightPriority = heightPriority;
    return p;
}

// With the aspect kept, one side leads and the other is derived, its own box figure being ignored:
// 50 wide from 200 x 100 gives 50 * 100 / 200 = 25, whatever the 999 says. Division truncates, so
// 5 * 3 / 7 gives 2. Switching sides lets the height lead on a tall picture: 60 * 100 / 200 = 30
// wide. Smart crop takes the larger scale, so that the box is covered: 200 x 100 over 50 x 50
// becomes 100 x 50.
TEST(ResizeStep, TargetBySwitchesAndUnits) {
    const TargetCase cases[] = {
        {"pixels", 200, 100, 50, 40, false, false, Page(false, false, false, false), 50, 40},
        {"aspect from width", 200, 100, 50, 999, false, false, Page(true, false, false, false), 50, 25},
        {"aspect truncates", 7, 3, 5, 0, false, false, Page(true, false, false, false), 5, 2},
        {"percent both", 200, 100, 50, 25, true, true, Page(false, false, false, false), 100, 25},
        {"percent width, aspect", 200, 100, 50, 7, true, false, Page(true, false, false, false), 100, 50},
        {"height priority, aspect", 200, 100, 999, 50, false, false, Page(true, false, false, true), 100, 50},
        {"height priority, no aspect", 200, 100, 30, 50, false, false, Page(false, false, false, true), 30,
         50},
        {"switch sides on a tall picture", 100, 200, 80, 60, false, false, Page(true, false, true, false), 30,
         60},
        {"switch sides on a wide picture", 200, 100, 80, 60, false, false, Page(true, false, true, false), 80,
         40},
        // The aspect follows the height in pixels, not its percent figure.
        {"height percent first, aspect", 100, 200, 9, 50, false, true, Page(true, false, true, false), 50,
         100},
        {"smart crop covers a square box", 200, 100, 50, 50, false, false, Page(false, true, false, false),
         100, 50},
        {"smart crop on a tall picture", 100, 200, 50, 50, false, false, Page(true, true, false, true), 50,
         100},
        {"no size", 200, 100, 0, 0, false, false, Page(true, false, false, false), 0, 0},
    };
    for (const TargetCase& c : cases) {
        app::AppOptions o;
        o.m_resizeWidth = c.bw;
        o.m_resizeHeight = c.bh;
        o.m_widthInPercent = c.widthPercent;
        o.m_heightInPercent = c.heightPercent;
        ResizeTarget t;
        ASSERT_TRUE(ComputeResizeTarget(c.pw, c.ph, o, c.page, t)) << c.name;
        EXPECT_EQ(t.width, c.w) << c.name;
        EXPECT_EQ(t.height, c.h) << c.name;
    }
    // Each side still fits a 32-bit integer, yet the target is refused through the return value.
    app::AppOptions huge;
    huge.m_resizeWidth = 2'000'000'000;
    huge.m_resizeHeight = 2'000'000'000;
    ResizeTarget t;
    EXPECT_FALSE(ComputeResizeTarget(10, 10, huge, Page(false, false, false, false), t));
}

// Here w and h are the size of the finished picture, after any crop or canvas, not the computed
// target.
struct StepCase {
    const char* name;
    std::int32_t bw, bh;
    ResizePageOptions page;
    bool canvas;
    bool targetMode;
    std::uint32_t w, h;
};

// Each case starts from 200 x 100. Smart crop first scales to 100 x 50, then cuts to 50 x 50. With
// notSmaller a 400 x 400 box would need 800 x 400, so the picture is neither enlarged nor cut. The
// canvas case fits to 100 x 50 and pads that to 120 x 80.
TEST(ResizeStep, WhatTheStepMakesOfAPicture) {
    ResizePageOptions notSmaller = Page(true, false, false, false);
    notSmaller.notSmaller = true;
    ResizePageOptions smartNotSmaller = Page(false, true, false, false);
    smartNotSmaller.notSmaller = true;
    const StepCase cases[] = {
        {"enlarged", 400, 200, Page(false, false, false, false), false, false, 400, 200},
        {"not smaller keeps a larger target", 400, 200, notSmaller, false, false, 200, 100},
        {"not smaller still shrinks", 100, 0, notSmaller, false, false, 100, 50},
        {"smart crop cuts the box", 50, 50, Page(false, true, false, false), false, false, 50, 50},
        {"smart crop kept smaller stays whole", 400, 400, smartNotSmaller, false, false, 200, 100},
        {"canvas pads the fitted picture", 100, 0, Page(true, false, false, false), true, false, 120, 80},
        {"target-size mode keeps the size", 50, 50, Page(false, false, false, false), false, true, 200, 100},
    };
    for (const StepCase& c : cases) {
        // The step changes the picture in place, so each case needs a new one.
        CxImage img = testing::Gradient(200, 100);
        app::AppOptions o;
        o.m_resizeWidth = c.bw;
        o.m_resizeHeight = c.bh;
        o.m_useCanvas = c.canvas ? 1 : 0;
        // The canvas size is set in every case, which also shows that it has no effect while
        // m_useCanvas is 0.
        o.m_canvasWidth = 120;
        o.m_canvasHeight = 80;
        o.m_targetSizeMode = c.targetMode;
        o.m_jpegQuality = 33;
        ASSERT_TRUE(ApplyResizeSettings(img, c.page, o)) << c.name;
        EXPECT_EQ(img.GetWidth(), c.w) << c.name;
        EXPECT_EQ(img.GetHeight(), c.h) << c.name;
        EXPECT_EQ(img.GetJpegQuality(), 33) << c.name;  // the encoder settings in every mode
        // The step copies the page's switches into the options; the test never sets them there
        // itself.
        EXPECT_EQ(o.m_smartCrop, c.page.smartCrop) << c.name;
        EXPECT_EQ(o.m_notSmaller, c.page.notSmaller) << c.name;
    }
    // A canvas with no size is refused, not divided by.
    CxImage img = testing::Gradient(20, 10);
    app::AppOptions o;
    o.m_useCanvas = 1;
    // A zero width alone is enough for the refusal.
    o.m_canvasWidth = 0;
    EXPECT_FALSE(ApplyResizeSettings(img, Page(false, false, false, false), o));
}

}  // namespace
}  // namespace picture
