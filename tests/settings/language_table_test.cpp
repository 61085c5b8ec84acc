#include <gtest/gtest.h>

#include "settings/language_table.h"

namespace settings {
namespace {

TEST(LanguageTable, LocaleNamesGiveLanguageAndCountry) {
    const struct {
        const char* name;
        int id;
        const wchar_t* country;
    } cases[] = {
        {"ru_RU.UTF-8", 25, L"RU"}, {"de_AT@euro", 7, L"AT"},   {"ja_JP", 17, L"JP"},
        {"zh_TW.UTF-8", 4, L"TW"},  {"sl_SI.UTF-8", 36, L"SI"}, {"en", 9, L""},
        {"hi_IN", 57, L"IN"},       {"ko_kr.utf8", 18, L"KR"},  {"C", 0, L""},
        {"C.UTF-8", 0, L""},        {"POSIX", 0, L""},          {"", 0, L""},
        {"xx_YY", 0, L"YY"},        {"sr_RS@latin", 26, L"RS"},
    };
    for (const auto& c : cases) {
        const UserLocale l = ParseLocaleName(c.name);
        EXPECT_EQ(l.primaryLanguageId, c.id) << c.name;
        EXPECT_EQ(l.country, c.country) << c.name;
    }
}

TEST(LanguageTable, RowByLanguageOrCountryRowByRow) {
    const struct {
        int systemId;
        int userId;
        const wchar_t* country;
        int row;  // -1: none
    } cases[] = {
        {17, 17, L"", 5},                       // Japanese
        {57, 57, L"JP", 5},                     // Hindi in Japan: by country
        {18, 18, L"KR", -1},                    // Korean: no row has its id, "KO" is no country code
        {9, 9, L"DE", 0},                       // English in Germany: row 0 by language first
        {7, 9, L"", 0},                         // either id matches; the earlier row wins
        {0, 0, L"FR", 3},    {1, 0, L"FR", 3},  // row 3 matches by country before row 6 by language
        {0, 0, L"ES", -1},                      // Spain's code is not "SP"
        {0, 0, L"TW", 19},   {0, 0, L"VN", 22},
        {0, 0, L"", -1},  // rows without a code never match an empty country
    };
    for (const auto& c : cases) {
        const auto row = FindLanguageRow(c.systemId, c.userId, c.country);
        EXPECT_EQ(row ? static_cast<int>(*row) : -1, c.row)
            << c.systemId << " " << testing::PrintToString(std::wstring(c.country));
    }
}

TEST(LanguageTable, InstallerNamesMatchExactly) {
    EXPECT_EQ(FindInstallerLanguage(L"german"), 2u);
    EXPECT_EQ(FindInstallerLanguage(L"indonesian"), 24u);
    EXPECT_FALSE(FindInstallerLanguage(L"German"));
    EXPECT_FALSE(FindInstallerLanguage(L""));
    EXPECT_EQ(LanguageDisplayNames[*FindInstallerLanguage(L"traditionalchinese")],
              L"\u7e41\u9ad4\u4e2d\u6587");
}

}  // namespace
}  // namespace settings
