/*
 * Pins down the HTML text that the PDF report is made from, by building small statement sets and
 * looking for exact pieces of markup in the result. The document tests render a set through Html
 * and then ask Has or Count about the returned text, while the style sheet tests call BuildCss
 * directly and compare it with kDefaultCss. Expected strings include line breaks and attribute
 * order, so a mere change of layout fails here as well. The style sheet is part of the document,
 * so a check that something is absent needs a search text that the style rules cannot match.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "fin/fixed_text.h"
#include "fin/report_html.h"
#include "pdf_test_support.h"

namespace fin {
namespace {

using pdftest::Day;
using pdftest::SampleSet;
using pdftest::Txn;

// The builder is a temporary that lives until the end of the statement, which is long enough
// because the text is returned by value.
std::wstring Html(const StatementSet& set, const PdfOptions& pdf = {}, const ConvertOptions& conv = {}) {
    return ReportHtml(pdf).BuildHtml(set, conv);
}

// An empty part is found in every text, so a check with one would prove nothing.
bool Has(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

// Counts matches that do not overlap: after a hit the search resumes behind it, so "aa" occurs
// once in "aaa". The part must not be empty, since the search would then stay at the same position
// and never end.
std::size_t Count(const std::wstring& text, const std::wstring& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// The style sheet with the default options, written out in full.
const wchar_t* const kDefaultCss =
    L"* { box-sizing: border-box; }\n"
    L"body {\n"
    L"  font-family: 'DejaVu Sans', Arial, 'Segoe UI', 'Noto Sans CJK JP', 'Yu Gothic', 'Microsoft YaHei', SimSun, "
    L"sans-serif;\n"
    L"  font-size: 8.50pt;\n"
    L"  color: #111; margin: 0; padding: 0;\n"
    L"}\n"
    L"h1.stmt { font-size: 13.18pt; margin: 0 0 2mm 0; }\n"
    L"h2.acct { font-size: 10.20pt; margin: 0 0 1mm 0; font-weight: 600; }\n"
    L"p.meta { font-size: 8.07pt; color: #444; margin: 0 0 3mm 0; }\n"
    L"section.stmt { page-break-before: always; }\n"
    L"section.stmt:first-of-type { page-break-before: avoid; }\n"
    L"table.txn { width: 100%; border-collapse: collapse; }\n"
    L"table.txn thead { display: table-header-group; }\n"
    L"table.txn tfoot { display: table-row-group; }\n"
    L"table.txn tr { page-break-inside: avoid; }\n"
    L"table.txn th {\n"
    L"  background: #e8e8e8; border-bottom: 0.6pt solid #666;\n"
    L"  text-align: left; padding: 1.2mm 1.5mm; font-weight: 600;\n"
    L"}\n"
    L"table.txn td { border-bottom: 0.3pt solid #ccc; padding: 1.0mm 1.5mm; vertical-align: top; }\n"
    L"table.txn tbody tr.even td { background: #f5f5f5; }\n"
    L"td.num, th.num { text-align: right; white-space: nowrap; font-variant-numeric: tabular-nums; }\n"
    L"td.date, th.date { white-space: nowrap; }\n"
    L"td.neg { color: #b00000; }\n"
    L"tr.split td { background: #fafafa; color: #333; font-size: 7.82pt; }\n"
    L"tr.split td.first { padding-left: 6mm; }\n"
    L"table.totals { margin-top: 3mm; border-collapse: collapse; font-size: 8.50pt; }\n"
    L"table.totals td { padding: 0.8mm 3mm 0.8mm 0; }\n"
    L"table.totals td.num { text-align: right; font-variant-numeric: tabular-nums; }\n"
    L"table.totals tr.grand td { border-top: 0.6pt solid #666; font-weight: 600; }\n"
    L"p.issues { margin-top: 4mm; font-size: 7.65pt; color: #555; }\n"
    L"div.runfoot { margin-top: 4mm; border-top: 0.3pt solid #bbb; padding-top: 1mm; font-size: 7.22pt; color: "
    L"#666; }\n";

// The sizes derive from one base size: 8.5 * 1.55 = 13.175 is printed as 13.18 for the main
// heading, and 8.5 * 0.85 = 7.225 as 7.22 for the footer.
TEST(ReportCss, DefaultStyleSheetAndFontFallback) {
    // 1.0 is positive and still yields the default sheet, so the fallback covers very small sizes
    // as well as zero and negative ones.
    for (double size : {8.5, 1.0, 0.0, -3.0}) {
        PdfOptions o;
        o.fontSize = size;
        EXPECT_EQ(ReportHtml(o).BuildCss(), kDefaultCss) << size;
    }
    PdfOptions o;
    // A usable size replaces the base from the first rule to the last: 10 * 1.55 = 15.50 and 10 *
    // 0.85 = 8.50.
    o.fontSize = 10;
    const std::wstring css = ReportHtml(o).BuildCss();
    EXPECT_TRUE(Has(css, L"h1.stmt { font-size: 15.50pt;"));
    EXPECT_TRUE(Has(
        css,
        L"div.runfoot { margin-top: 4mm; border-top: 0.3pt solid #bbb; padding-top: 1mm; font-size: 8.50pt;"));
}

// The last check makes sure that dropping the two rules leaves the ones after them in place.
TEST(ReportCss, SwitchedRulesAppearOnlyWhenOn) {
    PdfOptions o;
    o.zebraRows = false;
    o.negativesRed = false;
    const std::wstring css = ReportHtml(o).BuildCss();
    EXPECT_FALSE(Has(css, L"tr.even td"));
    EXPECT_FALSE(Has(css, L"td.neg"));
    EXPECT_TRUE(Has(css, L"tr.split td.first"));
}

// C library formatting follows the decimal point of the process locale, and CSS does not accept
// "13,18pt" as a size.
TEST(ReportCss, NumbersIgnoreTheProcessLocale) {
    const char* comma = nullptr;
    // setlocale returns null and changes nothing when a name is not installed, so the first
    // success is the locale in force for the rest of the test.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"})
        if (std::setlocale(LC_ALL, name)) {
            comma = name;
            break;
        }
    if (!comma) GTEST_SKIP() << "no locale with a decimal comma is installed";
    // Without this the checks below could pass under a locale that writes a point, and prove
    // nothing.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",") << comma;
    EXPECT_EQ(FormatFixed(10, 1), "10.0");
    EXPECT_EQ(FormatFixed(8.5 * 1.55, 2), "13.18");
    EXPECT_EQ(ReportHtml(PdfOptions{}).BuildCss(), kDefaultCss);
    // The locale belongs to the whole process, so "C", the one a program starts with, is put back
    // for later tests.
    std::setlocale(LC_ALL, "C");
}

TEST(ReportCss, FixedFormatter) {
    // 12.25 is exact in binary, so its tie goes to the even digit and gives 12.2, while 0.05 is
    // stored slightly above its decimal value and rounds up to 0.1. The last product overflows to
    // infinity, which is printed as zero, so no "inf" gets into the style sheet.
    struct Case {
        double value;
        int precision;
        const char* text;
    } cases[] = {{10, 1, "10.0"},   {14, 1, "14.0"},         {12.25, 1, "12.2"}, {0.05, 1, "0.1"},
                 {-2.5, 1, "-2.5"}, {8.5 * 0.95, 2, "8.07"}, {7, 0, "7"},        {1e300 * 1e300, 1, "0.0"}};
    for (const Case& c : cases) EXPECT_EQ(FormatFixed(c.value, c.precision), c.text) << c.value;
}

TEST(ReportHtml, DocumentFrameAndTitleFallbacks) {
    StatementSet set = SampleSet();
    ConvertOptions conv;
    // The outer blanks are trimmed, and the ampersand and the quotes are escaped.
    conv.sourceName = L"  Bank & Co \"Jan\"  ";
    const std::wstring html = Html(set, {}, conv);
    // rfind with position 0 can match only at the start, so this is a starts-with test.
    EXPECT_EQ(html.rfind(L"<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\" />\n<title>", 0), 0u);
    EXPECT_TRUE(Has(html, L"<title>Bank &amp; Co &quot;Jan&quot;</title>\n<style>\n* { box-sizing"));
    EXPECT_TRUE(
        Has(html, L"</style>\n</head>\n<body>\n<section class=\"stmt\">\n<h1 class=\"stmt\">Bank &amp; Co"));
    EXPECT_TRUE(html.ends_with(L"</div>\n</section>\n</body>\n</html>\n"));
    EXPECT_EQ(html.find(L'\r'), std::wstring::npos);

    EXPECT_TRUE(Has(Html(set), L"<title>/data/january.ofx</title>"));
    // A path of blanks alone counts as none, so the fixed word takes over, as it does for a set
    // with no statements at all.
    set.statements[0].sourcePath = L"  ";
    EXPECT_TRUE(Has(Html(set), L"<title>Statement</title>"));
    EXPECT_TRUE(Has(Html(StatementSet{}), L"<title>Statement</title>"));
}

// The heading shows the account name, without one the trimmed account number, and without either
// the word "Account". The meta line gives the number only when the heading does not show it
// already: "Visa <Gold>" with 4111 gets one, the name 0042 with the number 0042 does not.
TEST(ReportHtml, HeadingAndMetaLine) {
    struct Case {
        const wchar_t* name;
        const wchar_t* acctId;
        std::int32_t type;
        const wchar_t* heading;
        const wchar_t* meta;  // nullptr: no meta line
    } cases[] = {
        {L"", L" 0042 ", 2, L"<h2 class=\"acct\">0042 <span>(Savings)</span></h2>\n", nullptr},
        {L"0042", L"0042", 0, L"<h2 class=\"acct\">0042</h2>\n", nullptr},
        {L"Visa <Gold>", L"4111", 5,
         L"<h2 class=\"acct\">Visa &lt;Gold&gt; <span>(Credit card)</span></h2>\n",
         L"<p class=\"meta\">Account 4111</p>\n"},
        {L"", L"", 9, L"<h2 class=\"acct\">Account <span>(Liability)</span></h2>\n", nullptr},
        {L"", L"", 12, L"<h2 class=\"acct\">Account</h2>\n", nullptr},
    };
    // These statements have no period or currency to show, so with no account number to add the
    // whole meta line is left out.
    for (const Case& c : cases) {
        StatementSet set;
        set.statements.resize(1);
        set.statements[0].accountName = c.name;
        set.statements[0].acctId = c.acctId;
        set.statements[0].accountType = c.type;
        const std::wstring html = Html(set);
        EXPECT_TRUE(Has(html, c.heading)) << c.heading;
        EXPECT_EQ(Has(html, L"<p class=\"meta\">"), c.meta != nullptr) << c.heading;
        if (c.meta) { EXPECT_TRUE(Has(html, c.meta)); }
    }

    StatementSet set = SampleSet();
    set.statements[0].accountName = L"Household";
    EXPECT_TRUE(Has(Html(set),
                    L"<p class=\"meta\">Account 000123456789 &#183; Period 01/01/2024 &#8211; "
                    L"01/31/2024 &#183; USD</p>\n"));
    // With one date missing the period stays and that date's place is left empty, hence the two
    // blanks before the dash. Style 0 writes dates year first.
    set.statements[0].dtStart = DateTime{};
    ConvertOptions iso;
    iso.dateStyle = 0;
    EXPECT_TRUE(Has(Html(set, {}, iso), L"Period  &#8211; 2024-01-31 &#183; USD</p>"));
}

// The running total goes from 2,500.00, less 45.99, to 2,454.01 and ends at 1,231.95. That equals
// Net, which is money in 2,512.50 less money out 1,280.55.
TEST(ReportHtml, RowsAmountsAndTotals) {
    StatementSet set = SampleSet();
    // An identical second statement brings out any counter or sum that is not reset, because its
    // rows would then differ from the first one's.
    set.statements.push_back(set.statements[0]);
    PdfOptions o;
    o.colRunningTotal = true;
    const std::wstring html = Html(set, o);
    // Rows 2 and 4 of each statement are "even"; the count starts again.
    EXPECT_EQ(Count(html, L"<tr class=\"even\">\n"), 4u);
    // A missing check number becomes a cell with a non-breaking space, so the row keeps its number
    // of cells and the columns stay aligned.
    EXPECT_TRUE(
        Has(html,
            L"<tr>\n<td class=\"date\">01/03/2024</td>\n<td>&#160;</td>\n<td>ACME PAYROLL</td>\n"
            L"<td>January salary</td>\n<td class=\"num\">2,500.00</td>\n<td class=\"num\">2,500.00</td>\n"
            L"</tr>\n"));
    EXPECT_TRUE(Has(html,
                    L"<tr class=\"even\">\n<td class=\"date\">01/05/2024</td>\n<td>1042</td>\n"
                    L"<td>CORNER GROCERY</td>\n<td>&#160;</td>\n<td class=\"num neg\">(45.99)</td>\n"
                    L"<td class=\"num\">2,454.01</td>\n</tr>\n"));
    // The running total restarts at the second statement.
    EXPECT_EQ(Count(html, L"<td class=\"num\">2,500.00</td>\n<td class=\"num\">2,500.00</td>"), 2u);
    // A total carried over from the first statement would end at 2,463.90 in the second.
    EXPECT_EQ(Count(html, L"<td class=\"num\">12.50</td>\n<td class=\"num\">1,231.95</td>\n</tr>"), 2u);
    // The ledger balance is printed as the statement gives it and is not worked out from the rows.
    EXPECT_TRUE(Has(html,
                    L"<table class=\"totals\">\n<tr><td>Transactions</td><td class=\"num\">4</td></tr>\n"
                    L"<tr><td>Money in</td><td class=\"num\">2,512.50</td></tr>\n"
                    L"<tr><td>Money out</td><td class=\"num neg\">(1,280.55)</td></tr>\n"
                    L"<tr class=\"grand\"><td>Net</td><td class=\"num\">1,231.95</td></tr>\n"
                    L"<tr><td>Ledger balance</td><td class=\"num\">987,654.00</td></tr>\n</table>\n"));
    // An absent balance gets no row, rather than an empty one or a zero.
    EXPECT_FALSE(Has(html, L"Available balance"));

    // With red off, neither the class on the cells nor the rule in the style sheet may remain, so
    // the whole document is searched. A minus sign takes the place of the parentheses.
    o.negativesRed = false;
    o.negativesInParentheses = false;
    ConvertOptions comma;
    comma.decimalChar = L',';
    const std::wstring plain = Html(set, o, comma);
    EXPECT_FALSE(Has(plain, L"neg"));
    EXPECT_TRUE(Has(plain, L"<tr><td>Money out</td><td class=\"num\">-1,280,55</td></tr>"));
}

TEST(ReportHtml, AbsentValuesBecomeEmptyCells) {
    StatementSet set;
    set.statements.resize(1);
    Transaction t;  // no date, no amount, no texts
    // Blanks and tabs alone count as no text, so this cell must look like the ones that were never
    // set.
    t.payee = L"  \t ";
    set.statements[0].transactions.push_back(t);
    // Amounts count millionths, so this is -5.00. The balance cell keeps the plain "num" class
    // although its value is negative, unlike the cells of money out.
    set.statements[0].availableBalance.amount = Amount::Of(-5'000'000);
    const std::wstring html = Html(set);
    EXPECT_TRUE(Has(html,
                    L"<tr>\n<td class=\"date\">&#160;</td>\n<td>&#160;</td>\n<td>&#160;</td>\n"
                    L"<td>&#160;</td>\n<td class=\"num\">&#160;</td>\n</tr>\n"));
    EXPECT_TRUE(Has(html, L"<tr><td>Available balance</td><td class=\"num\">(5.00)</td></tr>"));
}

TEST(ReportHtml, ColumnsFollowTheSwitches) {
    PdfOptions none;
    none.colDate = none.colNumber = none.colPayee = none.colMemo = none.colAmount = false;
    // CountColumns reports the switches as they are, while the report falls back to date and
    // amount, so the table does not come out without columns.
    EXPECT_EQ(ReportHtml(none).CountColumns(), 0);
    const std::wstring html = Html(SampleSet(), none);
    EXPECT_TRUE(Has(html,
                    L"<thead>\n<tr>\n<th class=\"date\">Date</th>\n<th class=\"num\">Amount</th>\n</tr>\n"
                    L"</thead>\n"));

    // These four and the five that are on by default make nine.
    PdfOptions all;
    all.colType = all.colCategory = all.colRunningTotal = all.colId = true;
    EXPECT_EQ(ReportHtml(all).CountColumns(), 9);
    StatementSet set = SampleSet();
    Transaction& t = set.statements[0].transactions[0];
    t.kind = 14;
    t.category = L"Income:Salary";
    t.fitId = L"F<1>";
    const std::wstring wide = Html(set, all);
    EXPECT_TRUE(Has(wide,
                    L"<th class=\"date\">Date</th>\n<th>No.</th>\n<th>Type</th>\n<th>Payee</th>\n"
                    L"<th>Memo</th>\n<th>Category</th>\n<th class=\"num\">Amount</th>\n"
                    L"<th class=\"num\">Running total</th>\n<th>ID</th>\n</tr>"));
    EXPECT_TRUE(Has(wide,
                    L"<td>Direct Deposit</td>\n<td>ACME PAYROLL</td>\n<td>January salary</td>\n"
                    L"<td>Income:Salary</td>\n"));
    EXPECT_TRUE(Has(wide, L"<td>F&lt;1&gt;</td>\n</tr>"));
}

// A split without a payee shows its category in the payee column, or the transfer account in
// square brackets, and the category column repeats that text.
TEST(ReportHtml, SplitRows) {
    StatementSet set = SampleSet();
    Transaction& t = set.statements[0].transactions[2];
    Split rent;
    rent.category = L"Housing";
    rent.memo = L"base";
    rent.amount = Amount::Of(-1'000'000'000);
    rent.number = L"7";
    Split fee;
    fee.transferAccount = L"Savings";
    // The two parts have opposite signs, which shows that the negative class follows each split's
    // own amount and not the transaction's.
    fee.amount = Amount::Of(234'560'000);
    t.splits = {rent, fee};

    PdfOptions o;
    o.colCategory = true;
    const std::wstring html = Html(set, o);
    EXPECT_TRUE(Has(html,
                    L"<tr class=\"split\">\n<td class=\"first date\">&#160;</td>\n<td class=\"\">7</td>\n"
                    L"<td class=\"\">Housing</td>\n<td class=\"\">base</td>\n<td class=\"\">Housing</td>\n"
                    L"<td class=\"num neg\">(1,000.00)</td>\n</tr>\n"));
    EXPECT_TRUE(
        Has(html,
            L"<td class=\"\">[Savings]</td>\n<td class=\"\">&#160;</td>\n<td class=\"\">[Savings]</td>\n"
            L"<td class=\"num\">234.56</td>\n</tr>\n"));

    // The class "first", which the style sheet indents, moves to whichever column now leads. The
    // trailing blank is there because the number column has no class of its own.
    o.colDate = false;
    EXPECT_TRUE(Has(Html(set, o), L"<tr class=\"split\">\n<td class=\"first \">7</td>\n"));
    PdfOptions amountOnly;
    amountOnly.colDate = amountOnly.colNumber = amountOnly.colPayee = amountOnly.colMemo = false;
    EXPECT_TRUE(
        Has(Html(set, amountOnly), L"<tr class=\"split\">\n<td class=\"first num neg\">(1,000.00)</td>\n"));
    o.splitRows = false;
    // The search text ends in the quote and bracket of an attribute, since the plain word also
    // occurs in the style sheet.
    EXPECT_FALSE(Has(Html(set, o), L"split\">"));
}

TEST(ReportHtml, RunFooter) {
    StatementSet set = SampleSet();
    EXPECT_TRUE(Has(Html(set), L"<div class=\"runfoot\">Source: /data/january.ofx &#183; Generated "));
    // Without a source the footer starts right at "Generated", with no label or dot left over.
    set.statements[0].sourcePath.clear();
    const std::wstring html = Html(set);
    const std::size_t at = html.find(L"<div class=\"runfoot\">Generated ");
    ASSERT_NE(at, std::wstring::npos);
    // 31 is the length of the search text, 21 for the tag and 10 for the word with its blank. Only
    // the length of the date is checked, so the result does not depend on the day of the run.
    EXPECT_EQ(html.find(L"</div>\n</section>\n", at), at + 31 + 10);  // "mm/dd/yyyy"
    PdfOptions off;
    off.runFooter = false;
    EXPECT_FALSE(Has(Html(set, off), L"runfoot\">"));
}

TEST(ReportHtml, NotesListTheFirstTwentyWarningsAndErrors) {
    StatementSet set;
    // The info notes come first: if they used up places, the list would end at w17 and not at w20.
    for (int i = 0; i < 3; ++i) set.AddNote(NoteLevel::Info, L"info", L"", 0);
    // One error among the warnings shows that notes keep the order in which they were added and
    // are not grouped by level.
    for (int i = 1; i <= 25; ++i)
        set.AddNote(i == 2 ? NoteLevel::Error : NoteLevel::Warning, L"w" + std::to_wstring(i) + L" <b>", L"",
                    i);
    const std::wstring html = Html(set);
    EXPECT_TRUE(
        Has(html, L"<body>\n<p class=\"issues\"><b>Notes</b><br />w1 &lt;b&gt;<br />w2 &lt;b&gt;<br />"));
    EXPECT_TRUE(Has(html, L"<br />w20 &lt;b&gt;</p>\n</body>\n</html>\n"));
    EXPECT_FALSE(Has(html, L"w21"));
    EXPECT_FALSE(Has(html, L"info"));
    EXPECT_FALSE(Has(html, L"<section"));

    StatementSet quiet;
    quiet.AddNote(NoteLevel::Info, L"info", L"", 0);
    EXPECT_FALSE(Has(Html(quiet), L"issues\">"));
    EXPECT_TRUE(Has(Html(quiet), L"</head>\n<body>\n</body>\n</html>\n"));
}

// A statement file's texts never become markup, in any place the report shows them.
TEST(ReportHtml, HostileTextsStayText) {
    // The payload ends in an ampersand that is already escaped. It must be escaped once more, or
    // the report would show a different text than the file holds.
    const std::wstring payload =
        L"<iframe src=\"file:///etc/passwd\"></iframe><script>alert('x')</script>&amp;";
    const std::wstring escaped =
        L"&lt;iframe src=&quot;file:///etc/passwd&quot;&gt;&lt;/iframe&gt;&lt;script&gt;alert('x')&lt;/script&gt;"
        L"&amp;amp;";
    StatementSet set = SampleSet();
    Statement& s = set.statements[0];
    s.accountName = s.acctId = s.curDef = s.sourcePath = payload;
    Transaction& t = s.transactions[0];
    t.payee = t.memo = t.checkNum = t.category = t.fitId = payload;
    Split sp;
    sp.payee = sp.memo = sp.number = sp.category = payload;
    t.splits = {sp};
    set.AddNote(NoteLevel::Warning, payload, L"", 1);
    ConvertOptions conv;
    // The carriage return and the line feed each become a blank, which gives the two blanks before
    // X in the title.
    conv.sourceName = payload + L"\r\nX";
    PdfOptions all;
    // Columns that are off by default have to be on, or their texts would never reach the
    // document.
    all.colType = all.colCategory = all.colRunningTotal = all.colId = true;
    const std::wstring html = Html(set, all, conv);
    EXPECT_FALSE(Has(html, L"<iframe"));
    EXPECT_FALSE(Has(html, L"<script"));
    EXPECT_FALSE(Has(html, L"src=\""));
    // Markup would also be absent if the texts had simply been dropped, so the escaped form has to
    // be there as well. The number is a lower bound.
    EXPECT_GE(Count(html, escaped), 14u);
    EXPECT_TRUE(Has(html, escaped + L"  X</title>"));
}

}  // namespace
}  // namespace fin
