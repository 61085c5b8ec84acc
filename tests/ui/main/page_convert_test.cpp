/*
 * Tests the convert page by itself in a plain frame: its column arithmetic, the option records
 * built from its controls, and its scrolling. Most tests set a control or the page size and then
 * read the result back through the page's getters or the controls' rectangles. Layout results
 * depend on width and height together: width decides between one and two columns, and height
 * decides the spacing and whether a scroll bar is needed.
 */
#include "ui/main/page_convert.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>

#include "gui_test.h"
#include "locale/locale_manager.h"

namespace ui {
namespace {

// A page alone in a frame, sized at will.
class ConvertPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, "page", wxDefaultPosition, wxSize(1100, 700));
        page_ = new CPageConvert(frame_, texts_);
        frame_->Show();
        ui_test::Pump(50);
    }
    void TearDown() override {
        // A frame's destruction is finished by the event loop, so events are pumped here. The page
        // is a child of the frame and goes with it, while `texts_` lives on as a member until
        // after this.
        frame_->Destroy();
        ui_test::Pump(20);
    }
    // Sizes the page itself and leaves the frame alone, so a test can use a height such as 1000
    // inside the 700-pixel frame.
    void Size(int w, int h) {
        page_->SetSize(0, 0, w, h);
        ui_test::Pump(20);
    }
    // Neither lookup checks the control's type, so the id must belong to a check box here and to a
    // choice list in `List`.
    wxCheckBox* Check(int id) { return static_cast<wxCheckBox*>(page_->FindWindow(id)); }
    wxChoice* List(int id) { return static_cast<wxChoice*>(page_->FindWindow(id)); }

    // The folder does not exist, so the labels compared in these tests are the texts the manager
    // has without any language file.
    locale::LocaleManager texts_{L"/nonexistent"};
    wxFrame* frame_ = nullptr;
    CPageConvert* page_ = nullptr;
};

TEST(ConvertColumns, OneOrTwoColumnsByWidth) {
    const ConvertColumns wide = ConvertColumnsFor(1000);
    EXPECT_TRUE(wide.twoColumns);
    // There is a margin of 16 on each side, so 1000 - 32 = 968. The left column (424), a gap of 24
    // and the right column (520) add up to that, and the right column ends at 464 + 520 = 984,
    // again 16 from the edge.
    EXPECT_EQ(wide.width, 968);
    EXPECT_EQ(wide.leftX, 16);
    EXPECT_EQ(wide.leftWidth, 424);
    EXPECT_EQ(wide.rightX, 464);
    EXPECT_EQ(wide.rightWidth, 520);
    const ConvertColumns narrow = ConvertColumnsFor(400);
    EXPECT_FALSE(narrow.twoColumns);
    EXPECT_EQ(narrow.leftWidth, 368);
    // Margins alone would leave 100 - 32 = 68, so the layout width has a floor and can be larger
    // than the page.
    EXPECT_EQ(ConvertColumnsFor(100).width, 262) << "a page below 272 pixels lays out 262";
}

TEST_F(ConvertPageTest, StartStateAndDefaultsGiveTheDefaultRecords) {
    EXPECT_FALSE(page_->IsMergeFilesChecked());
    EXPECT_EQ(List(kIdDateList)->GetSelection(), 1);
    EXPECT_EQ(List(kIdOrientList)->GetSelection(), 0);
    EXPECT_EQ(List(kIdPaperList)->GetSelection(), 0);
    EXPECT_EQ(List(kIdDateList)->GetString(0), "2026-12-31");
    EXPECT_EQ(Check(kIdZebra)->GetLabel(), "Shade every second row");
    // The format list is hidden, so the page's output format stays at 1, which gives `.pdf`.
    EXPECT_FALSE(page_->FindWindow(kIdFormatList)->IsShown());
    EXPECT_EQ(page_->GetOutputFormat(), 1);
    EXPECT_EQ(page_->GetOutputExtension(), L".pdf");
    EXPECT_EQ(OutputExtensionOf(0), L".csv");
    EXPECT_EQ(OutputExtensionOf(2), L".qbo");

    const fin::ConvertOptions c = page_->GetConvertOptions();
    EXPECT_EQ(c.dateStyle, 1);
    EXPECT_TRUE(c.writeBom);
    EXPECT_TRUE(c.crlf);
    EXPECT_EQ(c.decimalChar, L'.');
    EXPECT_EQ(c.language, L"ENG");
    EXPECT_TRUE(c.sourceName.empty());
    const fin::PdfOptions p = page_->GetPdfOptions();
    EXPECT_EQ(p.orientation, 0);
    EXPECT_EQ(p.paper, 0);
    EXPECT_TRUE(p.zebraRows && p.negativesRed && p.splitRows && p.pageNumbers && p.colMemo);
    EXPECT_FALSE(p.colType || p.colRunningTotal || p.colCategory || p.colId);
    EXPECT_DOUBLE_EQ(p.fontSize, 8.5);
    EXPECT_EQ(p.timeoutSeconds, 120);
}

TEST_F(ConvertPageTest, EachChoiceGivesItsReportOption) {
    const int dateStyles[] = {0, 1, 2};
    for (int pos = 0; pos < 3; ++pos) {
        List(kIdDateList)->SetSelection(pos);
        EXPECT_EQ(page_->GetConvertOptions().dateStyle, dateStyles[pos]);
    }
    // An empty selection is -1, which must not get through as a date style; it falls back to the
    // starting style 1.
    List(kIdDateList)->SetSelection(wxNOT_FOUND);
    EXPECT_EQ(page_->GetConvertOptions().dateStyle, 1) << "no choice gives month first";
    for (int pos = 0; pos < 3; ++pos) {
        List(kIdOrientList)->SetSelection(pos);
        EXPECT_EQ(page_->GetPdfOptions().orientation, pos);
    }
    List(kIdPaperList)->SetSelection(1);
    EXPECT_EQ(page_->GetPdfOptions().paper, 1);

    // Ties a check box to the option it controls through a pointer to member, so one loop can test
    // all the pairs.
    struct Box {
        int id;
        bool fin::PdfOptions::*field;
    };
    const Box boxes[] = {
        {kIdZebra, &fin::PdfOptions::zebraRows},        {kIdNegRed, &fin::PdfOptions::negativesRed},
        {kIdSplits, &fin::PdfOptions::splitRows},       {kIdPageNumbers, &fin::PdfOptions::pageNumbers},
        {kIdMemo, &fin::PdfOptions::colMemo},           {kIdType, &fin::PdfOptions::colType},
        {kIdRunning, &fin::PdfOptions::colRunningTotal}};
    for (const auto& b : boxes) {
        // Both states are tried, because a box wired to the wrong field could match that field's
        // default in one state but not in both.
        for (bool on : {true, false}) {
            Check(b.id)->SetValue(on);
            EXPECT_EQ(page_->GetPdfOptions().*b.field, on) << b.id;
        }
    }
    Check(kIdMerge)->SetValue(true);
    EXPECT_TRUE(page_->IsMergeFilesChecked());
}

TEST_F(ConvertPageTest, TwoColumnsOnAWidePageOneOnANarrowOne) {
    Size(1000, 600);
    EXPECT_FALSE(page_->ScrollBarShown());
    // These are the numbers `ConvertColumnsFor(1000)` gives, so the controls really follow the
    // computed columns.
    EXPECT_EQ(Check(kIdMerge)->GetRect().x, 16);
    EXPECT_EQ(Check(kIdMerge)->GetRect().width, 424);
    EXPECT_EQ(Check(kIdZebra)->GetRect().x, 464);
    EXPECT_EQ(Check(kIdZebra)->GetRect().width, 520);
    EXPECT_EQ(Check(kIdZebra)->GetRect().y, Check(kIdMerge)->GetRect().y) << "both columns start at the top";
    EXPECT_EQ(Check(kIdMerge)->GetRect().y, 10) << "the roomiest spacing fits";

    Size(400, 1000);
    EXPECT_EQ(Check(kIdZebra)->GetRect().x, 16);
    EXPECT_EQ(Check(kIdZebra)->GetRect().width, 368);
    EXPECT_GT(Check(kIdZebra)->GetRect().y, List(kIdPaperList)->GetRect().GetBottom())
        << "in one column the check boxes follow the lists";
}

TEST_F(ConvertPageTest, ScrollBarWhenTooLowAndBackToTheTopWhenEverythingFits) {
    Size(400, 150);
    ASSERT_TRUE(page_->ScrollBarShown());
    EXPECT_EQ(Check(kIdMerge)->GetRect().y, 4) << "the tightest spacing when nothing fits";
    // `GetBottom` is the last row inside the control, so adding 1 gives the first row below it.
    // The value is taken before scrolling, because the rectangles move with the scroll position.
    const int bottom = Check(kIdRunning)->GetRect().GetBottom() + 1;
    EXPECT_EQ(page_->ContentHeight(), bottom + 2 + 8) << "the last gap and an 8-pixel margin";

    // The position is clamped to content height minus client height, for example 400 - 150 = 250.
    // The return value says whether the position changed, so the same call again gives false.
    EXPECT_TRUE(page_->ScrollTo(100000));
    EXPECT_EQ(page_->ScrollPosition(), page_->ContentHeight() - page_->LayoutClientHeight());
    EXPECT_FALSE(page_->ScrollTo(100000)) << "already at the bottom";
    EXPECT_EQ(Check(kIdRunning)->GetRect().GetBottom() + 1, page_->LayoutClientHeight() - 8 - 2);

    // When everything fits there is nothing left to scroll, so the position must return to 0;
    // otherwise the top controls would stay out of reach above the page.
    Size(1000, 700);
    EXPECT_FALSE(page_->ScrollBarShown());
    EXPECT_EQ(page_->ScrollPosition(), 0);
    EXPECT_EQ(Check(kIdMerge)->GetRect().y, 10);
}

TEST_F(ConvertPageTest, EnsureVisibleScrollsAFocusedControlIntoView) {
    Size(400, 150);
    ASSERT_TRUE(page_->ScrollBarShown());
    wxWindow* last = Check(kIdRunning);
    page_->EnsureVisible(last);
    // The page scrolls just far enough to leave 8 pixels below the control. That is 2 less than
    // the furthest position, where the last gap is in view as well.
    EXPECT_EQ(last->GetRect().GetBottom() + 1, page_->LayoutClientHeight() - 8);
    wxWindow* first = Check(kIdMerge);
    page_->EnsureVisible(first);
    // The first control sits at 4 in the tightest spacing, so an 8-pixel margin above it would
    // need position -4, which becomes 0.
    EXPECT_EQ(page_->ScrollPosition(), 0) << "a top above 8 scrolls back up (clamped at 0)";
    // Focus alone does it too.
    last->SetFocus();
    ui_test::Pump(50);
    EXPECT_GT(page_->ScrollPosition(), 0);
    // With everything in view nothing scrolls.
    Size(1000, 700);
    page_->EnsureVisible(last);
    EXPECT_EQ(page_->ScrollPosition(), 0);
}

TEST_F(ConvertPageTest, ALanguageSwitchKeepsTheListPositions) {
    // All three positions differ from the starting ones (1, 0 and 0), so a list that fell back to
    // its default would be noticed.
    List(kIdDateList)->SetSelection(2);
    List(kIdOrientList)->SetSelection(1);
    List(kIdPaperList)->SetSelection(1);
    page_->ApplyTexts();
    EXPECT_EQ(List(kIdDateList)->GetSelection(), 2);
    EXPECT_EQ(List(kIdOrientList)->GetSelection(), 1);
    EXPECT_EQ(List(kIdPaperList)->GetSelection(), 1);
    // Still three entries: the list is refilled or renamed in place, not extended to six.
    EXPECT_EQ(List(kIdDateList)->GetCount(), 3u);
}

}  // namespace
}  // namespace ui
