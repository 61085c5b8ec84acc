/*
 * Checks how a LocaleManager finds language files in a program folder, switches between them by
 * code, display name or index, and looks up texts. Building the object already scans the folder
 * and ends with English chosen, so a test fills its folder first and constructs the table after
 * that. A lookup tries the file of the chosen language, then the built-in product table, then the
 * base table, and returns the key itself if nothing matches. The last test covers the static
 * functions that adapt a site address to a language.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "locale/locale_manager.h"
#include "locale_test_support.h"
#include "platform/utf.h"

using locale::LanguageList;
using locale::LocaleManager;
using locale::LocaleManagerBase;

namespace {

using locale_test::kData;
using locale_test::Wide;
using locale_test::WriteBytes;
using locale_test::WriteUtf8Lan;

// A program folder with copies of the fixture language files: de.lan (UTF-8),
// ru.LAN (UTF-16LE, capitals), noname.lan (no APP_LANGUAGE), ".lan", readme.txt.
class ProgramFolder : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, and it stops the copies below
        // from being written to a path without a folder.
        ASSERT_TRUE(dir.ok());
        for (const char* name : {"de.lan", "ru.LAN", "noname.lan", ".lan", "readme.txt"})
            WriteBytes(dir.path() + "/" + name, locale_test::ReadBytes(kData + "/program/" + name));
    }
    // Members are constructed before SetUp runs, so the folder is there by the time the files are
    // copied.
    platform::TempFolder dir{"locale"};
};

TEST_F(ProgramFolder, ScanListsFilesInTheirOwnCaseAndEndsOnEnglish) {
    // The constructor does the scan. The extension matches in either case, so ru.LAN is listed,
    // while readme.txt and the nameless ".lan" are not.
    LocaleManager table(Wide(dir));
    const LanguageList expected = {
        {L"de", L"Deutsch"},
        {L"noname", L"DEFAULT_LOCALE"},  // looked up while the object was a bare base
        {L"ru", L"\u0420\u0443\u0441\u0441\u043a\u0438\u0439"},
    };
    EXPECT_EQ(table.GetLanguages(), expected);
    // English is the current language although the list has no entry for it.
    EXPECT_EQ(table.GetLanguageCode(), L"en");
    EXPECT_EQ(table.GetText(L"IDC_START"), L"Start");  // no en.lan: built-in English
    EXPECT_EQ(table.GetText(L"APP_LANGUAGE"), L"English");

    table.SetLanguage(L"ru");
    // The code is plain "ru", but the path keeps the capitals of the real file name; on a
    // case-sensitive file system a rebuilt "ru.lan" would not be found.
    EXPECT_EQ(table.GetLanguageFilePath(), Wide(dir) + L"/ru.LAN");
    EXPECT_EQ(table.GetText(L"IDC_START"), L"\u0421\u0442\u0430\u0440\u0442");
}

TEST_F(ProgramFolder, RefreshOnTheFinishedTableUsesTheProductTable) {
    LocaleManager table(Wide(dir));
    // During construction of the base part a virtual call cannot reach the derived class, so the
    // first scan names noname from the base table. On the finished object the same scan reaches
    // the product table and finds "English".
    table.RefreshLanguageList();
    EXPECT_EQ(table.GetLanguages().at(L"noname"), L"English");
    EXPECT_EQ(table.GetLanguageCode(), L"en");
}

TEST_F(ProgramFolder, ScanSkipsFoldersAndLeavesTheWorkingFolderAlone) {
    // Has the right extension but is a folder, so the name alone must not get it listed.
    ASSERT_EQ(mkdir((dir.path() + "/folder.lan").c_str(), 0700), 0);
    char before[PATH_MAX];
    // Both calls are asserted because a failed getcwd would leave a buffer with nothing meaningful
    // to compare.
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    LocaleManager table(Wide(dir));
    char after[PATH_MAX];
    ASSERT_NE(getcwd(after, sizeof after), nullptr);
    EXPECT_STREQ(before, after);
    EXPECT_EQ(table.GetLanguages().count(L"folder"), 0u);
}

TEST(LocaleManagerScan, EmptyFolderListsEnglishOnly) {
    platform::TempFolder dir("locale");
    LocaleManager table(Wide(dir));
    // The entry for en stands in for an empty list. In the program folder, where other files are
    // found, en is not added.
    EXPECT_EQ(table.GetLanguages(), (LanguageList{{L"en", L"English"}}));
    // The path is formed from the folder and the code even though no such file exists.
    EXPECT_EQ(table.GetLanguageFilePath(), Wide(dir) + L"/en.lan");
}

TEST_F(ProgramFolder, LookupFallsBackToEnglishThenToTheKey) {
    LocaleManager table(Wide(dir));
    table.SetLanguage(L"de");
    EXPECT_EQ(table.GetText(L"IDC_START"), L"Starten");                // chosen language
    EXPECT_EQ(table.GetText(L"IDC_OPTIONS"), L"Options");              // English fallback
    EXPECT_EQ(table.GetText(L"REPORTBUG_TITLE"), L"REPORTBUG_TITLE");  // key fallback
    EXPECT_EQ(table.GetText(L"idc_start"), L"idc_start");              // keys are case-sensitive
    // Choosing a code without a file drops the German texts as well: IDC_START goes from "Starten"
    // to the built-in "Start".
    table.SetLanguage(L"xx");                                          // no such file
    EXPECT_EQ(table.GetText(L"IDC_START"), L"Start");
}

TEST_F(ProgramFolder, UnreadableFileLeavesTheLanguageEmpty) {
    // A FIFO is listed (it is no folder) but never read: no hang, built-in texts.
    ASSERT_EQ(mkfifo((dir.path() + "/pipe.lan").c_str(), 0600), 0);
    LocaleManager table(Wide(dir));
    EXPECT_EQ(table.GetLanguages().at(L"pipe"), L"DEFAULT_LOCALE");
    // German is loaded first on purpose: if the failed switch kept the old texts, the lookup below
    // would give "Starten".
    table.SetLanguage(L"de");
    table.SetLanguage(L"pipe");
    EXPECT_EQ(table.GetText(L"IDC_START"), L"Start");
}

TEST_F(ProgramFolder, SelectByDisplayName) {
    LocaleManager table(Wide(dir));
    // Takes the display name, not the code, and loads the texts of the match along with it.
    table.SelectLanguageByName(L"Deutsch");
    EXPECT_EQ(table.GetLanguageCode(), L"de");
    EXPECT_EQ(table.GetText(L"SKIP"), L"\u00dcberspringen");

    table.SelectLanguageByName(L"Klingon");  // nobody carries it: de stays
    EXPECT_EQ(table.GetLanguageCode(), L"de");
    EXPECT_EQ(table.GetText(L"SKIP"), L"\u00dcberspringen");

    // A file without APP_LANGUAGE falls back to the product table: "English".
    table.SelectLanguageByName(L"English");
    // The constructor had listed this file as DEFAULT_LOCALE, so a match on "English" shows that
    // the names are looked up again after construction.
    EXPECT_EQ(table.GetLanguageCode(), L"noname");
    EXPECT_EQ(table.GetText(L"IDC_START"), L"Go");
}

TEST_F(ProgramFolder, SelectByIndexInCodeOrder) {
    LocaleManager table(Wide(dir));
    // The index counts from 0 through the codes in sorted order: 0 is de, 1 is noname, 2 is ru.
    table.SelectLanguageByIndex(2);
    EXPECT_EQ(table.GetLanguageCode(), L"ru");
    table.SelectLanguageByIndex(3);  // beyond the list
    // An index past the end is ignored and the current language stays.
    EXPECT_EQ(table.GetLanguageCode(), L"ru");
    table.SelectLanguageByIndex(0);
    EXPECT_EQ(table.GetLanguageCode(), L"de");
}

// A translated text ends up as a format string for arguments fixed in the code. One with other
// placeholders would make the formatting read arguments that are absent or of another type, so the
// built-in text is used in its place.
TEST(LocaleManagerLookup, TranslationsWithOtherPlaceholdersAreNotUsed) {
    platform::TempFolder dir("locale");
    // Written as en.lan because en is the language chosen after construction, which saves a
    // SetLanguage call.
    WriteUtf8Lan(dir.path() + "/en.lan",
                 "K4M_EXPORT_DONE=%d Buchungen nach:\\r\\n%s\n"  // same arguments: used
                 "K4M_SKIPPED=%s Dateien\n"                      // %s for %d: English
                 "SCREEN_SIZE=[Bildschirm] %d\n"                 // one argument missing
                 "IMAGES=Bilder: %d %s\n"                        // one too many
                 "APP_NAME=100%% Ledvane\n"                      // "%%" is no placeholder
                 "REPORTBUG_FAILED=Fehler (%s): %s\n");          // no built-in text to compare with
    LocaleManager table(Wide(dir));
    EXPECT_EQ(table.GetText(L"K4M_EXPORT_DONE"), L"%d Buchungen nach:\r\n%s");
    EXPECT_EQ(table.GetText(L"K4M_SKIPPED"),
              L"%d file(s) were skipped: no transactions could be read from them.");
    // The built-in text takes two numbers and the translation only one, so the whole translation
    // is passed over.
    EXPECT_EQ(table.GetText(L"SCREEN_SIZE"), L"[Screen Size] - %dx%d");
    EXPECT_EQ(table.GetText(L"IMAGES"), L"Images count: %d");
    EXPECT_EQ(table.GetText(L"APP_NAME"), L"100%% Ledvane");
    EXPECT_EQ(table.GetText(L"REPORTBUG_FAILED"), L"Fehler (%s): %s");
}

TEST(LocaleManagerLookup, LongTextsAreCutAt4095Characters) {
    platform::TempFolder dir("locale");
    std::string line = "IDC_START=";
    // The 5000 characters take 10000 bytes in the file. The result has 4095 characters, so the
    // limit applies to the decoded text and not to bytes.
    for (int i = 0; i < 5000; ++i) line += "\xC3\xA4";  // two bytes, one character
    WriteUtf8Lan(dir.path() + "/en.lan", line);
    LocaleManager table(Wide(dir));
    EXPECT_EQ(table.GetText(L"IDC_START"), std::wstring(4095, L'\u00e4'));
}

TEST(LocaleManagerLookup, ResultsStayValidAcrossLaterLookups) {
    // The folder does not exist, so the scan finds nothing and the lookups are answered from the
    // built-in texts alone.
    LocaleManager table(L"/nonexistent-folder");
    const std::wstring a = table.GetText(L"IDC_START");
    const std::wstring b = table.GetText(L"IDCANCEL");
    const std::wstring c = table.GetText(L"NAME");
    EXPECT_EQ(a, L"Start");
    EXPECT_EQ(b, L"Cancel");
    EXPECT_EQ(c, L"Name");
}

// Asks both classes for the same keys. A key known only to the product table, such as IDC_START,
// comes back from the base class as the key itself; APP_LANGUAGE is in both tables, and there the
// product text wins.
TEST(BuiltInTexts, ProductTableBeforeBaseTableBeforeKey) {
    LocaleManager product(L"/nonexistent-folder");
    LocaleManagerBase base(L"/nonexistent-folder");
    const struct {
        const wchar_t* key;
        const wchar_t* product;
        const wchar_t* base;
    } cases[] = {
        {L"APP_LANGUAGE", L"English", L"DEFAULT_LOCALE"},
        {L"ERROR", L"Error", L"Error"},
        {L"APP_NAME", L"Ledvane", L"Ledvane"},
        {L"SUPPORT_URL", L"/support.html", L"/support.html"},
        {L"IDC_START", L"Start", L"IDC_START"},
        {L"REPORTBUG_TITLE", L"REPORTBUG_TITLE", L"REPORTBUG_TITLE"},
        {L"USEGPU", L"USEGPU", L"USEGPU"},
        {L"", L"", L""},
        // Shown as they stand, misspellings included.
        {L"WARING", L"Waring", L"WARING"},
        {L"OVER", L"Overwirte", L"OVER"},
        {L"INTERPOL6", L"Lanzcos (sharp)", L"INTERPOL6"},
        {L"IDC_RADIO12", L"Non Interlanced (Default)", L"IDC_RADIO12"},
        {L"IDC_STATIC_RENAME", L"Rename FIles", L"IDC_STATIC_RENAME"},
        {L"IDC_STATIC_CHANGES", L"(Changers will be applied to all images)", L"IDC_STATIC_CHANGES"},
        {L"K4M_OVERWRITE_MANY_ASK", L"%d file(s) in\r\n%s\r\nwill be overwritten.\r\nContinue?",
         L"K4M_OVERWRITE_MANY_ASK"},
        {L"K4M_FILE_TEMPLATE",
         L"Quicken Web Connect statements (*.qfx;*.ofx)|*.qfx;*.ofx|All Files (*.*)|*.*|",
         L"K4M_FILE_TEMPLATE"},
        {L"UPDATE_INFO", L"A new version (%s) of the program is now available. Would you like to update?",
         L"A new version (%s) of the program is now available. Would you like to update?"},
        {L"APP_UPDATE_URL", L"https://www.kestovan.com/ledvane/ver.html", L"APP_UPDATE_URL"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(product.GetText(c.key), c.product) << testing::PrintToString(std::wstring(c.key));
        EXPECT_EQ(base.GetText(c.key), c.base) << testing::PrintToString(std::wstring(c.key));
    }
    // This file dialog filter is long, so only its start, one stretch in the middle and its end
    // are compared. The stray space in the middle part belongs to the expected text.
    const std::wstring filter = product.GetText(L"FILE_TEMPLATE");
    EXPECT_TRUE(filter.starts_with(L"Common Graphic Files (*.jpg;*.bmp;"));
    EXPECT_NE(filter.find(L"*.ari;*.dpx; *.srf;"), std::wstring::npos);
    EXPECT_TRUE(filter.ends_with(L"*.rw2;*.srw;*.tiff|All Files (*.*)|*.*|"));
}

TEST(SiteAddresses, LocalisedForLanguagesWithASite) {
    const std::wstring com = L"https://www.kestovan.com/support.html";
    // Has a second ".com" inside its path, which must survive: only the host part may change.
    const std::wstring org = L"https://kestovan.org/x.com/page";
    // The language is given by display name, not by code. German and Russian get a host of their
    // own, Spanish a folder on the same host, and a language without a site leaves the address
    // alone, as does a foreign host.
    const struct {
        std::wstring address;
        const wchar_t* language;
        const wchar_t* localized;
        const wchar_t* getLocalized;
    } cases[] = {
        {com, L"Deutsch", L"https://www.kestovan.de/support.html", L"https://www.kestovan.de/support.html"},
        {com, L"Español", L"https://www.kestovan.com/es/support.html",
         L"https://www.kestovan.com/es/support.html"},
        {com, L"Polski", com.c_str(), com.c_str()},
        {com, L"English", com.c_str(), com.c_str()},
        {L"https://example.com/support.html", L"Deutsch", L"https://example.com/support.html",
         L"https://example.com/support.html"},
        {org, L"Русский", L"https://kestovan.ru/x.com/page", L"https://kestovan.ru/x.com/page"},
    };
    for (const auto& c : cases) {
        // Both functions are expected to agree in each row; the separate columns let a row state a
        // difference if one is ever wanted.
        EXPECT_EQ(LocaleManagerBase::LocalizeSiteUrl(c.address, c.language), c.localized);
        EXPECT_EQ(LocaleManagerBase::GetLocalizedSiteUrl(c.address, c.language), c.getLocalized);
    }
}

}  // namespace
