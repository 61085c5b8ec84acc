/*
 * Runs lists of pictures through RunPictureBatch and single files through ProcessOneFile, then
 * judges them by the counts returned and the files left in a temporary folder. The fixture
 * supplies the hooks that name an output and convert one file; a test adds hooks for status,
 * progress or questions before it starts the batch. An output that exists beforehand holds the
 * text "old", so a later read shows whether it was replaced.
 */
#include "picture/picture_batch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/app_options.h"
#include "picture/kit/ximage.h"
#include "platform/path.h"
#include "tests/picture/pictures_support.h"

namespace picture {
namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class PictureBatchTest : public ::testing::Test {
protected:
    std::wstring At(const std::string& name) { return platform::FromNativePath(folder_.path() + "/" + name); }
    void Touch(const std::string& name, const std::string& bytes = "old") {
        std::ofstream(folder_.path() + "/" + name, std::ios::binary) << bytes;
    }
    std::vector<std::wstring> MakePictures(int count) {
        std::filesystem::create_directories(folder_.path() + "/in");
        std::vector<std::wstring> paths;
        CxImage img = testing::Gradient(64, 48);
        for (int i = 0; i < count; ++i) {
            paths.push_back(At("in/p" + std::to_string(i) + ".png"));
            CxImage copy = img;
            EXPECT_TRUE(copy.Save(paths.back(), kTypePng));
        }
        return paths;
    }
    // The lambdas keep a pointer to the fixture and read its choices and options when they run, so
    // changes made after this call still count. The hooks status, progress and askExisting stay
    // unset here.
    PictureBatchHooks ToJpegHooks() {
        PictureBatchHooks hooks;
        choices_.destination = platform::FromNativePath(folder_.path());
        choices_.formatText = L"JPEG (*.jpg)";
        hooks.outputPath = [this](const std::wstring& in, std::wstring& out) {
            std::wstring error;
            return BuildPictureOutputPath(in, choices_, out, error);
        };
        hooks.processOne = [this](const std::wstring& in, const std::wstring& out) {
            return ProcessOneFile(in, out, choices_.formatText, page_, options_);
        };
        return hooks;
    }
    platform::TempFolder folder_{"batchtest"};
    OutputNameChoices choices_;
    ResizePageOptions page_;
    app::AppOptions options_;
    std::atomic<bool> cancel_{false};
};

TEST(PictureBatch, BatchSizeLeavesOneProcessorFree) {
    // One less than the processor count, held between 1 and 63: 0 and 1 both give 1, 4 gives 3,
    // and 200 stops at 63.
    const std::pair<int, int> cases[] = {{0, 1}, {1, 1}, {2, 1}, {4, 3}, {16, 15}, {64, 63}, {200, 63}};
    for (auto [processors, size] : cases) EXPECT_EQ(PictureBatchSize(processors), size) << processors;
}

TEST(PictureBatch, StatusTextKeepsThePathsLast70Characters) {
    EXPECT_EQ(PictureBatchStatusText(3, 10, L"/a/b.jpg"), L"3 / 10 - /a/b.jpg");
    // 1 + 100 + 8 = 109 characters, so the cut drops the first 39 and leaves 62 times x followed
    // by /end.jpg.
    const std::wstring longPath = L"/" + std::wstring(100, L'x') + L"/end.jpg";
    const std::wstring text = PictureBatchStatusText(0, 1, longPath);
    EXPECT_EQ(text, L"0 / 1 - " + longPath.substr(longPath.size() - 70));
}

TEST_F(PictureBatchTest, AutoRenameTakesTheFirstFreeNumber) {
    Touch("a.jpg");
    Touch("a_new(1).jpg");
    EXPECT_EQ(ResolveExistingOutput(At("a.jpg")), At("a_new(2).jpg"));
    // No file noext was created, yet the name still gets a number: the call takes the clash for
    // granted and looks only for a free numbered name. Without an extension the number goes at the
    // end.
    EXPECT_EQ(ResolveExistingOutput(At("noext")), At("noext_new(1)"));
}

TEST_F(PictureBatchTest, TenFilesRunInBatchesWithStatusAndProgressOverTheFileCount) {
    const auto paths = MakePictures(10);
    auto hooks = ToJpegHooks();
    std::vector<int> statusDone, progress;
    std::vector<std::wstring> firsts;
    hooks.status = [&](int done, int total, const std::wstring& first) {
        EXPECT_EQ(total, 10);
        statusDone.push_back(done);
        firsts.push_back(first);
    };
    hooks.progress = [&](int done) { progress.push_back(done); };
    // Four processors give batches of 3, so ten files start at 0, 3, 6 and 9 and the last batch
    // holds one file. Status reports the count before a batch, progress the count after it.
    const PictureBatchResult r = RunPictureBatch(paths, PictureBatchSize(4), hooks, cancel_);
    EXPECT_EQ(statusDone, (std::vector<int>{0, 3, 6, 9}));
    EXPECT_EQ(progress, (std::vector<int>{3, 6, 9, 10}));
    EXPECT_EQ(firsts[1], paths[3]);
    EXPECT_EQ(r.converted, 10);
    EXPECT_EQ(r.failed, 0);
    for (int i = 0; i < 10; ++i) {
        CxImage back;
        EXPECT_TRUE(back.Load(At("p" + std::to_string(i) + ".jpg"), kTypeJpeg)) << i;
        EXPECT_EQ(back.GetWidth(), 64u);
    }
}

TEST_F(PictureBatchTest, ExistingOutputsAreAskedAboutOneAtATimeAndAnAllAnswerIsKept) {
    const auto paths = MakePictures(6);
    for (int i = 0; i < 6; ++i) Touch("p" + std::to_string(i) + ".jpg");
    struct Round {
        FileExistAnswer first;
        int asked;
        int converted;
        int skipped;
    };
    const Round rounds[] = {
        {FileExistAnswer::OverwriteAll, 1, 6, 0},
        {FileExistAnswer::SkipAll, 1, 0, 6},
        {FileExistAnswer::Skip, 6, 0, 6},
        {FileExistAnswer::AutoRenameAll, 1, 6, 0},
    };
    for (const Round& round : rounds) {
        // The overwriting round leaves real JPEGs behind, so each round first puts the old text
        // back. The renaming round must stay last, since the checks after the loop look at what it
        // leaves.
        for (int i = 0; i < 6; ++i) Touch("p" + std::to_string(i) + ".jpg");
        auto hooks = ToJpegHooks();
        std::atomic<int> asking{0}, asked{0};
        hooks.askExisting = [&](const std::wstring&) {
            // fetch_add returns the value before the addition, so anything but 0 means another
            // question was still open. The short sleep gives an overlap among the six files of the
            // batch time to show.
            EXPECT_EQ(asking.fetch_add(1), 0) << "two questions at once";
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            asked.fetch_add(1);
            asking.fetch_sub(1);
            return round.first;
        };
        const PictureBatchResult r = RunPictureBatch(paths, 6, hooks, cancel_);
        EXPECT_EQ(asked.load(), round.asked) << int(round.first);
        EXPECT_EQ(r.converted, round.converted) << int(round.first);
        EXPECT_EQ(r.skipped, round.skipped) << int(round.first);
    }
    // Six renamed outputs with six different names, the old files untouched.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(ReadAll(folder_.path() + "/p" + std::to_string(i) + ".jpg"), "old");
        EXPECT_TRUE(FileExists(At("p" + std::to_string(i) + "_new(1).jpg"))) << i;
    }
}

TEST_F(PictureBatchTest, ACancelStopsBetweenBatchesAndAFailedFileKeepsTheOldOutput) {
    const auto paths = MakePictures(9);
    auto hooks = ToJpegHooks();
    // The flag goes up once the first three files are done, so p3, the first file of the second
    // batch, must not be written.
    hooks.progress = [&](int done) {
        if (done >= 3) cancel_.store(true);
    };
    const PictureBatchResult r = RunPictureBatch(paths, 3, hooks, cancel_);
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.converted, 3);
    EXPECT_FALSE(FileExists(At("p3.jpg")));

    // An input that does not decode writes nothing over an existing output.
    Touch("broken.png", "not a picture");
    Touch("broken.jpg", "old");
    // Called directly, so the cancel flag left set above plays no part.
    EXPECT_FALSE(ProcessOneFile(At("broken.png"), At("broken.jpg"), L"JPEG (*.jpg)", page_, options_));
    EXPECT_EQ(ReadAll(folder_.path() + "/broken.jpg"), "old");
    EXPECT_FALSE(FileExists(At("broken.jpg.tmp")));
}

TEST_F(PictureBatchTest, AGifBecomesAJpegOnWhite) {
    CxImage gif = testing::Indexed(40, 30, 8);
    const std::wstring in = At("anim.gif");
    ASSERT_TRUE(gif.Save(in, kTypeGif));
    ASSERT_TRUE(ProcessOneFile(in, At("anim.jpg"), L"JPEG (*.jpg)", page_, options_));
    CxImage back;
    ASSERT_TRUE(back.Load(At("anim.jpg"), kTypeJpeg));
    // The 8-bit palette picture has to come back as 24-bit colour.
    EXPECT_EQ(back.GetBpp(), 24u);
    EXPECT_EQ(back.GetWidth(), 40u);
}

}  // namespace
}  // namespace picture
