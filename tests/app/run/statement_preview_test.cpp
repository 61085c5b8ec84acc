/*
 * Checks the text shown as a preview of a statement file. PreviewLine lays out one transaction in
 * fixed columns, and BuildStatementPreviewText puts the encoding's name and an empty line above at
 * most 25 such lines. Problems come back as text as well, so a caller has one string to show
 * either way.
 */
#include "app/statement_preview.h"

#include <gtest/gtest.h>

#include "locale/locale_manager.h"
#include "platform/path.h"
#include "run_support.h"

namespace app {
namespace {

using test::StatementText;
using test::WriteText;

class StatementPreview : public ::testing::Test {
protected:
    std::wstring File(const std::string& name, const std::string& text) {
        WriteText(root_.path() + "/" + name, text);
        return platform::FromNativePath(root_.path() + "/" + name);
    }
    platform::TempFolder root_{"preview"};
    // The folder does not exist; the tests rely on the English texts that come out even so.
    locale::LocaleManager texts_{L"/nonexistent"};
};

TEST(PreviewLine, ColumnsPadCutAndAlign) {
    EXPECT_EQ(PreviewLine(L"2024-01-03", L"Short payee", L"-1234.50"),
              L"2024-01-03    Short payee                             -1234.50\n");
    const std::wstring fifty(50, L'\u00e9');  // counted in characters, not bytes
    const std::wstring line = PreviewLine(L"", fifty, L"1.00");
    EXPECT_EQ(line.substr(14, 34), std::wstring(34, L'\u00e9'));
    // Date 12, payee 34 and amount 12, with two gaps of 2 and the line end, make 63.
    EXPECT_EQ(line.size(), 12u + 2 + 34 + 2 + 12 + 1);
}

TEST_F(StatementPreview, AtMost25LinesAfterTheEncodingLine) {
    std::vector<test::Txn> txns;
    for (int i = 0; i < 40; ++i) txns.push_back({"20240110", "-1234.50", "Caf\xc3\xa9 " + std::to_string(i)});
    const std::wstring text = BuildStatementPreviewText(File("forty.ofx", StatementText(txns)), texts_);
    int lines = 0;
    for (wchar_t c : text) lines += c == L'\n';
    EXPECT_EQ(text.substr(0, 7), L"UTF-8\n\n") << std::string(text.begin(), text.end());
    // 25 of the 40 transactions, plus the two line ends after UTF-8.
    EXPECT_EQ(lines, 25 + 2);
    EXPECT_NE(text.find(L"2024-01-10    Caf\u00e9 0                                  -1234.50\n"),
              std::wstring::npos);
}

TEST_F(StatementPreview, ProblemsShowAsText) {
    EXPECT_EQ(BuildStatementPreviewText(File("empty.qfx", StatementText({})), texts_),
              L"No transactions could be read from the selected files.");
    EXPECT_EQ(BuildStatementPreviewText(File("junk.qfx", "not a statement at all"), texts_),
              L"No transactions could be read from the selected files.");
    const std::wstring missing = platform::FromNativePath(root_.path() + "/missing.qfx");
    // A missing file is named by its path, unlike one that merely holds no transactions.
    EXPECT_NE(BuildStatementPreviewText(missing, texts_).find(missing), std::wstring::npos);
    EXPECT_EQ(BuildStatementPreviewText(L"", texts_), L"");
}

}  // namespace
}  // namespace app
