/*
 * Runs the angle, canvas and rename dialogs modally and checks what they leave in the option
 * record. Each test seeds or resets the record, opens a dialog through Run, works its controls
 * inside the modal loop and compares the fields afterwards. Two rules recur: changes last only
 * when the dialog closes through OK, and a refused input keeps the dialog open and the record as
 * it was. Messages and the colour picker are answered by a scripted prompt, whose answers must be
 * queued before the dialog asks.
 */
#include <gtest/gtest.h>
#include <wx/generic/statbmpg.h>

#include "picture/ui/angle_dlg.h"
#include "picture/ui/canvas_dlg.h"
#include "picture/ui/rename_dlg.h"
#include "picture_ui_support.h"
#include "ui/core/wx_prompt.h"

namespace picture {
namespace {

using picture_test::Get;

// Starts each test from default options with its own scripted prompt installed, so neither
// settings nor queued answers pass from one test to the next.
class SmallDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        picture_test::ResetOptions();
        ui::SetPrompt(&prompt_);
    }
    // The prompt is a member of the fixture, so the global pointer to it is cleared before the
    // fixture is destroyed.
    void TearDown() override { ui::SetPrompt(nullptr); }

    // Runs the dialog, `inside` it, then the button; wxID_ABORT when the
    // dialog refused to close.
    template <class Dialog>
    int Run(std::function<void(wxDialog*)> inside, int button = wxID_OK) {
        Dialog dialog(nullptr);
        return picture_test::RunModal(dialog, [inside, button](wxDialog* d) {
            inside(d);
            picture_test::Click(d, button);
            // After a refused OK the dialog is still modal. Without this call ShowModal would not
            // return and the test would hang.
            if (d->IsModal()) d->EndModal(wxID_ABORT);
        });
    }

    // Refers to the live singleton, so it sees the reset in SetUp as well as what the dialogs
    // write.
    app::AppOptions& o = app::AppOptions::Instance();
    ui_test::ScriptedPrompt prompt_;
};

TEST_F(SmallDialogTest, AngleIsTruncatedOrRefused) {
    struct Case {
        const char* typed;
        bool accepted;
        int stored;
    };
    // Fractions are cut, not rounded: 359.99 gives 359. 360 passes the check but is stored as 0,
    // while 400, -1, letters and an empty field leave the seeded 7.
    const Case cases[] = {{"45.9", true, 45}, {"0", true, 0},   {"359.99", true, 359}, {"360", true, 0},
                          {"400", false, 7},  {"-1", false, 7}, {"abc", false, 7},     {"", false, 7}};
    for (const Case& c : cases) {
        o.m_freeAngle = 7;
        o.m_rotateKeepSize = 0;
        // A refusal shows a message that needs an answer ready; accepted inputs run without one.
        if (!c.accepted) prompt_.AnswerNext(app::PromptAnswer::Ok);
        const int answer = Run<CAngleDlg>([&](wxDialog* d) {
            EXPECT_EQ(Get<wxTextCtrl>(d, kIdAngle)->GetValue(), "7");
            picture_test::Type(d, kIdAngle, c.typed);
            // Turns the flag from 0 to 1 in each case, so a refused OK is seen to write neither
            // field, not just to skip the angle.
            picture_test::Click(d, kIdAngleKeepSize);
        });
        EXPECT_EQ(answer, c.accepted ? wxID_OK : wxID_ABORT) << c.typed;
        EXPECT_EQ(o.m_freeAngle, c.stored) << c.typed;
        EXPECT_EQ(o.m_rotateKeepSize, c.accepted ? 1 : 0) << c.typed;
        if (!c.accepted) { EXPECT_EQ(prompt_.messages().back().text, L"Enter a number between 0 and 360."); }
    }
}

TEST_F(SmallDialogTest, RotationRowsStoreWhatTheyShow) {
    const wxString texts[7] = {"Nearest neighbor", "BSpline (blur)",  "Bicubic (hard)",
                               "Bicubic (soft)",   "Lanzcos (sharp)", "Box",
                               "Hermite"};
    // Stored values by row. The methods skip 2, so row 1 gives 3. Overflow rows 0 to 2 all give 2,
    // so only m_rotateFillChoice, which stores the row itself, tells those three apart.
    const int methods[7] = {1, 3, 4, 5, 6, 7, 8};
    const int overflows[7] = {2, 2, 2, 4, 5, 6, 3};
    for (int row = 0; row < 7; ++row) {
        // 99 is no row's method and 5 is not the first row, so opening on row 0 cannot come from
        // the record.
        o.m_rotateInterpolation = 99;
        o.m_rotateFillChoice = 5;
        Run<CAngleDlg>([&](wxDialog* d) {
            // Both lists open on their first row, whatever the record holds.
            EXPECT_EQ(Get<wxChoice>(d, kIdAngleInterpolation)->GetSelection(), 0);
            EXPECT_EQ(Get<wxChoice>(d, kIdAngleOverflow)->GetSelection(), 0);
            EXPECT_EQ(Get<wxChoice>(d, kIdAngleInterpolation)->GetString(row), texts[row]);
            picture_test::Choose(d, kIdAngleInterpolation, row);
            picture_test::Choose(d, kIdAngleOverflow, row);
        });
        EXPECT_EQ(o.m_rotateInterpolation, methods[row]) << row;
        EXPECT_EQ(o.m_rotateFillChoice, row);
        EXPECT_EQ(o.m_rotateOverflow, overflows[row]) << row;
    }
    o.m_freeAngle = 30;
    // 90 is a valid angle that OK would have stored; Cancel leaves the 30.
    Run<CAngleDlg>([](wxDialog* d) { picture_test::Type(d, kIdAngle, "90"); }, wxID_CANCEL);
    EXPECT_EQ(o.m_freeAngle, 30);
}

TEST_F(SmallDialogTest, CanvasSizesAreCheckedAndPresetsReturnToTheFirstRow) {
    struct Case {
        int field;
        const char* typed;
    };
    // 0 and 10001 lie just outside the range of 1 to 10000. The record is not reset between cases:
    // a refusal writes nothing, so the default flag 0 and width 1280 must hold through the whole
    // loop.
    for (const Case c : {Case{kIdCanvasWidth, "0"}, Case{kIdCanvasWidth, "10001"}, Case{kIdCanvasHeight, "x"},
                         Case{kIdCanvasHeight, ""}}) {
        prompt_.AnswerNext(app::PromptAnswer::Ok);
        EXPECT_EQ(Run<CCanvasDlg>([&](wxDialog* d) {
                      picture_test::SetCheck(d, kIdCanvasUse, true);
                      picture_test::Type(d, c.field, c.typed);
                  }),
                  wxID_ABORT)
            << c.typed;
        EXPECT_EQ(prompt_.messages().back().text, L"Enter an integer between 1 and 10000.");
        EXPECT_EQ(o.m_useCanvas, 0);
        EXPECT_EQ(o.m_canvasWidth, 1280);
    }
    Run<CCanvasDlg>([](wxDialog* d) {
        auto* presets = Get<wxChoice>(d, kIdCanvasPresets);
        EXPECT_EQ(presets->GetCount(), 15u);
        picture_test::SetCheck(d, kIdCanvasUse, true);
        // Choosing a preset copies its two numbers into the edits, and the list then jumps back to
        // row 0. The selection therefore never tells which preset was used; only the edits do.
        picture_test::Choose(d, kIdCanvasPresets, presets->FindString("1440 x 900"));
        EXPECT_EQ(presets->GetSelection(), 0);
        EXPECT_EQ(Get<wxTextCtrl>(d, kIdCanvasWidth)->GetValue(), "1440");
        EXPECT_EQ(Get<wxTextCtrl>(d, kIdCanvasHeight)->GetValue(), "900");
    });
    EXPECT_EQ(o.m_canvasWidth, 1440);
    EXPECT_EQ(o.m_canvasHeight, 900);
    EXPECT_EQ(o.m_useCanvas, 1);
}

TEST_F(SmallDialogTest, CanvasUseBoxEnablesTheControlsAndColourIsPicked) {
    o.m_useCanvas = 1;
    o.m_canvasWidth = 640;
    prompt_.ChooseColourNext(app::Rgb(10, 20, 30));
    Run<CCanvasDlg>([](wxDialog* d) {
        for (int id : {kIdCanvasWidth, kIdCanvasHeightSpin, kIdCanvasPresets, kIdCanvasColour})
            EXPECT_TRUE(d->FindWindow(id)->IsEnabled()) << id;
        // Called directly and answered by the colour queued above. colour() is the dialog's own
        // value; the record is checked after the run.
        dynamic_cast<CCanvasDlg*>(d)->OnPickColour();
        EXPECT_EQ(dynamic_cast<CCanvasDlg*>(d)->colour(), app::Rgb(10, 20, 30));
        picture_test::SetCheck(d, kIdCanvasUse, false);
        for (int id : {kIdCanvasWidthLabel, kIdCanvasWidth, kIdCanvasWidthSpin, kIdCanvasHeight,
                       kIdCanvasPresets, kIdCanvasColour, kIdCanvasColourLabel})
            EXPECT_FALSE(d->FindWindow(id)->IsEnabled()) << id;
    });
    // Switching the canvas off clears only the flag: the width and the newly picked colour are
    // still stored. The height of 1024 is the default, since only the width was seeded.
    EXPECT_EQ(o.m_useCanvas, 0);
    EXPECT_EQ(o.m_canvasWidth, 640);
    EXPECT_EQ(o.m_canvasHeight, 1024);
    EXPECT_EQ(o.m_canvasColour, app::Rgb(10, 20, 30));

    prompt_.ChooseColourNext(app::Rgb(1, 2, 3));
    Run<CCanvasDlg>(
        [](wxDialog* d) {
            picture_test::SetCheck(d, kIdCanvasUse, true);
            dynamic_cast<CCanvasDlg*>(d)->OnPickColour();
            picture_test::Type(d, kIdCanvasWidth, "99");
        },
        wxID_CANCEL);
    // The box, the colour and the width were all changed before Cancel, and none of the three may
    // reach the record.
    EXPECT_EQ(o.m_canvasColour, app::Rgb(10, 20, 30));
    EXPECT_EQ(o.m_canvasWidth, 640);
    EXPECT_EQ(o.m_useCanvas, 0);
}

TEST_F(SmallDialogTest, RenameBoxesEnableTheirEditsAndTextsAreCut) {
    // The two boxes start in opposite states, so each edit has to follow its own box to pass.
    o.m_usePrefix = 0;
    o.m_useSuffix = 1;
    o.m_renameCase = 2;
    Run<CRenameDialog>([](wxDialog* d) {
        EXPECT_FALSE(Get<wxTextCtrl>(d, kIdRenamePrefix)->IsEnabled());
        EXPECT_TRUE(Get<wxTextCtrl>(d, kIdRenameSuffix)->IsEnabled());
        EXPECT_EQ(Get<wxChoice>(d, kIdRenameCase)->GetSelection(), 2);
        EXPECT_EQ(d->FindWindow(wxID_CANCEL)->GetLabel(), "Cancel");
        picture_test::Click(d, kIdRenamePrefixBox);
        EXPECT_TRUE(Get<wxTextCtrl>(d, kIdRenamePrefix)->IsEnabled());
        picture_test::Type(d, kIdRenamePrefix, "small_");
        // 300 characters go in and the record keeps the first 259.
        picture_test::Type(d, kIdRenameSuffix, wxString('s', 300));
        picture_test::Choose(d, kIdRenameCase, 1);
    });
    EXPECT_EQ(o.m_usePrefix, 1);
    EXPECT_EQ(o.m_prefix, L"small_");
    EXPECT_EQ(o.m_suffix, std::wstring(259, L's'));
    EXPECT_EQ(o.m_renameCase, 1);

    Run<CRenameDialog>(
        [](wxDialog* d) {
            picture_test::Click(d, kIdRenameSuffixBox);
            EXPECT_FALSE(Get<wxTextCtrl>(d, kIdRenameSuffix)->IsEnabled());
            picture_test::Type(d, kIdRenamePrefix, "other");
        },
        wxID_CANCEL);
    // The suffix box was clicked off and the prefix typed over, but after Cancel the values stored
    // by the first run remain.
    EXPECT_EQ(o.m_useSuffix, 1);
    EXPECT_EQ(o.m_prefix, L"small_");
}

}  // namespace
}  // namespace picture
