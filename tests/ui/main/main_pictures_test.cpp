// The main window's picture batch: listed pictures converted with the
// chosen naming options, the file-exists question, the gauge over the count.
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/gauge.h>
#include <wx/stattext.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "main_fixture.h"
#include "picture/kit/ximage.h"
#include "ui/controls/thumbs_list_ctrl.h"
#include "ui/core/wx_text.h"
#include "ui/main/file_exist_dlg.h"
#include "ui/main/main_ids.h"

namespace ui {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string, so
// comparing it with the expected content fails and does not pass by accident.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Sources and results live in separate folders, so an output may carry the same name as its input,
// as a.png does below, without touching it.
class PictureBatchWindowTest : public ui_test::MainWindowTest {
protected:
    void SetUp() override {
        // The base goes first: it checks the folder these paths are built on and creates the
        // options record and the prompt hook.
        MainWindowTest::SetUp();
        in_ = folder_.path() + "/in";
        out_ = folder_.path() + "/out";
        fs::create_directories(in_);
        fs::create_directories(out_);
    }
    std::wstring Picture(const std::string& name, picture::ImageType type, std::uint32_t w, std::uint32_t h) {
        picture::CxImage img;
        img.Create(w, h, 24);
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x)
                img.SetPixelColor(x, y, picture::RgbQuad{std::uint8_t(x), std::uint8_t(y), 200, 0});
        const std::wstring path = platform::FromNativePath(in_ + "/" + name);
        // EXPECT is used because an ASSERT returns without a value and cannot stand in a function
        // that returns a string.
        EXPECT_TRUE(img.Save(path, type));
        return path;
    }
    // Waits for both the batch and the window's running state to end. The pumping also lets the
    // file-exists dialog open while a batch is under way. False means the time-out passed.
    bool RunBatch() {
        window_->StartPictureBatch();
        return ui_test::PumpUntil([&] { return !window_->PictureBatchRunning() && !window_->IsRunning(); },
                                  120000);
    }
    std::string in_, out_;
};

TEST_F(PictureBatchWindowTest, ConvertsTheListWithTheNamingOptionsAndAsksOnceForOverwriteAll) {
    // These are set before the window is built on the record. Together they turn One.PNG into
    // web_one.png: the prefix is put in front, then the whole name, prefix and extension included,
    // is in lower case.
    options_->m_usePrefix = 1;
    options_->m_prefix = L"Web_";
    options_->m_renameCase = 1;
    COstrillaDlg* w = OpenWindow();
    const std::vector<std::wstring> inputs = {
        Picture("One.PNG", picture::kTypePng, 90, 60), Picture("Two.bmp", picture::kTypeBmp, 50, 80),
        Picture("Three.jpg", picture::kTypeJpeg, 64, 64), Picture("Four.tif", picture::kTypeTiff, 30, 30)};
    for (const auto& p : inputs) w->FileList()->AddFile(p);
    w->Destination()->SetValue(wxString::FromUTF8(out_));
    // Two outputs exist already: one question, answered "overwrite all".
    std::ofstream(out_ + "/web_one.png") << "old";
    std::ofstream(out_ + "/web_two.bmp") << "old";
    int asked = 0;
    std::wstring askedAbout;
    ui_test::ExpectModal([&](wxDialog* d) {
        ++asked;
        auto* dialog = dynamic_cast<CFileExistDlg*>(d);
        ASSERT_NE(dialog, nullptr);
        askedAbout = FromWx(dynamic_cast<wxStaticText*>(d->FindWindow(1078))->GetLabel());
        ui_test::SaveScreenshot(d, "file_exists_question");
        ASSERT_TRUE(ui_test::Click(d, CFileExistDlg::kOverwriteAll));
    });
    ASSERT_TRUE(RunBatch());
    EXPECT_EQ(asked, 1);
    // The test does not fix which of the two existing outputs is met first, so either name is
    // accepted.
    EXPECT_TRUE(askedAbout == platform::FromNativePath(out_ + "/web_one.png") ||
                askedAbout == platform::FromNativePath(out_ + "/web_two.bmp"));
    // The two overwritten files count as converted too, so the total, the gauge's range and its
    // last step are each 4.
    EXPECT_EQ(w->LastPictureBatch().converted, 4);
    EXPECT_EQ(w->Progress()->GetRange(), 4);
    ASSERT_FALSE(w->ProgressSteps().empty());
    EXPECT_EQ(w->ProgressSteps().back(), 4);
    const std::pair<const char*, picture::ImageType> outputs[] = {{"web_one.png", picture::kTypePng},
                                                                  {"web_two.bmp", picture::kTypeBmp},
                                                                  {"web_three.jpg", picture::kTypeJpeg},
                                                                  {"web_four.tif", picture::kTypeTiff}};
    for (auto [name, type] : outputs) {
        picture::CxImage back;
        // Loading with the expected type proves that the "old" text was replaced by a real picture
        // of that format. The next check makes sure that no .tmp file stays beside it.
        EXPECT_TRUE(back.Load(platform::FromNativePath(out_ + "/" + name), type)) << name;
        EXPECT_FALSE(fs::exists(out_ + "/" + name + ".tmp")) << name;
    }
    EXPECT_FALSE(w->Progress()->IsShown());
}

// The output names follow the folder-structure box as the user left it.
TEST_F(PictureBatchWindowTest, OutputNamesFollowTheFolderStructureBox) {
    COstrillaDlg* w = OpenWindow();
    auto* box = dynamic_cast<wxCheckBox*>(w->Panel()->FindWindow(kIdFolderStructure));
    ASSERT_NE(box, nullptr);
    // Both states are tried, since a single one could match merely because it is the default.
    for (const bool on : {true, false}) {
        box->SetValue(on);
        EXPECT_EQ(w->PictureOutputChoices().keepFolderStructure, on);
    }
}

TEST_F(PictureBatchWindowTest, SkipLeavesTheOldFileAndClosingTheWindowMidRunJoinsTheBatch) {
    COstrillaDlg* w = OpenWindow();
    w->FileList()->AddFile(Picture("a.png", picture::kTypePng, 40, 40));
    w->Destination()->SetValue(wxString::FromUTF8(out_));
    std::ofstream(out_ + "/a.png") << "old";
    // Cancel in the question means skip: the run still ends normally, the file keeps its bytes and
    // the skipped count is 1.
    ui_test::ExpectModal([&](wxDialog* d) { ASSERT_TRUE(ui_test::Click(d, wxID_CANCEL)); });
    ASSERT_TRUE(RunBatch());
    EXPECT_EQ(ReadAll(out_ + "/a.png"), "old");
    EXPECT_EQ(w->LastPictureBatch().skipped, 1);

    // Closing the window mid-run: the batch is stopped and joined; nothing waits forever.
    for (int i = 0; i < 3; ++i)
        w->FileList()->AddFile(Picture("b" + std::to_string(i) + ".png", picture::kTypePng, 40, 40));
    // The window goes before the question can open: it is declined unseen.
    w->StartPictureBatch();
    // This also clears window_, so the close in TearDown finds nothing left to do.
    CloseWindow();  // joins the batch
    EXPECT_EQ(ReadAll(out_ + "/a.png"), "old");
}

}  // namespace
}  // namespace ui
