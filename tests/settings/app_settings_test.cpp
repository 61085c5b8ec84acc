/*
 * Checks the settings store from both ends: through settings objects and through the raw bytes
 * kept in the key file. The usual path is to put values in with Store, construct an AppSettings,
 * Load, change fields, Save, and then read back with Stored or a second object that plays the next
 * run. Construction already picks a language, and Load lays stored values over the fields, so the
 * locale variables and the installer's value must be in place before the object exists. The
 * fixture's temporary folder and environment variables keep the tests apart.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "platform/file.h"
#include "platform/path.h"
#include "platform/registry.h"
#include "settings/app_settings.h"

using settings::AppSettings;

namespace {

using platform::RegistryKey;

// A private config folder and a chosen locale for every test; the user's own
// settings are never touched.
class Settings : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.ok());
        // Only the name of the config folder is set here; nothing creates it, so a test starts
        // without a key file.
        setenv("XDG_CONFIG_HOME", (home.path() + "/config").c_str(), 1);
        setenv("HOME", home.path().c_str(), 1);
        // Empty LC_ALL and LC_MESSAGES count as unset, which leaves LANG to decide. With "C" no
        // language matches and the guess is English, whatever the machine's own locale is.
        SetLocale("", "", "C");
    }
    void TearDown() override {
        for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) unsetenv(var);
    }
    static void SetLocale(const char* all, const char* messages, const char* lang) {
        setenv("LC_ALL", all, 1);
        setenv("LC_MESSAGES", messages, 1);
        setenv("LANG", lang, 1);
    }
    // Writes values into the store the way another program would.
    template <typename F>
    void Store(F&& f) {
        RegistryKey key;
        // Create must also give Ok for a key file that already exists, because some tests call
        // Store again after an AppSettings has made the file. The ASSERT macros return from the
        // function on failure, so Store has to return void.
        ASSERT_EQ(key.Create(AppSettings::KeyFile()), RegistryKey::Status::Ok);
        f(key);
        ASSERT_TRUE(key.Flush());
    }
    // Opens the key anew and returns the value's raw bytes. A missing file and a missing value
    // both give an empty vector, which is how the tests see that something was not written. The
    // size goes in as the buffer's capacity and comes back as the value's length.
    static std::vector<std::uint8_t> Stored(std::wstring_view name) {
        RegistryKey key;
        if (key.Open(AppSettings::KeyFile()) != RegistryKey::Status::Ok) return {};
        std::vector<std::uint8_t> bytes(4096);
        std::size_t size = bytes.size();
        if (!key.QueryValue(name, bytes.data(), size)) return {};
        bytes.resize(size);
        return bytes;
    }
    // Gives the byte form of a stored text: UTF-16 with the low byte first, then a two-byte
    // terminator. "Hi" becomes 48 00 69 00 00 00.
    static std::vector<std::uint8_t> Utf16z(std::u16string_view text) {
        std::vector<std::uint8_t> out;
        for (char16_t u : text) {
            out.push_back(std::uint8_t(u & 0xFF));
            out.push_back(std::uint8_t(u >> 8));
        }
        out.insert(out.end(), {0, 0});
        return out;
    }
    // GoogleTest builds a new fixture object per test, so the folder is new too, and it exists
    // before SetUp checks it.
    platform::TempFolder home{"settings"};
};

TEST_F(Settings, FirstStartCreatesTheKeyAndSavesTheDefaults) {
    EXPECT_FALSE(platform::Exists(AppSettings::KeyFile()));
    AppSettings s;
    EXPECT_TRUE(platform::Exists(AppSettings::KeyFile()));  // detection created the key
    s.Load();
    EXPECT_EQ(s.Locale, L"English");
    ASSERT_TRUE(s.Save());
    EXPECT_EQ(Stored(L"Locale"), Utf16z(u"English"));
    EXPECT_EQ(Stored(L"darkToobar"), (std::vector<std::uint8_t>{1, 0, 0, 0}));
    EXPECT_EQ(Stored(L"darkTheme"), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(Stored(L"themeName"), Utf16z(u"KestovanNew"));
    EXPECT_EQ(Stored(L"disableUpdates"), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(Stored(L"lastUpdate").size(), 8u);
    // 500 ids of 4 bytes make the 2000 bytes; an empty list is still written at full length.
    EXPECT_EQ(Stored(L"blockedPromos"), std::vector<std::uint8_t>(2000, 0));
    EXPECT_TRUE(Stored(L"partnerCode").empty());  // read-only values are never written
    EXPECT_TRUE(Stored(L"innolan").empty());
}

TEST_F(Settings, FirstStartGuessesTheLanguageFromTheLocale) {
    const struct {
        const char* all;
        const char* messages;
        const char* lang;
        const wchar_t* locale;
    } cases[] = {
        {"", "", "ja_JP.UTF-8", L"\u65e5\u672c\u8a9e"},
        {"hi_JP.UTF-8", "", "", L"\u65e5\u672c\u8a9e"},  // by country
        {"", "", "ko_KR.UTF-8", L"English"},             // nothing matches
        {"", "", "en_DE.UTF-8", L"English"},
        {"", "fr_FR.UTF-8", "ru_RU.UTF-8", L"Fran\u00e7ais"},       // LC_MESSAGES before LANG
        {"de_AT.UTF-8", "fr_FR.UTF-8", "ru_RU.UTF-8", L"Deutsch"},  // LC_ALL first
        {"", "", "C.UTF-8", L"English"},
    };
    // The guess is made in the constructor, so the variables are set first and no Load follows.
    // From the second round on the key file exists, but no Locale was saved, so the guess must
    // still run.
    for (const auto& c : cases) {
        SetLocale(c.all, c.messages, c.lang);
        AppSettings s;
        EXPECT_EQ(s.Locale, c.locale) << c.all << "|" << c.messages << "|" << c.lang;
    }
}

TEST_F(Settings, InstallerLanguageWinsOverTheLocale) {
    SetLocale("ja_JP.UTF-8", "", "");
    Store([](RegistryKey& key) { key.SetString(L"innolan", L"german"); });
    AppSettings s;
    EXPECT_EQ(s.Locale, L"Deutsch");
    s.Load();
    EXPECT_EQ(s.innolan, L"german");
    EXPECT_EQ(s.GetInstallerLanguage(), L"german");
    s.Locale = L"Svenska";
    EXPECT_EQ(s.GetInstallerLanguage(), L"swedish");
    // A name outside the built-in list has no installer name to map to, so the answer expected is
    // the stored innolan value.
    s.Locale = L"Klingon";  // a language file's own display name
    EXPECT_EQ(s.GetInstallerLanguage(), L"german");
}

TEST_F(Settings, SwitchesAreTrueOnlyForExactlyOne) {
    // 2 catches a test for non-zero, and 0x101 catches one that looks at the low byte alone. Both
    // load as false, and the save then writes them back as plain 0.
    for (std::uint32_t stored : {0u, 1u, 2u, 0x101u}) {
        Store([&](RegistryKey& key) { key.SetDword(L"disableUpdates", stored); });
        AppSettings s;
        s.Load();
        EXPECT_EQ(s.disableUpdates, stored == 1) << stored;
        ASSERT_TRUE(s.Save());
        EXPECT_EQ(Stored(L"disableUpdates"),
                  (std::vector<std::uint8_t>{stored == 1 ? std::uint8_t(1) : std::uint8_t(0), 0, 0, 0}));
        EXPECT_EQ(Stored(L"onceMajorUpdate"), Stored(L"disableUpdates"));
    }
}

TEST_F(Settings, ValuesRoundTripAcrossRuns) {
    {
        AppSettings s;
        s.Load();
        s.Locale = L"\u0420\u0443\u0441\u0441\u043a\u0438\u0439";
        s.lastUpdate = 1767225600;
        // Gives the ids -250 to 249, so negative numbers are covered and, as no two are equal, a
        // shifted or swapped entry shows up.
        for (std::size_t i = 0; i < s.blockedPromos.size(); ++i)
            s.blockedPromos[i] = static_cast<std::int32_t>(i) - 250;
        s.darkTheme = 1;
        // The default is 1, so 0 is the value that proves the field was really stored and read.
        s.darkToobar = 0;
        s.colorTheme = 1;
        s.disableAI = 1;
        s.themeName = L"Dark";
        ASSERT_TRUE(s.Save());
    }
    AppSettings s;
    s.Load();
    EXPECT_EQ(s.Locale, L"\u0420\u0443\u0441\u0441\u043a\u0438\u0439");
    EXPECT_EQ(s.lastUpdate, 1767225600);
    for (std::size_t i = 0; i < s.blockedPromos.size(); ++i)
        ASSERT_EQ(s.blockedPromos[i], static_cast<std::int32_t>(i) - 250);
    EXPECT_EQ(s.darkTheme, 1);
    EXPECT_EQ(s.darkToobar, 0);
    EXPECT_EQ(s.colorTheme, 1);
    EXPECT_EQ(s.disableAI, 1);
    EXPECT_EQ(s.themeName, L"Dark");
}

// One over-large field must not cost the others: the save is refused and the
// next run still reads what was saved before.
TEST_F(Settings, OverLargeSaveIsRefusedAndEarlierValuesStay) {
    {
        AppSettings s;
        s.Load();
        s.themeName = L"Dark";
        s.lastUpdate = 1767225600;
        ASSERT_TRUE(s.Save());
        // Only this field changes after the good save, so the earlier "Dark" must come back below.
        s.themeName.assign(9'000'000, L'\u00e9');  // 18 MB in the store's UTF-8
        EXPECT_FALSE(s.Save());
    }
    AppSettings s;
    s.Load();
    EXPECT_EQ(s.themeName, L"Dark");
    EXPECT_EQ(s.lastUpdate, 1767225600);
    EXPECT_FALSE(platform::Exists(AppSettings::KeyFile() + ".bad"));
}

TEST_F(Settings, ValuesThatDoNotFitLeaveTheFieldAsItWas) {
    Store([](RegistryKey& key) {
        // The limit counts the terminator: (49 + 1) * 2 = 100 bytes, while one more character
        // makes 102.
        key.SetString(L"themeName", std::wstring(49, L't'));  // 100 bytes: fits
        key.SetString(L"Locale", std::wstring(50, L'x'));     // 102 bytes: does not
        key.SetString(L"programShort", std::wstring(50, L'p'));
        key.SetString(L"partnerCompaignInfo", std::wstring(639, L'c'));  // 1,280 bytes: fits
        const std::uint8_t twoBytes[] = {0x34, 0x12};
        key.SetBinary(L"lastUpdate", twoBytes, 2);  // shorter: fills the first bytes only
        const std::uint8_t nine[9] = {};
        key.SetBinary(L"blockedPromos", nine, 9);
        // The explicit length of 5 keeps the inner NUL and the "cd" after it; a plain literal
        // would end at "ab".
        key.SetString(L"partnerCode", std::wstring_view(L"ab\0cd", 5));
    });
    AppSettings s;
    // Both fields get marks before Load, so bytes it leaves alone can be told from bytes it
    // clears. The stored 34 12 replaces the two lowest bytes, giving 0x7700000000001234. Id 3
    // starts at byte 12, beyond the 9 stored.
    s.lastUpdate = 0x7700000000000000;
    s.blockedPromos[3] = 42;
    s.Load();
    EXPECT_EQ(s.themeName, std::wstring(49, L't'));
    EXPECT_EQ(s.Locale, L"English");
    EXPECT_EQ(s.programShort, L"");
    EXPECT_EQ(s.partnerCompaignInfo, std::wstring(639, L'c'));
    EXPECT_EQ(s.lastUpdate, 0x7700000000001234);
    EXPECT_EQ(s.blockedPromos[3], 42);  // 9 bytes cleared ids 0 and 1 and one byte of id 2
    EXPECT_EQ(s.partnerCode, L"ab");    // up to the first NUL
}

TEST_F(Settings, ValuesStoredWithOtherTypesAreReadAsBytes) {
    Store([](RegistryKey& key) {
        key.SetDword(L"darkTheme", 1);         // a number where a 4-byte text is written
        // Character 1 plus its terminator is 01 00 00 00, the same four bytes as the number 1.
        key.SetString(L"disableAI", L"\x01");  // and the other way round
        const std::uint8_t bytes[] = {'H', 0, 'i', 0};
        key.SetBinary(L"Locale", bytes, sizeof bytes);  // text without a terminator
    });
    AppSettings s;
    s.Load();
    EXPECT_EQ(s.darkTheme, 1);
    EXPECT_EQ(s.disableAI, 1);
    EXPECT_EQ(s.Locale, L"Hi");
}

TEST_F(Settings, SavesFromTwoThreadsWhileTheWorkerSetsLastUpdate) {
    AppSettings s;
    s.Load();
    std::thread worker([&] {
        for (int i = 1; i <= 50; ++i) {
            s.SetLastUpdate(1000 + i);
            s.Save();
        }
    });
    for (int i = 0; i < 50; ++i) {
        {
            // Locale is assigned directly, so the lock must be taken by hand; the inner block
            // releases it before Save.
            auto lock = s.Lock();
            s.Locale = (i % 2) ? L"Deutsch" : L"English";
        }
        s.Save();
    }
    worker.join();
    // After the join nothing else writes, so this save holds the final values whichever thread
    // saved last: 1000 + 50 = 1050, and i = 49 is odd, hence "Deutsch".
    ASSERT_TRUE(s.Save());
    AppSettings again;
    again.Load();
    EXPECT_EQ(again.lastUpdate, 1050);
    EXPECT_EQ(again.Locale, L"Deutsch");
}

TEST_F(Settings, FirstLoadStampsTheCreationTimeOnce) {
    const std::int64_t before = std::time(nullptr);
    {
        AppSettings s;
        EXPECT_EQ(s.DaysSinceFirstCreated(before), 0);  // no Load yet: a defined 0
        s.Load();
        EXPECT_GE(s.firstCreated, before);
        EXPECT_LE(s.firstCreated, before + 5);
    }
    Store([](RegistryKey& key) {
        const std::uint8_t tenDaysAgo[8] = {0x00, 0x00, 0x00, 0x60, 0, 0, 0, 0};  // 0x60000000
        key.SetBinary(L"firstCreated", tenDaysAgo, sizeof tenDaysAgo);
    });
    AppSettings again;
    again.Load();
    EXPECT_EQ(again.firstCreated, 0x60000000);
    // Whole days are counted: 86399 seconds is one short of an eleventh day.
    EXPECT_EQ(again.DaysSinceFirstCreated(0x60000000 + 10 * 86400 + 86399), 10);
    EXPECT_EQ(again.DaysSinceFirstCreated(0x60000000 - 5), 0);  // a clock set back
    ASSERT_TRUE(again.Save());
    AppSettings third;
    third.Load();
    EXPECT_EQ(third.firstCreated, 0x60000000);  // kept by saves
}

}  // namespace
