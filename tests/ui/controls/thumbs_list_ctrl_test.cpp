/*
 * Checks the file list's own bookkeeping: the icon key of a path, the columns and paths of its
 * items, the selection, and the image list behind each view. The fixture gives each test a new
 * list in a shown frame and a temporary folder, and MakeFile fills that folder with files of a
 * known size. The files added are no pictures, so the images seen are extension icons or the
 * placeholder, never decoded thumbnails.
 */
#include "ui/controls/thumbs_list_ctrl.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <fstream>

#include "gui_test.h"
#include "locale/locale_manager.h"
#include "platform/path.h"

namespace ui {
namespace {

TEST(ThumbsListCtrl, TheIconKeyIsTheFileNamesExtension) {
    struct Case {
        const wchar_t* path;
        const wchar_t* key;
    };
    // The key is a fixed stem and the lower-cased part after the last dot of the file name, so
    // "BANK.OFX" and "bank.ofx" share an icon. Without an extension the dot alone remains.
    const Case cases[] = {
        {L"/a/b/bank.qfx", L"foo.qfx"},      {L"/a/b/BANK.OFX", L"foo.ofx"},
        {L"/a/my.folder/README", L"foo."},  // a dotted folder gives no fragment
        {L"/a/b/archive.tar.gz", L"foo.gz"}, {L"plain", L"foo."},
    };
    for (const auto& c : cases) EXPECT_EQ(CThumbsListCtrl::IconKeyOf(c.path), c.key) << c.path;
}

class ThumbsListTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, "list", wxDefaultPosition, wxSize(700, 400));
        list_ = new CThumbsListCtrl(frame_, 1125, texts_);
        frame_->Show();
        ui_test::Pump(50);
    }
    void TearDown() override {
        frame_->Destroy();
        ui_test::Pump(20);
    }
    std::wstring MakeFile(const std::string& name, std::size_t bytes) {
        const std::string path = folder_.path() + "/" + name;
        // The stream is a temporary, closed at the end of the statement, so the file has its full
        // size before its path is handed out.
        std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
        return platform::FromNativePath(path);
    }
    platform::TempFolder folder_{"thumbs"};
    locale::LocaleManager texts_{L"/nonexistent"};
    wxFrame* frame_ = nullptr;
    CThumbsListCtrl* list_ = nullptr;
};

TEST_F(ThumbsListTest, AddingKeepsPathsSelectsTheFirstItemAndFillsSizeAndPath) {
    const std::wstring a = MakeFile("a.qfx", 5000), b = MakeFile("b.ofx", 100);
    list_->AddFile(a);
    list_->AddFile(b);
    EXPECT_EQ(list_->GetItemCount(), 2);
    EXPECT_EQ(list_->GetItemText(0), "a.qfx");
    EXPECT_EQ(list_->GetItemText(0, 1), "4 K") << "5000 bytes are 4 whole KiB";
    EXPECT_EQ(list_->GetItemText(1, 1), "0 K");
    EXPECT_EQ(list_->GetItemText(1, 3), wxString(b));
    // The first file is selected without being asked for, and adding the second leaves that as it
    // is.
    EXPECT_EQ(list_->GetSelectedPath(), a);
    EXPECT_EQ(list_->GetItemPath(1), b);
    // An index past the end gives an empty path.
    EXPECT_EQ(list_->GetItemPath(2), L"");
    // A missing file has no size text at all, unlike a small one, which shows "0 K".
    EXPECT_EQ(CThumbsListCtrl::SizeTextOf(L"/no/such/file.qfx"), L"");

    list_->DeleteItem(0);
    // The paths move up with their items.
    EXPECT_EQ(list_->GetItemPath(0), b);
    list_->DeleteAllItems();
    EXPECT_EQ(list_->GetItemCount(), 0);
    EXPECT_EQ(list_->GetSelectedPath(), L"");
}

TEST_F(ThumbsListTest, SwitchingViewsKeepsPathsSelectionAndTheDetailsColumns) {
    const std::wstring a = MakeFile("a.qfx", 2048), b = MakeFile("b.qfx", 10);
    list_->AddFile(a);
    list_->AddFile(b);
    // Adding has selected item 0. Moving the selection to item 1 lets the loop notice a view
    // change that merely selects the first item again.
    list_->SetItemState(0, 0, wxLIST_STATE_SELECTED);
    list_->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    for (auto view : {CThumbsListCtrl::View::Thumbnails, CThumbsListCtrl::View::List,
                      CThumbsListCtrl::View::SmallIcons, CThumbsListCtrl::View::Details}) {
        list_->SetViewMode(view);
        EXPECT_EQ(list_->GetItemCount(), 2);
        EXPECT_EQ(list_->GetSelectedPath(), b) << int(view);
    }
    // Details comes last in the loop, so the columns are checked after three other views have been
    // shown.
    EXPECT_EQ(list_->GetColumnCount(), 4);
    EXPECT_EQ(list_->GetItemText(0, 1), "2 K");
    EXPECT_EQ(list_->GetItemText(1, 3), wxString(b));
}

TEST_F(ThumbsListTest, IconsAreFetchedOncePerExtensionAndListAndThumbnailsShowThePlaceholder) {
    list_->SetViewMode(CThumbsListCtrl::View::SmallIcons);
    const int q = list_->IconIndexFor(L"/x/a.qfx");
    // Same extension in another case and folder: the icon already in the list is used again, so
    // three lookups leave two images.
    EXPECT_EQ(list_->IconIndexFor(L"/y/b.QFX"), q);
    EXPECT_NE(list_->IconIndexFor(L"/x/c.txt"), q);
    EXPECT_EQ(list_->CurrentImageList()->GetImageCount(), 2);
    list_->SetViewMode(CThumbsListCtrl::View::Thumbnails);
    // In this view all files begin with image 0, the only one in the list until a picture is
    // decoded.
    EXPECT_EQ(list_->IconIndexFor(L"/x/a.qfx"), 0);
    EXPECT_EQ(list_->IconIndexFor(L"/x/c.ofx"), 0);
    EXPECT_EQ(list_->CurrentImageList()->GetImageCount(), 1);
    list_->AddFile(MakeFile("z.qfx", 1));
    wxListItem item;
    item.SetId(0);
    item.SetMask(wxLIST_MASK_IMAGE);
    ASSERT_TRUE(list_->GetItem(item));
    EXPECT_EQ(item.GetImage(), 0);
    ui_test::Pump(100);
    EXPECT_FALSE(ui_test::SaveScreenshot(frame_, "thumbnail_view").empty());
}

}  // namespace
}  // namespace ui
