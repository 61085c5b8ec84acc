/*
 * Checks the helpers for dates, text, folders and files that reports and exports need. The pure
 * text functions are tested with literal values, including null and out-of-range input. The file
 * functions run as one sequence in a temporary folder, where each step uses the files the earlier
 * ones made, so the order matters. The work folder is tested apart, because its place is chosen by
 * the function and not by the test.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "fin/file_routines.h"
#include "platform/file.h"
#include "platform/path.h"

namespace fin {
namespace {

// Converts Unix seconds to a Windows file time, which counts steps of 100 nanoseconds from 1601.
// The offset is the number of seconds between 1601 and 1970, so Unix time 0 becomes
// 116444736000000000.
std::uint64_t FileTimeOf(std::int64_t unixSeconds) {
    return static_cast<std::uint64_t>(unixSeconds + 11644473600LL) * 10000000ull;
}

TEST(FileRoutines, Rfc2822Dates) {
    EXPECT_EQ(FormatRfc2822Date(FileTimeOf(1704067200)), "Mon, 01 Jan 2024 00:00:00 +0000");
    // 3723 seconds are 1 hour, 2 minutes and 3 seconds, added to midnight of a leap day.
    EXPECT_EQ(FormatRfc2822Date(FileTimeOf(951782400 + 3723)), "Tue, 29 Feb 2000 01:02:03 +0000");
    // Both ends of the range give an empty text instead of a made-up date.
    EXPECT_EQ(FormatRfc2822Date(0), "");
    EXPECT_EQ(FormatRfc2822Date(~0ull), "");
}

TEST(FileRoutines, HtmlToText) {
    EXPECT_EQ(HtmlToText("a<br>b<p>c"), "a\nb\nc");
    // A closing bracket outside a tag is dropped while the spaces around it stay, hence the two
    // spaces.
    EXPECT_EQ(HtmlToText("x > y<b>bold</b>"), "x  ybold");
    // A line break at the end is trimmed; one at the start stays, as the export below shows with
    // its leading newline.
    EXPECT_EQ(HtmlToText("end<br>"), "end");
    // Entities are not decoded, and UTF-8 bytes pass through unchanged.
    EXPECT_EQ(HtmlToText("caf\xC3\xA9 &amp;"), "caf\xC3\xA9 &amp;");
}

TEST(FileRoutines, SmallTextHelpers) {
    EXPECT_EQ(TrimTrailingSlashes(L"/a/b//\\"), L"/a/b");
    EXPECT_TRUE(HasNonAscii(L"caf\u00e9"));
    EXPECT_FALSE(HasNonAscii(L"cafe"));
    EXPECT_FALSE(HasNonAscii(nullptr));
    EXPECT_EQ(WideTextOrEmpty(nullptr), L"");
    EXPECT_EQ(DecodeUtf8Text(EncodeUtf8Text(L"\u20ac1")), L"\u20ac1");
}

TEST(FileRoutines, FoldersFilesAndExport) {
    platform::TempFolder tmp("routines");
    const std::wstring root = platform::FromNativePath(tmp.path());
    const std::wstring deep = root + L"/a/b/c";
    EXPECT_FALSE(EnsureFolder(L""));
    EXPECT_TRUE(EnsureFolder(deep));
    // A folder that already exists counts as success, so callers need not test for it first.
    EXPECT_TRUE(EnsureFolder(deep));
    EXPECT_TRUE(platform::IsDirectory(platform::ToNativePath(deep)));

    const std::wstring html = deep + L"/r.html", text = deep + L"/r.txt", copy = root + L"/copy.html";
    ASSERT_TRUE(WriteFileBytes(html, "<p>one<br>two"));
    EXPECT_TRUE(CanReadFile(html));
    EXPECT_FALSE(CanReadFile(root + L"/missing"));
    std::string error;
    ASSERT_TRUE(ExportHtmlAsText(html, text, error));
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(text, bytes));
    EXPECT_EQ(bytes, "\none\ntwo");
    EXPECT_FALSE(ExportHtmlAsText(root + L"/missing.html", text, error));
    EXPECT_EQ(error, "Cannot read HTML for text export.");
    EXPECT_FALSE(ExportHtmlAsText(html, root + L"/no/such/dir/x.txt", error));
    EXPECT_EQ(error, "Cannot write text file.");

    ASSERT_TRUE(CopyFileOverwrite(html, copy));
    // The second copy is shorter, 8 bytes over 13, so a copy that did not cut the old file would
    // leave a tail behind.
    ASSERT_TRUE(CopyFileOverwrite(text, copy));
    ASSERT_TRUE(ReadFileBytes(copy, bytes));
    EXPECT_EQ(bytes, "\none\ntwo");

    // A linked folder is removed as a link; what it points to stays.
    const std::wstring outside = root + L"/outside";
    ASSERT_TRUE(EnsureFolder(outside));
    ASSERT_TRUE(WriteFileBytes(outside + L"/keep", "k"));
    ASSERT_EQ(
        symlink(platform::ToNativePath(outside).c_str(), platform::ToNativePath(root + L"/a/link").c_str()),
        0);
    // The trailing slash is part of the test: the path must work with it, as GetWorkFolder returns
    // its folder in that form.
    DeleteFolderTree(root + L"/a/");
    EXPECT_FALSE(platform::Exists(platform::ToNativePath(root + L"/a")));
    EXPECT_TRUE(CanReadFile(outside + L"/keep"));
}

TEST(FileRoutines, WorkFolderIsPrivateAndStable) {
    const std::wstring folder = GetWorkFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), L'/');
    EXPECT_EQ(GetWorkFolder(), folder);
    struct stat st {};
    ASSERT_EQ(stat(platform::ToNativePath(folder).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The process id in the name keeps programs that run at the same time out of each other's
    // folder.
    EXPECT_NE(folder.find(L"kestovan-tessaly-" + std::to_wstring(getpid())), std::wstring::npos);
    // No TempFolder owns this folder, so the test removes it itself.
    DeleteFolderTree(folder);
}

}  // namespace
}  // namespace fin
