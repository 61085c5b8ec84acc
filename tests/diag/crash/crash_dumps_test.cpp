/*
 * Checks how crash dumps are found, ordered and deleted in a private log folder. Files are written
 * with set times and names that nearly match, then listed, deleted and looked for again.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../test_env_support.h"
#include "diag/crash_dumps.h"

namespace diag {
namespace {

using CrashDumpsTest = test::PrivateFolderTest;

void SetWritten(const std::string& path, std::time_t when) {
    // Access and modification time get the same value, in whole seconds.
    const timespec times[2] = {{when, 0}, {when, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

TEST_F(CrashDumpsTest, ListsDumpsNewestFirstAndDeletesOnlyDumpFiles) {
    const std::time_t now = std::time(nullptr);
    // The dates in the names contradict the file times on purpose: the one named 2023 was written
    // last, 10 seconds ago, and the one named 2025 first. An order taken from the names would
    // fail.
    const struct {
        const char* name;
        std::time_t written;
    } dumps[] = {{"crash-20240101-000000.dmp", now - 100},
                 {"crash-20230101-000000.dmp", now - 10},
                 {"crash-20250101-000000.dmp", now - 1000}};
    for (const auto& d : dumps) {
        Spit(log_ + "/" + d.name, "MDMP");
        SetWritten(log_ + "/" + d.name, d.written);
    }
    // Three near misses: a wrong prefix, a wrong extension, and a folder whose name fits in full.
    // None may be listed or deleted.
    Spit(log_ + "/other.dmp", "");
    Spit(log_ + "/crash-notes.txt", "");
    mkdir((log_ + "/crash-folder.dmp").c_str(), 0700);

    const std::vector<std::wstring> expected = {
        platform::FromNativePath(log_ + "/crash-20230101-000000.dmp"),
        platform::FromNativePath(log_ + "/crash-20240101-000000.dmp"),
        platform::FromNativePath(log_ + "/crash-20250101-000000.dmp")};
    EXPECT_EQ(ListCrashDumps(), expected);
    EXPECT_EQ(GetNewestCrashDump(), expected[0]);
    EXPECT_TRUE(HasCrashDumps());

    DeleteCrashDumps();
    EXPECT_TRUE(ListCrashDumps().empty());
    EXPECT_FALSE(HasCrashDumps());
    EXPECT_EQ(GetNewestCrashDump(), L"");
    EXPECT_TRUE(Exists(log_ + "/other.dmp"));
    EXPECT_TRUE(Exists(log_ + "/crash-notes.txt"));
    EXPECT_TRUE(Exists(log_ + "/crash-folder.dmp"));
}

// A folder that does not exist counts as an empty one; the delete at the end has nothing to check
// beyond returning normally.
TEST_F(CrashDumpsTest, NoLogFolderMeansNoDumps) {
    SetDiagLogFolderForTest(platform::FromNativePath(tmp_.path() + "/missing"));
    EXPECT_TRUE(ListCrashDumps().empty());
    EXPECT_FALSE(HasCrashDumps());
    DeleteCrashDumps();
}

}  // namespace
}  // namespace diag
