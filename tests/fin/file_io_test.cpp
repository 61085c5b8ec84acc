/*
 * Checks reading a whole input file and replacing an output file on a real file system. Each test
 * works in a temporary folder of its own, passes wide paths to the functions under test and
 * converts them to native paths for the system calls that prepare links, modes and sizes. Results
 * are read back with plain streams, so a fault in the reading function cannot hide one in the
 * writing functions. The tests are independent, but the steps inside one build on each other,
 * since later writes replace the files of earlier ones.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "fin/file_io.h"
#include "platform/path.h"

namespace fin {
namespace {

// GoogleTest builds a new fixture object for each test, so the folder and the names in it are not
// shared between tests.
class FileIo : public ::testing::Test {
protected:
    platform::TempFolder dir{"fileio"};
    std::wstring Path(const char* name) const { return platform::FromNativePath(dir.path() + "/" + name); }
    // A file that cannot be opened also reads as an empty text, so comparing with "" does not
    // prove that the file exists.
    static std::string Slurp(const std::wstring& p) {
        std::ifstream in(platform::ToNativePath(p), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // access follows symbolic links, so a link whose target is gone counts as not existing.
    static bool Exists(const std::wstring& p) { return access(platform::ToNativePath(p).c_str(), F_OK) == 0; }
};

TEST_F(FileIo, ReadsWholeFilesAndRefusesOthers) {
    std::string bytes;
    std::wstring error;
    const std::wstring empty = Path("empty.ofx");
    std::ofstream(platform::ToNativePath(empty)).close();
    // An empty file is a valid input: the read succeeds with no bytes and is not taken for a
    // failure.
    EXPECT_TRUE(ReadWholeFile(empty, bytes, error));
    EXPECT_TRUE(bytes.empty());

    const std::wstring missing = Path("missing.ofx");
    EXPECT_FALSE(ReadWholeFile(missing, bytes, error));
    EXPECT_EQ(error, L"Cannot open file: " + missing);

    // A FIFO must be refused at once, not block waiting for a writer.
    const std::wstring fifo = Path("pipe.ofx");
    ASSERT_EQ(mkfifo(platform::ToNativePath(fifo).c_str(), 0600), 0);
    EXPECT_FALSE(ReadWholeFile(fifo, bytes, error));
    EXPECT_EQ(error, L"Cannot open file: " + fifo);

    EXPECT_FALSE(ReadWholeFile(platform::FromNativePath(dir.path()), bytes, error));
}

TEST_F(FileIo, SizeLimitIsExactly512MiB) {
    // Sparse files: no disk space is used for the holes.
    const std::wstring atLimit = Path("limit.ofx"), over = Path("over.ofx");
    ASSERT_EQ(truncate(platform::ToNativePath(atLimit).c_str(), 0), -1);  // does not exist yet
    std::ofstream(platform::ToNativePath(atLimit)).close();
    std::ofstream(platform::ToNativePath(over)).close();
    // The limit is inclusive: kMaxInputBytes bytes are read, one byte more is refused.
    ASSERT_EQ(truncate(platform::ToNativePath(atLimit).c_str(), kMaxInputBytes), 0);
    ASSERT_EQ(truncate(platform::ToNativePath(over).c_str(), kMaxInputBytes + 1), 0);
    std::string bytes;
    std::wstring error;
    EXPECT_FALSE(ReadWholeFile(over, bytes, error));
    EXPECT_EQ(error, L"File is too large to process (over 512 MB): " + over);
    // The holes take no disk space but are read as zero bytes, so this step needs memory for the
    // full limit.
    EXPECT_TRUE(ReadWholeFile(atLimit, bytes, error));
    EXPECT_EQ(bytes.size(), kMaxInputBytes);
}

TEST_F(FileIo, AtomicWriteReplacesAndCleansUp) {
    const std::wstring target = Path("out.qbo");
    std::wstring error;
    ASSERT_TRUE(WriteFileAtomic(target, "first", error));
    // A stale .tmp from an earlier run is replaced, not appended to or followed.
    std::ofstream(platform::ToNativePath(target + L".tmp")) << "stale stale stale";
    ASSERT_TRUE(WriteFileAtomic(target, "second", error));
    EXPECT_EQ(Slurp(target), "second");
    EXPECT_FALSE(Exists(target + L".tmp"));

    // Empty content still replaces the target; the earlier "second" must not survive.
    ASSERT_TRUE(WriteFileAtomic(target, "", error));
    EXPECT_EQ(Slurp(target), "");
}

TEST_F(FileIo, StaleTmpSymlinkIsNotFollowed) {
    const std::wstring target = Path("out.csv"), victim = Path("victim.txt");
    std::ofstream(platform::ToNativePath(victim)) << "keep";
    // The link sits at the very name the write uses for its temporary file. Opening it without
    // removing it first would put "data" into victim.txt.
    ASSERT_EQ(
        symlink(platform::ToNativePath(victim).c_str(), platform::ToNativePath(target + L".tmp").c_str()), 0);
    std::wstring error;
    ASSERT_TRUE(WriteFileAtomic(target, "data", error));
    EXPECT_EQ(Slurp(victim), "keep");
    EXPECT_EQ(Slurp(target), "data");
}

TEST_F(FileIo, RefusesReadOnlyTargetsAndMissingFolders) {
    const std::wstring target = Path("locked.csv");
    std::ofstream(platform::ToNativePath(target)) << "old";
    // A rename needs write permission on the folder, not on the file it replaces, so a read-only
    // target is protected only if its mode is looked at.
    ASSERT_EQ(chmod(platform::ToNativePath(target).c_str(), 0444), 0);
    std::wstring error;
    EXPECT_FALSE(WriteFileAtomic(target, "new", error));  // refused by mode bits, also for root
    EXPECT_EQ(error, L"Cannot replace the output file: " + target);
    EXPECT_EQ(Slurp(target), "old");
    EXPECT_FALSE(Exists(target + L".tmp"));

    const std::wstring nowhere = Path("no/such/folder/out.csv");
    EXPECT_FALSE(WriteFileAtomic(nowhere, "x", error));
    // The message names the requested target, not the temporary file.
    EXPECT_EQ(error, L"Cannot create file: " + nowhere);
}

TEST_F(FileIo, ReplacedTargetKeepsItsPermissions) {
    const std::wstring target = Path("private.csv");
    std::ofstream(platform::ToNativePath(target)) << "old";
    // 0600 is narrower than what a new file usually gets, so a replacement that did not carry the
    // old mode over would make private data readable to others.
    ASSERT_EQ(chmod(platform::ToNativePath(target).c_str(), 0600), 0);
    std::wstring error;
    ASSERT_TRUE(WriteFileAtomic(target, "new", error));
    struct stat st {};
    ASSERT_EQ(stat(platform::ToNativePath(target).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(FileIo, Utf8FileWithAndWithoutMark) {
    const std::wstring target = Path("t.csv");
    std::wstring error;
    ASSERT_TRUE(WriteUtf8File(target, L"", true, error));
    // The mark is written even when the text is empty, giving a file of exactly three bytes.
    EXPECT_EQ(Slurp(target), "\xEF\xBB\xBF");
    ASSERT_TRUE(WriteUtf8File(target, L"caf\u00e9 \u20ac", false, error));
    // U+00E9 takes two bytes in UTF-8 and U+20AC three. The mark of the previous write is gone
    // because the whole file is replaced.
    EXPECT_EQ(Slurp(target), "caf\xC3\xA9 \xE2\x82\xAC");
}

}  // namespace
}  // namespace fin
