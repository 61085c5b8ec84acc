/*
 * Checks how the path of a converted picture is put together from the input path and the naming
 * choices, and two small calculations for resolution and size. BuildPictureOutputPath returns
 * whether it succeeded and fills either the path or an error text. The naming rules are run as a
 * table whose first column is printed when a case fails. The test of the kept folder structure
 * works in a temporary folder, because the call creates directories.
 */
#include "picture/output_names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/path.h"

namespace picture {
namespace {

struct NameCase {
    const char* what;
    std::wstring input;
    OutputNameChoices choices;
    std::wstring expected;
};

TEST(BuildPictureOutputPath, NamesFromTheChoices) {
    // Sets only the folder and the format text; the other choices keep their defaults, and the
    // cases further down change them one by one.
    const auto choices = [](std::wstring dest, std::wstring format) {
        OutputNameChoices c;
        c.destination = std::move(dest);
        c.formatText = std::move(format);
        return c;
    };
    std::vector<NameCase> cases = {
        {"format's extension", L"/in/Pic.PNG", choices(L"/out", L"JPEG (*.jpg)"), L"/out/Pic.jpg"},
        {"trailing slash kept once", L"/in/a.png", choices(L"/out/", L"BMP (*.bmp)"), L"/out/a.bmp"},
        {"no type in the list keeps the input's", L"/in/a.tif", choices(L"/out", L"Same as input"),
         L"/out/a.tif"},
        {"webp gets its whole extension", L"/in/a.png", choices(L"/out", L"WebP (*.webp)"), L"/out/a.webp"},
        {"unwritable input gives jpg", L"/in/a.cr2", choices(L"/out", L"Same as input"), L"/out/a.jpg"},
        {"ico refused", L"/in/a.ico", choices(L"/out", L""), L"/out/a.jpg"},
        {"next to the input", L"/in/sub/a.gif", choices(L"ignored", L"PNG (*.png)"), L"/in/sub/a.png"},
    };
    // Applies to the last entry of the list above, so "next to the input" has to stay last. With
    // the flag set, the folder comes from the input and the destination is not used.
    cases.back().choices.overwriteFolder = true;
    {
        NameCase c{"prefix, suffix, lower case on the name only", L"/In/Holiday.JPG",
                   choices(L"/Out/Dir", L"PNG (*.PNG)"), L"/Out/Dir/web_holiday_small.png"};
        c.choices.usePrefix = c.choices.useSuffix = true;
        c.choices.prefix = L"Web_";
        c.choices.suffix = L"_Small";
        // Mode 1 lowers the prefix, the name and the suffix together: Web_, Holiday and _Small
        // give web_holiday_small. The folder /Out/Dir keeps its capitals.
        c.choices.nameCase = 1;
        cases.push_back(c);
    }
    {
        NameCase c{"upper case on the name only", L"/in/a.png", choices(L"/out/x", L"JPEG (*.jpg)"),
                   L"/out/x/A.JPG"};
        // Mode 2 raises the extension along with the name, giving A.JPG, and again leaves the
        // folder alone.
        c.choices.nameCase = 2;
        c.choices.usePrefix = false;
        // A prefix text without its switch adds nothing.
        c.choices.prefix = L"unused";
        cases.push_back(c);
    }
    for (const NameCase& c : cases) {
        std::wstring out, error;
        EXPECT_TRUE(BuildPictureOutputPath(c.input, c.choices, out, error)) << c.what;
        EXPECT_EQ(out, c.expected) << c.what;
        EXPECT_TRUE(error.empty()) << c.what;
    }
}

TEST(BuildPictureOutputPath, KeepsTheFolderStructureAndMakesIt) {
    platform::TempFolder temp("outnames");
    OutputNameChoices c;
    c.destination = platform::FromNativePath(temp.path());
    c.keepFolderStructure = true;
    c.formatText = L"PNG (*.png)";
    std::wstring out, error;
    ASSERT_TRUE(BuildPictureOutputPath(L"/photos/2024/a.jpg", c, out, error)) << error;
    // The whole folder path of the input is placed below the destination.
    EXPECT_EQ(out, c.destination + L"/photos/2024/a.png");
    struct stat st {};
    EXPECT_EQ(::stat((temp.path() + "/photos/2024").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST(BuildPictureOutputPath, RefusesATooLongPathInsteadOfCuttingIt) {
    OutputNameChoices c;
    c.destination = L"/out";
    std::wstring out, error;
    // With its extension the name has 304 characters, more than the 255 bytes common Linux file
    // systems allow.
    EXPECT_FALSE(BuildPictureOutputPath(L"/in/" + std::wstring(300, L'n') + L".png", c, out, error));
    // The path stays empty on failure, so a caller cannot go on with a shortened name that might
    // belong to another picture.
    EXPECT_TRUE(out.empty());
    EXPECT_NE(error.find(L"too long"), std::wstring::npos);
    // The name is short this time: a destination that is too long is refused as well.
    c.destination = L"/" + std::wstring(5000, L'd');
    EXPECT_FALSE(BuildPictureOutputPath(L"/in/a.png", c, out, error));
    // A long name that the file system takes is kept whole.
    c.destination = L"/out";
    ASSERT_TRUE(BuildPictureOutputPath(L"/in/" + std::wstring(240, L'n') + L".png", c, out, error));
    // Five for "/out/", 240 for the name and four for ".png".
    EXPECT_EQ(out.size(), 5u + 240 + 4);
}

TEST(GetOutputPictureType, FromTheListElseTheInputAndJpegWhenUnwritable) {
    EXPECT_EQ(GetOutputPictureType(L"/a.png", L"TIFF (*.tif)"), kTypeTiff);
    EXPECT_EQ(GetOutputPictureType(L"/a.png", L"Same as input"), kTypePng);
    // Types that can be read but not written, such as ico and nef, end up as JPEG.
    EXPECT_EQ(GetOutputPictureType(L"/a.ico", L""), kTypeJpeg);
    EXPECT_EQ(GetOutputPictureType(L"/a.nef", L""), kTypeJpeg);
    EXPECT_EQ(GetOutputPictureType(L"/a.png", L"WebP (*.webp)"), kTypeWebp);
}

}  // namespace
}  // namespace picture

namespace picture {
namespace {

TEST(TakePreviewResolution, OnlyWhileBothAreStill100) {
    std::uint16_t x = 100, y = 100;
    // The last argument holds X in the low 16 bits and Y in the high 16 bits, here 300 for each.
    EXPECT_TRUE(TakePreviewResolution(x, y, true, (300u << 16) | 300u));
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 300);
    // One value differs from 100, so neither is touched, not even the one that is still 100.
    x = 72, y = 100;
    EXPECT_FALSE(TakePreviewResolution(x, y, true, (300u << 16) | 300u));
    EXPECT_EQ(x, 72);
    EXPECT_EQ(y, 100);
    x = 100, y = 100;
    // A false third argument refuses too and leaves both at 100, which the next call needs.
    EXPECT_FALSE(TakePreviewResolution(x, y, false, (300u << 16) | 300u));
    EXPECT_TRUE(TakePreviewResolution(x, y, true, 150u));  // no Y in the high half
    // The low half gives X = 150; the high half is 0, so Y keeps its 100 and the call still
    // reports success.
    EXPECT_EQ(x, 150);
    EXPECT_EQ(y, 100);
}

TEST(TargetSidePixels, PercentOfThePictureElseTheFallback) {
    // Mode 0 means percent of the picture's side. With a side of 0 there is nothing to take a
    // percentage of, so the last argument is returned.
    EXPECT_EQ(TargetSidePixels(0, 50, 0, 1280), 1280);
    // 801 * 50 / 100 is 400.5, and the fraction is dropped.
    EXPECT_EQ(TargetSidePixels(0, 50, 801, 1280), 400);
    // Modes 1 and 2 return the given number as it is, whatever the side or the fallback.
    EXPECT_EQ(TargetSidePixels(1, 640, 801, 1280), 640);
    EXPECT_EQ(TargetSidePixels(2, 300, 0, 1024), 300);
}

}  // namespace
}  // namespace picture
