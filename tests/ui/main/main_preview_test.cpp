// The main window's picture side: the hidden picture preview, the current
// file from a thumbnail click, the resolution taken from a loaded picture and
// the resize page's sizes.
#include <wx/choice.h>
#include <wx/textctrl.h>

#include "main_fixture.h"
#include "picture/ui/dib_static.h"
#include "platform/process.h"
#include "ui/controls/thumbnail_control.h"
#include "ui/core/wx_text.h"
#include "ui/main/main_ids.h"
#include "ui/main/picture_pages.h"

namespace ui {
namespace {

using PicturePreviewTest = ui_test::MainWindowTest;

wxWindow* WatermarksButton(COstrillaDlg* w) { return w->PicturePages()->ToolsPage()->FindWindow(1105); }

TEST_F(PicturePreviewTest, AStatementFileLeavesThePictureControlUntouched) {
    auto* w = OpenWindow();
    picture::CDIBStatic* pictureControl = w->PicturePreview();
    ASSERT_NE(pictureControl, nullptr);
    EXPECT_FALSE(pictureControl->IsShown());
    EXPECT_TRUE(w->StatementPreview()->IsShown());
    EXPECT_EQ(pictureControl->GetRect(), w->StatementPreview()->GetRect()) << "it stands behind the box";
    EXPECT_EQ(pictureControl->GetId(), kIdPicturePreview);

    const std::wstring statement = ui_test::Fixture("card_intu.qfx");
    w->DropFiles({statement});
    ASSERT_EQ(w->CurrentFile(), statement);
    w->ShowCurrentImage();
    // A click on a thumbnail of a statement file makes it current, with no load either.
    w->OnThumbnailClicked(ui_test::Fixture("checking_102.ofx"));
    EXPECT_EQ(w->CurrentFile(), ui_test::Fixture("checking_102.ofx"));
    ui_test::Pump(100);
    EXPECT_EQ(pictureControl->requestCounter(), 1u);
    EXPECT_TRUE(pictureControl->picture().empty());
    EXPECT_FALSE(pictureControl->IsShown());
    EXPECT_EQ(w->GetImageWidth(), 1280);
    EXPECT_EQ(w->GetImageHeight(), 1024);
}

TEST_F(PicturePreviewTest, ALoadedPictureGivesItsResolutionOnlyToUntouchedValues) {
    auto* w = OpenWindow();
    struct Case {
        bool success;
        std::uint32_t x, y;
        std::uint16_t startX, startY, wantX, wantY;
    } cases[] = {
        {true, 300, 300, 100, 100, 300, 300},
        {true, 300, 300, 72, 100, 72, 100},  // already changed: kept
        {true, 300, 300, 100, 72, 100, 72},
        {true, 0, 150, 100, 100, 100, 150},  // a zero half changes nothing
        {false, 300, 300, 100, 100, 100, 100},
    };
    for (const auto& c : cases) {
        options_->m_xDpi = c.startX;
        options_->m_yDpi = c.startY;
        w->OnPreviewLoaded(c.success, c.x | (c.y << 16));
        EXPECT_EQ(options_->m_xDpi, c.wantX) << c.x << "/" << c.y << " from " << c.startX;
        EXPECT_EQ(options_->m_yDpi, c.wantY) << c.x << "/" << c.y << " from " << c.startY;
        EXPECT_EQ(WatermarksButton(w)->IsEnabled(), c.success);
    }
}

TEST_F(PicturePreviewTest, TargetSidesWithoutAPicture) {
    auto* w = OpenWindow();
    CPicturePages* pages = w->PicturePages();
    pages->resizeWidth = 50;
    pages->resizeHeight = 40;
    pages->WidthUnitList()->SetSelection(0);
    pages->HeightUnitList()->SetSelection(0);
    EXPECT_EQ(w->GetTargetWidthPixels(), 1280) << "percent of no picture: the default side";
    EXPECT_EQ(w->GetTargetHeightPixels(), 1024);
    pages->WidthUnitList()->SetSelection(1);
    pages->HeightUnitList()->SetSelection(2);
    EXPECT_EQ(w->GetTargetWidthPixels(), 50);
    EXPECT_EQ(w->GetTargetHeightPixels(), 40);
}

// The whole road that no control of this program takes: a thumbnail click
// posted to the window loads the picture into the hidden preview.
TEST_F(PicturePreviewTest, AThumbnailClickLoadsThePictureAndTakesItsResolution) {
    auto* w = OpenWindow();
    const std::string file = folder_.path() + "/scan.png";
    platform::ProcessCommand convert;
    convert.program = platform::FindOnPath("convert");
    convert.args = {"-size", "400x300", "gradient:white-green", "-units", "PixelsPerInch", "-density",
                    "300",   file};
    const auto made = platform::RunProcess(convert, std::chrono::seconds(60));
    ASSERT_TRUE(made.exited && made.exitCode == 0);
    const std::wstring path = platform::FromNativePath(file);

    auto* click = new wxCommandEvent(EVT_THUMBNAIL_LCLICKED);
    click->SetString(ToWx(path));
    wxQueueEvent(w->GetEventHandler(), click);
    ASSERT_TRUE(ui_test::PumpUntil([&] { return !w->PicturePreview()->picture().empty(); }, 30000));
    ui_test::Pump(50);  // the load's own announcement follows
    EXPECT_EQ(w->CurrentFile(), path);
    EXPECT_EQ(options_->m_xDpi, 300);
    EXPECT_EQ(options_->m_yDpi, 300);
    EXPECT_TRUE(WatermarksButton(w)->IsEnabled());
    EXPECT_EQ(w->GetImageWidth(), 400);
    EXPECT_EQ(w->GetImageHeight(), 300);
    w->PicturePages()->resizeWidth = 50;
    w->PicturePages()->WidthUnitList()->SetSelection(0);
    EXPECT_EQ(w->GetTargetWidthPixels(), 200);
    EXPECT_FALSE(w->PicturePreview()->IsShown());

    // The same file again, or a click without a file, asks for nothing.
    const std::uint32_t requests = w->PicturePreview()->requestCounter();
    w->OnThumbnailClicked(path);
    w->OnThumbnailClicked(L"");
    EXPECT_EQ(w->PicturePreview()->requestCounter(), requests);
    EXPECT_EQ(w->CurrentFile(), path);
}

// The preview click shows the current picture as the options would make it;
// without a picture it ends quietly, with no window.
TEST_F(PicturePreviewTest, APreviewClickShowsTheConvertedPicture) {
    auto* w = OpenWindow();
    w->OnPreviewClick();  // no current file
    const std::wstring statement = ui_test::Fixture("card_intu.qfx");
    w->OnThumbnailClicked(statement);
    w->OnPreviewClick();  // not a picture

    const std::string file = folder_.path() + "/shot.png";
    platform::ProcessCommand convert;
    convert.program = platform::FindOnPath("convert");
    convert.args = {"-size", "400x300", "gradient:navy-orange", file};
    const auto made = platform::RunProcess(convert, std::chrono::seconds(60));
    ASSERT_TRUE(made.exited && made.exitCode == 0);
    w->OnThumbnailClicked(platform::FromNativePath(file));
    CPicturePages* pages = w->PicturePages();
    pages->resizeWidth = 50;
    pages->resizeHeight = 50;
    pages->WidthUnitList()->SetSelection(0);
    pages->HeightUnitList()->SetSelection(0);
    pages->keepAspectRatio = true;

    wxSize shown;
    ui_test::ExpectModal([&](wxDialog* dialog) {
        shown = dialog->GetSize();
        ui_test::SaveScreenshot(dialog, "preview_click");
        dialog->EndModal(wxID_CANCEL);
    });
    w->OnPreviewClick();
    EXPECT_EQ(shown, wxSize(200, 150)) << "half of 400 x 300";
    EXPECT_TRUE(options_->m_widthInPercent) << "the page's values reached the options record";
    EXPECT_EQ(options_->m_resizeWidth, 50);
    EXPECT_EQ(ui_test::UnexpectedModalCount(), 0);
}

}  // namespace
}  // namespace ui
