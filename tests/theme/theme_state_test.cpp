/*
 * Checks how a stored name leads to a theme class, and that file sizes are reported for regular
 * files alone. The stored-name tests write a real key file in a temporary folder and read it back
 * by path; an empty name stands for no state.
 */
#include "theme/theme_state.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/path.h"
#include "platform/registry.h"
#include "theme/file_size.h"

namespace theme {
namespace {

TEST(ThemeClasses, BothNamesCreateTheirClassAndNoOtherNameDoes) {
    // Fatal on purpose: a further class would need its name in the loop below.
    ASSERT_EQ(ThemeClasses().size(), 2u);
    for (const wchar_t* name : {L"CExtPaintManagerKestovan", L"CExtPaintManagerKestovanNew"}) {
        const ThemeClass* c = FindThemeClass(name);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->schema, 0x80000001u);
        EXPECT_STREQ(c->create()->ClassName(), name);
    }
    // Names must match exactly: a difference in case or one trailing space finds nothing.
    for (const wchar_t* other : {L"", L"cextpaintmanagerkestovan", L"CExtPaintManagerKestovanNew ", L"White"})
        EXPECT_EQ(FindThemeClass(other), nullptr);
}

// Each test gets its own fixture object and so an empty folder. file_ is built from folder_ and
// must stay declared after it.
class StoredThemeState : public ::testing::Test {
protected:
    platform::TempFolder folder_{"themestate"};
    std::string file_ = folder_.path() + "/Ledvane";

    // Flushes the key so that the reader finds the value in the file. A failed ASSERT here leaves
    // only this helper, and the calling test goes on.
    void Store(auto&& write) {
        platform::RegistryKey key;
        ASSERT_EQ(key.Create(file_), platform::RegistryKey::Status::Ok);
        write(key);
        ASSERT_TRUE(key.Flush());
    }
};

TEST_F(StoredThemeState, ReadsTheStoredName) {
    Store([](platform::RegistryKey& k) { k.SetString(kThemeStateValue, L"CExtPaintManagerKestovanNew"); });
    EXPECT_EQ(ReadStoredThemeName(file_), L"CExtPaintManagerKestovanNew");
}

TEST_F(StoredThemeState, NoFileNoValueOrAnOverlongValueIsNoState) {
    // These two reads must come before the first Store, which creates the file.
    EXPECT_EQ(ReadStoredThemeName(file_), L"");
    EXPECT_EQ(ReadStoredThemeName(""), L"");
    Store([](platform::RegistryKey& k) { k.SetString(L"themeName", L"KestovanNew"); });
    EXPECT_EQ(ReadStoredThemeName(file_), L"");  // the settings' theme name chooses nothing
    // A name of 300 characters must give an empty result, not a shortened name.
    Store([](platform::RegistryKey& k) { k.SetString(kThemeStateValue, std::wstring(300, L'x')); });
    EXPECT_EQ(ReadStoredThemeName(file_), L"");
}

TEST(QueryFileSize, RegularFilesOnly) {
    platform::TempFolder folder("filesize");
    const std::string file = folder.path() + "/five.bin";
    // The temporary stream closes at the end of the statement, so all five bytes are in the file
    // before its size is asked for.
    std::ofstream(file) << "12345";
    EXPECT_EQ(QueryFileSize(platform::FromNativePath(file)), 5u);
    // A missing file, a folder and a pipe all give 0, the same as an empty file would, so 0 alone
    // doesn't tell a caller which it was.
    EXPECT_EQ(QueryFileSize(platform::FromNativePath(folder.path() + "/missing")), 0u);
    EXPECT_EQ(QueryFileSize(platform::FromNativePath(folder.path())), 0u);
    const std::string fifo = folder.path() + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(QueryFileSize(platform::FromNativePath(fifo)), 0u);  // and does not wait for a writer
}

}  // namespace
}  // namespace theme
