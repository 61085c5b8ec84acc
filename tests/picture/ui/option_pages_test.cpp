/*
 * Drives the option pages as a user would, by clicking, typing and choosing in real controls
 * inside a hidden-from-nobody test frame. The rotate, effects and tools pages are checked through
 * the shared options record, while the resize page keeps its own ResizeValues, read back with
 * values(). The host callbacks only count refreshes and reloads, or report a picture size that the
 * test sets. Dialogs opened by a click are answered by a handler that must be in place before the
 * click.
 */
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/generic/statbmpg.h>
#include <wx/stattext.h>

#include "picture/ui/angle_dlg.h"
#include "picture/ui/page_effects.h"
#include "picture/ui/page_resize.h"
#include "picture/ui/page_rotate.h"
#include "picture/ui/page_tools.h"
#include "picture_ui_support.h"

namespace picture {
namespace {

using picture_test::Get;

// Supplies a shown frame as parent for the pages and a host that records what they ask for. The
// callbacks capture the fixture, so no page may outlive it.
class OptionPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The record is one instance for the whole program, so changes made by an earlier test
        // have to be undone here.
        picture_test::ResetOptions();
        frame_ = new wxFrame(nullptr, wxID_ANY, "pages", wxPoint(0, 0), wxSize(700, 400));
        frame_->Show();
        host_.refreshPreview = [this] { ++refreshes_; };
        host_.reloadPreview = [this] { ++reloads_; };
        // The size is read at the time of the call, so a test can set pictureSize_ before or after
        // it creates the page. An empty value means that no picture is selected.
        host_.selectedPictureSize = [this] { return pictureSize_; };
    }
    void TearDown() override {
        frame_->Destroy();
        // Destroy only schedules the deletion of a top-level window. Running the event loop
        // carries it out, along with the pages inside, while the fixture still exists.
        ui_test::Pump(10);
    }

    wxFrame* frame_ = nullptr;
    PictureHost host_;
    std::optional<wxSize> pictureSize_;
    int refreshes_ = 0;
    int reloads_ = 0;
    app::AppOptions& o = app::AppOptions::Instance();
};

// The half turn is reached as 180 from the right and as -180 from the left; both are kept as they
// are, and the next step goes on to -90 or 90. The angle carries over from one step to the next,
// ending at 0 after four.
TEST(QuarterTurns, WrapWithinAHalfTurn) {
    int angle = 0;
    for (int expected : {90, 180, -90, 0}) EXPECT_EQ(angle = RotateRight(angle), expected);
    for (int expected : {-90, -180, 90, 0}) EXPECT_EQ(angle = RotateLeft(angle), expected);
}

TEST_F(OptionPagesTest, RotationButtonsTurnMirrorFlipAndStopWhileAutoRotateIsOn) {
    auto* page = new CPageRoate(frame_, host_);
    // Taken after the page exists, so refreshes made while it is built do not count.
    const int start = refreshes_;
    for (int expected : {90, 180, -90, 0}) {
        picture_test::Click(page, kIdRotRight);
        EXPECT_EQ(o.m_rotateAngle, expected);
    }
    for (int expected : {-90, -180, 90, 0}) {
        picture_test::Click(page, kIdRotLeft);
        EXPECT_EQ(o.m_rotateAngle, expected);
    }
    picture_test::Click(page, kIdRotMirror);
    picture_test::Click(page, kIdRotFlip);
    EXPECT_TRUE(o.m_mirror);
    EXPECT_TRUE(o.m_flip);
    // Four right turns, four left turns, the mirror and the flip make ten clicks with one refresh
    // each.
    EXPECT_EQ(refreshes_ - start, 10);

    picture_test::Click(page, kIdRotAuto);
    EXPECT_TRUE(o.m_autoRotate);
    // The orientation stored in the picture decides during auto-rotation, so every manual control
    // is disabled, the free angle included.
    for (int id : {kIdRotLeft, kIdRotRight, kIdRotMirror, kIdRotFlip, kIdRotFree})
        EXPECT_FALSE(page->FindWindow(id)->IsEnabled()) << id;
    picture_test::Click(page, kIdRotAuto);
    EXPECT_FALSE(o.m_autoRotate);
    EXPECT_TRUE(page->FindWindow(kIdRotFree)->IsEnabled());

    // The free angle redraws only after OK.
    const int before = refreshes_;
    // The click below does not return until the dialog closes, so its answer has to be registered
    // first.
    ui_test::ExpectModal([](wxDialog* d) { d->EndModal(wxID_CANCEL); });
    picture_test::Click(page, kIdRotFree);
    EXPECT_EQ(refreshes_, before);
    ui_test::ExpectModal([](wxDialog* d) {
        picture_test::Type(d, kIdAngle, "30");
        picture_test::Click(d, wxID_OK);
    });
    picture_test::Click(page, kIdRotFree);
    // Cancel left the count alone and OK adds exactly one refresh.
    EXPECT_EQ(refreshes_, before + 1);
    EXPECT_EQ(o.m_freeAngle, 30);
}

TEST_F(OptionPagesTest, EffectsBoxesAndPicturesToggleTheRecord) {
    auto* page = new CPageEffects(frame_, host_);
    picture_test::Click(page, kIdFxGrayscale);
    EXPECT_TRUE(o.m_grayscale);
    // The picture above a box acts as the box and sets it.
    wxMouseEvent click(wxEVT_LEFT_DOWN);
    // The event goes straight to the picture's handler, as a real mouse press on it would.
    page->FindWindow(kIdFxNormalizePicture)->GetEventHandler()->ProcessEvent(click);
    EXPECT_TRUE(o.m_normalize);
    EXPECT_TRUE(Get<wxCheckBox>(page, kIdFxNormalize)->GetValue());
    page->FindWindow(kIdFxGrayscalePicture)->GetEventHandler()->ProcessEvent(click);
    // The box had already switched grayscale on, so a click on the picture switches it off: the
    // picture toggles and does not merely set.
    EXPECT_FALSE(o.m_grayscale);
    EXPECT_FALSE(Get<wxCheckBox>(page, kIdFxGrayscale)->GetValue());
    EXPECT_FALSE(page->FindWindow(kIdFxSepia)->IsShown());
    // One box click and two picture clicks give one refresh each, so setting the box from the
    // picture does not cause a second one.
    EXPECT_EQ(refreshes_, 3);
}

TEST_F(OptionPagesTest, ToolsPageOpensTheRenameDialogAndKeepsWatermarksDisabled) {
    auto* page = new CPageTools(frame_, host_);
    EXPECT_FALSE(page->FindWindow(kIdToolsWatermarks)->IsEnabled());
    wxString title;
    ui_test::ExpectModal([&](wxDialog* d) {
        // The title is copied while the dialog is open, because it is not available once the click
        // has returned.
        title = d->GetTitle();
        d->EndModal(wxID_CANCEL);
    });
    picture_test::Click(page, kIdToolsRename);
    EXPECT_EQ(title, "Rename FIles");
}

TEST_F(OptionPagesTest, ResizePresetsSetSizeAndUnitsAndReturnToTheFirstRow) {
    auto* page = new CPageResize(frame_, host_);
    auto* presets = Get<wxChoice>(page, kIdRsPresets);
    EXPECT_EQ(presets->GetCount(), 36u);
    EXPECT_TRUE(presets->GetString(1).StartsWith("[Screen Size] - "));
    EXPECT_EQ(page->values(), ResizeValues());
    struct Case {
        const char* row;
        std::int32_t width, height;
        int unit;
    };
    // Pixel and percent rows alternate, so each choice after the first also changes the unit and
    // with it which boxes are available.
    const Case cases[] = {
        {"Email 1024 x 768", 1024, 768, kUnitPixels}, {"400%", 400, 400, kUnitPercent},
        {"iPod 220 x 176", 220, 176, kUnitPixels},    {"Keep original size", 100, 100, kUnitPercent},
        {"HD TV 1920 x 720", 1920, 720, kUnitPixels}, {"100%", 100, 100, kUnitPercent},
    };
    for (const Case& c : cases) {
        picture_test::SetCheck(page, kIdRsSmartCrop, c.unit == kUnitPixels);
        const int row = presets->FindString(c.row);
        // A missing row gives a negative index, which must not reach Choose.
        ASSERT_GE(row, 0) << c.row;
        picture_test::Choose(page, kIdRsPresets, row);
        const ResizeValues v = page->values();
        EXPECT_EQ(v.width, c.width) << c.row;
        EXPECT_EQ(v.height, c.height) << c.row;
        EXPECT_EQ(v.widthUnit, c.unit) << c.row;
        EXPECT_EQ(v.heightUnit, c.unit) << c.row;
        // The list falls back to its first row after each choice, so it works like a menu and the
        // same preset can be picked twice in a row.
        EXPECT_EQ(presets->GetSelection(), 0);
        EXPECT_EQ(Get<wxTextCtrl>(page, kIdRsWidth)->GetValue(), wxString::Format("%d", c.width));
        // In percent smart cropping and not-enlarging are cleared and unavailable.
        const bool percent = c.unit == kUnitPercent;
        EXPECT_EQ(page->FindWindow(kIdRsSmartCrop)->IsEnabled(), !percent) << c.row;
        EXPECT_EQ(page->FindWindow(kIdRsNotEnlarge)->IsEnabled(), !percent) << c.row;
        if (percent) { EXPECT_FALSE(v.smartCrop) << c.row; }
    }
}

// Changing a unit from pixels to percent converts only the side whose list was used, measured
// against the selected picture.
TEST_F(OptionPagesTest, ResizeUnitChangesConvertTheChangedSide) {
    struct Case {
        std::optional<wxSize> picture;
        bool widthList;
        std::int32_t pixels, percent;
    };
    // The percentage is pixels * 100 / side: 500 of 2000 gives 25, 500 of 1000 gives 50, and 2 of
    // 3 gives 66.7, cut to 66.
    const Case cases[] = {
        {wxSize(2000, 1000), true, 500, 25}, {wxSize(2000, 1000), false, 500, 50},
        {std::nullopt, true, 640, 50},   // 1280 wide without a picture
        {std::nullopt, false, 512, 50},  // 1024 high without a picture
        {wxSize(0, 0), true, 640, 50},   // a picture of no size counts as the default
        {wxSize(3, 7), true, 2, 66},     // truncated
    };
    for (const Case& c : cases) {
        pictureSize_ = c.picture;
        // A new page for each case starts at 1280 x 1024 pixels again, which the check of the
        // other side relies on.
        auto* page = new CPageResize(frame_, host_);
        const int id = c.widthList ? kIdRsWidth : kIdRsHeight;
        const int unitId = c.widthList ? kIdRsWidthUnit : kIdRsHeightUnit;
        picture_test::Type(page, id, wxString::Format("%d", c.pixels));
        picture_test::Choose(page, unitId, kUnitPercent);
        const ResizeValues v = page->values();
        EXPECT_EQ(c.widthList ? v.width : v.height, c.percent) << c.pixels;
        EXPECT_EQ(c.widthList ? v.height : v.width, c.widthList ? 1024 : 1280);  // the other side stays
        EXPECT_EQ(c.widthList ? v.heightUnit : v.widthUnit, kUnitPixels);
        // Choosing the same unit again changes nothing.
        picture_test::Choose(page, unitId, kUnitPercent);
        // Converting a second time would turn 25 percent of 2000 into 1, so an unchanged unit must
        // be ignored.
        EXPECT_EQ(page->values(), v);
        picture_test::Choose(page, unitId, kUnitPixels);
        const std::int32_t back = c.widthList ? page->values().width : page->values().height;
        // The way back may lose a little: 66 percent of 3 is 1.98, which can come out below the 2
        // that was typed but never above it.
        EXPECT_LE(back, c.pixels);
        // Removes the page at once, so the next case does not stack a second one with the same
        // control ids in the frame.
        page->Destroy();
    }
}

TEST_F(OptionPagesTest, ResizeTargetModeHidesTheHeightAndUsesKilobytes) {
    pictureSize_ = wxSize(3000, 2000);
    auto* page = new CPageResize(frame_, host_);
    picture_test::Type(page, kIdRsWidth, "0");
    // The mode is entered from the height list, yet both units must follow, since a target size
    // has no second side.
    picture_test::Choose(page, kIdRsHeightUnit, kUnitTargetSize);
    EXPECT_TRUE(page->targetMode());
    ResizeValues v = page->values();
    EXPECT_EQ(v.width, 100);  // a width of 0 becomes 100
    EXPECT_EQ(v.widthUnit, kUnitTargetSize);
    EXPECT_EQ(v.heightUnit, kUnitTargetSize);
    for (int id : {kIdRsHeight, kIdRsHeightLabel, kIdRsHeightUnit})
        EXPECT_FALSE(page->FindWindow(id)->IsShown());
    for (int id : {kIdRsKeepAspect, kIdRsSmartCrop, kIdRsSwitchSides, kIdRsNotEnlarge, kIdRsHeightPriority,
                   kIdRsCanvas})
        EXPECT_FALSE(page->FindWindow(id)->IsEnabled()) << id;
    EXPECT_EQ(page->FindWindow(kIdRsWidthLabel)->GetLabel(), "Target size, KB");
    auto* presets = Get<wxChoice>(page, kIdRsPresets);
    // The mode has its own presets, so the list is filled anew and shrinks from 36 rows to 9.
    ASSERT_EQ(presets->GetCount(), 9u);
    EXPECT_EQ(presets->GetString(0), "Pick a target size");
    picture_test::Choose(page, kIdRsPresets, presets->FindString("1 MB"));
    // The width field holds the size in kilobytes here, so 1 MB is stored as 1024.
    EXPECT_EQ(page->values().width, 1024);
    EXPECT_EQ(presets->GetSelection(), 0);

    // Leaving it: both lists take the unit, the size restarts for it.
    picture_test::Choose(page, kIdRsWidthUnit, kUnitPixels);
    EXPECT_FALSE(page->targetMode());
    v = page->values();
    // 1024 kilobytes would make no sense as a width, so both sides restart from the selected 3000
    // x 2000 picture.
    EXPECT_EQ(v.width, 3000);
    EXPECT_EQ(v.height, 2000);
    EXPECT_EQ(v.heightUnit, kUnitPixels);
    EXPECT_TRUE(page->FindWindow(kIdRsHeight)->IsShown());
    EXPECT_TRUE(page->FindWindow(kIdRsKeepAspect)->IsEnabled());
    EXPECT_EQ(page->FindWindow(kIdRsWidthLabel)->GetLabel(), "New Width");
    EXPECT_EQ(presets->GetCount(), 36u);

    picture_test::Choose(page, kIdRsWidthUnit, kUnitTargetSize);
    EXPECT_EQ(page->values().width, 3000);  // a width other than 0 is kept
    // Leaving through the height list works as well. Percent restarts at 100 on both sides,
    // whatever number the field held.
    picture_test::Choose(page, kIdRsHeightUnit, kUnitPercent);
    v = page->values();
    EXPECT_EQ(v.width, 100);
    EXPECT_EQ(v.height, 100);
    EXPECT_EQ(v.widthUnit, kUnitPercent);
    EXPECT_FALSE(page->FindWindow(kIdRsSmartCrop)->IsEnabled());
}

TEST_F(OptionPagesTest, SmartCropAndAspectRules) {
    auto* page = new CPageResize(frame_, host_);
    picture_test::SetCheck(page, kIdRsNotEnlarge, true);
    // Smart cropping wins over the aspect ratio: it clears that box and disables it together with
    // the two options that go with it.
    picture_test::SetCheck(page, kIdRsSmartCrop, true);
    ResizeValues v = page->values();
    EXPECT_TRUE(v.smartCrop);
    EXPECT_FALSE(v.keepAspect);  // smart cropping turns the aspect ratio off
    for (int id : {kIdRsKeepAspect, kIdRsHeightPriority, kIdRsCanvas})
        EXPECT_FALSE(page->FindWindow(id)->IsEnabled());
    picture_test::SetCheck(page, kIdRsSmartCrop, false);
    for (int id : {kIdRsKeepAspect, kIdRsHeightPriority, kIdRsCanvas})
        EXPECT_TRUE(page->FindWindow(id)->IsEnabled());

    // Turning the aspect ratio off clears smart cropping and not-enlarging.
    picture_test::SetCheck(page, kIdRsKeepAspect, true);
    picture_test::SetCheck(page, kIdRsSmartCrop, true);
    // The aspect ratio was switched on just before, so this shows that smart cropping clears it
    // and does not merely find it off.
    EXPECT_FALSE(page->values().keepAspect);
    picture_test::SetCheck(page, kIdRsSmartCrop, false);
    picture_test::SetCheck(page, kIdRsKeepAspect, true);
    picture_test::SetCheck(page, kIdRsNotEnlarge, true);
    // Not-enlarging was switched on one line earlier, so it is this step that clears it.
    picture_test::SetCheck(page, kIdRsKeepAspect, false);
    v = page->values();
    EXPECT_FALSE(v.smartCrop);
    EXPECT_FALSE(v.notEnlarge);

    // The canvas button opens the canvas dialog, then reloads the preview.
    ui_test::ExpectModal([](wxDialog* d) { d->EndModal(wxID_CANCEL); });
    picture_test::Click(page, kIdRsCanvas);
    // The dialog was cancelled and the reload still happens once, so it does not depend on the
    // answer.
    EXPECT_EQ(reloads_, 1);
}

TEST_F(OptionPagesTest, ResizeValuesComeBackFromTheWindowSettings) {
    auto* page = new CPageResize(frame_, host_);
    ResizeValues stored;
    stored.width = 50;
    stored.height = 40;
    stored.widthUnit = stored.heightUnit = kUnitPercent;
    stored.switchSides = true;
    page->SetValues(stored);
    // The whole record is compared, so a field that SetValues or values() leaves out would show
    // here when it differs from the default.
    EXPECT_EQ(page->values(), stored);
    EXPECT_EQ(Get<wxTextCtrl>(page, kIdRsHeight)->GetValue(), "40");
    // Setting values from code has to apply the same rules to the controls as a choice by the
    // user.
    EXPECT_FALSE(page->FindWindow(kIdRsSmartCrop)->IsEnabled());
    stored.widthUnit = stored.heightUnit = kUnitTargetSize;
    page->SetValues(stored);
    // The mode follows from the stored units alone; no separate flag is saved for it.
    EXPECT_TRUE(page->targetMode());
}

}  // namespace
}  // namespace picture
