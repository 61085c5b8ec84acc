// The file list with decoded thumbnails: pictures of several types made in
// code, shown in the thumbnail and details views.
#include <gtest/gtest.h>
#include <wx/frame.h>

#include <filesystem>

#include "gui_test.h"
#include "locale/locale_manager.h"
#include "picture/kit/ximage.h"
#include "platform/path.h"
#include "ui/controls/thumbs_list_ctrl.h"

namespace ui {
namespace {

// Colour bands, so that a screenshot shows each thumbnail's orientation.
picture::CxImage Bands(std::uint32_t w, std::uint32_t h, std::uint8_t tint) {
    picture::CxImage img;
    img.Create(w, h, 24);
    for (std::uint32_t y = 0; y < h; ++y) {
        std::uint8_t* row = img.GetBits(y);  // row 0 is the bottom
        for (std::uint32_t x = 0; x < w; ++x) {
            // The product is divided by w and x stays below it, so the value never passes 254 and
            // fits the byte.
            row[3 * x] = static_cast<std::uint8_t>(x * 255 / w);                // blue grows to the right
            row[3 * x + 1] = tint;                                              // green per picture
            // The rows run from the bottom up, so the upper half of y is the top of the picture.
            row[3 * x + 2] = y < h / 2 ? std::uint8_t{40} : std::uint8_t{230};  // red on top
        }
    }
    return img;
}

long ImageOf(CThumbsListCtrl* list, long index) {
    wxListItem item;
    item.SetId(index);
    // GetItem fills in only the fields named by the mask.
    item.SetMask(wxLIST_MASK_IMAGE);
    // -100 can't be taken for an image: 0 is the placeholder and thumbnails come after it. A
    // failed lookup therefore fails the comparisons below.
    return list->GetItem(item) ? item.GetImage() : -100;
}

class ThumbnailViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, "thumbnails", wxDefaultPosition, wxSize(760, 520));
        list_ = new CThumbsListCtrl(frame_, 1125, texts_);
        frame_->Show();
        ui_test::Pump(50);
    }
    void TearDown() override {
        frame_->Destroy();
        ui_test::Pump(20);
    }
    std::wstring Write(const picture::CxImage& img, const std::string& name, picture::ImageType type) {
        const std::wstring path = platform::FromNativePath(folder_.path() + "/" + name);
        picture::CxImage copy = img;
        EXPECT_TRUE(copy.Save(path, type)) << name;
        return path;
    }
    // The order matters, because the tests read rows and delete items by their index here.
    std::vector<std::wstring> SeveralTypes() {
        return {Write(Bands(800, 600, 20), "photo.jpg", picture::kTypeJpeg),
                Write(Bands(300, 300, 120), "square.png", picture::kTypePng),
                Write(Bands(200, 400, 200), "tall.bmp", picture::kTypeBmp),
                Write(Bands(500, 120, 60), "wide.tif", picture::kTypeTiff),
                Write(Bands(160, 120, 250), "small.gif", picture::kTypeGif),
                Write(Bands(64, 64, 90), "icon.tga", picture::kTypeTga)};
    }
    platform::TempFolder folder_{"thumbview"};
    locale::LocaleManager texts_{L"/nonexistent"};
    wxFrame* frame_ = nullptr;
    CThumbsListCtrl* list_ = nullptr;
};

TEST_F(ThumbnailViewTest, PicturesOfSeveralTypesShowThumbnailsAndProperties) {
    const auto paths = SeveralTypes();
    const std::wstring statement = platform::FromNativePath(folder_.path() + "/bank.qfx");
    list_->SetViewMode(CThumbsListCtrl::View::Details);
    for (const auto& p : paths) list_->AddFile(p);
    list_->AddFile(statement);  // no file behind it; never decoded
    // Only decoded pictures raise the count, so it stops at six although the list has seven items.
    ASSERT_TRUE(ui_test::PumpUntil([&] { return list_->ThumbnailsReady() == int(paths.size()); }, 30000));
    // 800 x 600 divided by eight; the column shows the decoded size, not that of the file.
    EXPECT_EQ(list_->GetItemText(0, 2), "100 x 75  24 Bit") << "a JPEG is decoded at one eighth";
    EXPECT_EQ(list_->GetItemText(1, 2), "300 x 300  24 Bit");
    EXPECT_EQ(list_->GetItemText(2, 2), "200 x 400  24 Bit");
    // A GIF has a palette of at most 256 colours, so the 24 bit bands come back as 8 bit.
    EXPECT_EQ(list_->GetItemText(4, 2), "160 x 120  8 Bit");
    EXPECT_EQ(list_->GetItemText(6, 2), "");
    // Outside the thumbnail view the item's data holds this marker in place of an image index.
    EXPECT_EQ(static_cast<long>(list_->GetItemData(0)), CThumbsListCtrl::kThumbOutsideView);
    ui_test::Pump(100);
    EXPECT_FALSE(ui_test::SaveScreenshot(frame_, "details_view_pictures").empty());

    // Switching to the thumbnail view queues every picture again.
    list_->SetViewMode(CThumbsListCtrl::View::Thumbnails);
    // The count runs on across the change of view: six from the details view and six more make
    // twelve.
    ASSERT_TRUE(ui_test::PumpUntil([&] { return list_->ThumbnailsReady() == 2 * int(paths.size()); }, 30000));
    for (long i = 0; i < long(paths.size()); ++i) {
        EXPECT_GT(ImageOf(list_, i), 0) << i;  // 0 is the placeholder
        // In the thumbnail view the item's data repeats its image index, and the two have to
        // agree.
        EXPECT_EQ(static_cast<long>(list_->GetItemData(i)), ImageOf(list_, i));
    }
    EXPECT_EQ(ImageOf(list_, 6), 0);
    // The placeholder and one image for each picture; the statement adds none.
    EXPECT_EQ(list_->CurrentImageList()->GetImageCount(), 1 + int(paths.size()));
    ui_test::Pump(200);
    EXPECT_FALSE(ui_test::SaveScreenshot(frame_, "thumbnail_view_pictures").empty());
}

TEST_F(ThumbnailViewTest, AClearedListGetsNoResultOfTheOldItems) {
    const auto paths = SeveralTypes();
    list_->SetViewMode(CThumbsListCtrl::View::Thumbnails);
    // 120 items make a backlog, so that jobs of the old list are likely to be waiting or running
    // when it is cleared.
    for (int round = 0; round < 20; ++round)
        for (const auto& p : paths) list_->AddFile(p);
    const std::uint32_t before = list_->Generation();
    list_->DeleteAllItems();
    EXPECT_EQ(list_->Generation(), before + 1);
    const std::wstring fresh = Write(Bands(90, 90, 10), "fresh.png", picture::kTypePng);
    list_->AddFile(fresh);
    // At least one, not exactly one: a stray result of the old items should end the wait and then
    // be caught by the exact count below.
    ASSERT_TRUE(ui_test::PumpUntil([&] { return list_->ThumbnailsReady() >= 1; }, 30000));
    ui_test::Pump(300);  // anything of the old list still travelling
    EXPECT_EQ(list_->ThumbnailsReady(), 1);
    EXPECT_EQ(list_->GetItemCount(), 1);
    // Index 1 is the first after the placeholder, so clearing has dropped the old thumbnails and
    // none was added since.
    EXPECT_EQ(ImageOf(list_, 0), 1);
    EXPECT_EQ(list_->PendingThumbnailJobs(), 0u);
}

TEST_F(ThumbnailViewTest, AnItemRemovedWhileItsJobWaitsIsFoundByPathOrDropped) {
    const auto paths = SeveralTypes();
    list_->SetViewMode(CThumbsListCtrl::View::Thumbnails);
    for (const auto& p : paths) list_->AddFile(p);
    list_->DeleteItem(0);  // every later item moves up by one
    // The first deletion has moved "wide.tif" from index 3 to 2.
    list_->DeleteItem(2);  // "wide.tif" is gone
    // Waits for the jobs to run out and not for a number of results, since the jobs of the two
    // deleted items may have ended before or after the deletion. The pump after it lets the last
    // results reach the list.
    ASSERT_TRUE(ui_test::PumpUntil([&] { return list_->PendingThumbnailJobs() == 0; }, 30000));
    ui_test::Pump(500);
    for (long i = 0; i < list_->GetItemCount(); ++i)
        EXPECT_GT(ImageOf(list_, i), 0) << "item " << i << " " << list_->GetItemPath(i);
    EXPECT_EQ(list_->GetItemCount(), 4);
}

TEST_F(ThumbnailViewTest, TwoThousandPicturesScrollWhileTheirThumbnailsArrive) {
    const std::wstring first = Write(Bands(480, 360, 140), "p0000.png", picture::kTypePng);
    const std::string native = platform::ToNativePath(first);
    std::vector<std::wstring> paths{first};
    for (int i = 1; i < 2000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/p%04d.png", i);
        const std::string copy = folder_.path() + name;
        // The picture is encoded once and its file copied 1999 times, which is much quicker than
        // encoding each.
        std::filesystem::copy_file(native, copy);
        paths.push_back(platform::FromNativePath(copy));
    }
    list_->SetViewMode(CThumbsListCtrl::View::Thumbnails);
    for (const auto& p : paths) list_->AddFile(p);
    // The window answers while the worker decodes: scrolling to the end and
    // back works before the thumbnails are all there.
    int scrollsWhileArriving = 0;
    for (long target : {1999L, 0L, 1000L, 1999L}) {
        list_->EnsureVisible(target);
        ui_test::Pump(30);
        // Counts the jumps that were over before the last thumbnail came. With none of them the
        // test would say nothing about scrolling during the work.
        if (list_->ThumbnailsReady() < 2000) ++scrollsWhileArriving;
    }
    EXPECT_GT(scrollsWhileArriving, 0);
    EXPECT_FALSE(ui_test::SaveScreenshot(frame_, "thumbnail_view_2000_arriving").empty());
    // Items that were never scrolled into view are decoded as well, so the count has to reach the
    // full 2000.
    ASSERT_TRUE(ui_test::PumpUntil([&] { return list_->ThumbnailsReady() == 2000; }, 240000));
    list_->EnsureVisible(0);
    ui_test::Pump(100);
    EXPECT_FALSE(ui_test::SaveScreenshot(frame_, "thumbnail_view_2000_done").empty());
}

}  // namespace
}  // namespace ui
