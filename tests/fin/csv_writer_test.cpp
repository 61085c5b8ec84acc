/*
 * Renders small statement sets to CSV text and compares the whole output, so column order,
 * quoting, number and date style and line ends are all fixed at once. Txn and OneStatement supply
 * the input, and Render makes a new writer from the given CSV options for each call. The last test
 * goes through Write instead and reads the file back, to check the byte order mark, the row count
 * and the error text.
 */
#include <gtest/gtest.h>

#include "fin/csv_writer.h"
#include "fin/file_io.h"
#include "platform/path.h"

namespace fin {
namespace {

// Amounts are given in millionths: -25'000'000 is written as -25.00.
Transaction Txn(DateTime date, std::int64_t millionths, std::wstring payee, std::wstring memo = L"",
                std::wstring check = L"") {
    Transaction t;
    t.dtPosted = date;
    t.trnAmt = Amount::Of(millionths);
    t.payee = std::move(payee);
    t.memo = std::move(memo);
    t.checkNum = std::move(check);
    return t;
}

// The first payee contains a comma and so must be quoted; the second transaction has neither memo
// nor check number and must still keep its empty cells.
StatementSet OneStatement() {
    StatementSet set;
    Statement s;
    s.acctId = L"1234";
    s.transactions = {Txn({2024, 1, 5}, -25'000'000, L"Grocer, Inc.", L"weekly", L"101"),
                      Txn({2024, 1, 6}, 1'500'000'000, L"Payroll")};
    set.statements.push_back(s);
    return set;
}

std::wstring Render(const StatementSet& set, ConvertOptions options = {}, CsvOptions csv = {}) {
    return MakeCsvWriterWithOptions(csv)->Render(set, options);
}

// By default lines end in CR LF, dates are month first, and a set with one statement gets no
// Account column.
TEST(CsvWriter, DefaultColumnsAndRows) {
    EXPECT_EQ(Render(OneStatement()),
              L"Date,Check,Payee,Memo,Amount\r\n"
              L"01/05/2024,101,\"Grocer, Inc.\",weekly,-25.00\r\n"
              L"01/06/2024,,Payroll,,1500.00\r\n");
}

TEST(CsvWriter, AccountColumnWithTwoStatements) {
    StatementSet set = OneStatement();
    Statement second;
    second.accountName = L"Savings";
    // With a name and a number the cell reads "Savings (99)"; the first statement has no name, so
    // its number 1234 stands alone.
    second.acctId = L"99";
    second.transactions = {Txn({2024, 2, 1}, 10'000'000, L"Interest")};
    set.statements.push_back(second);
    // Drops the Payroll row, which leaves one row per account.
    set.statements[0].transactions.resize(1);
    ConvertOptions options;
    options.crlf = false;
    options.dateStyle = 0;
    EXPECT_EQ(Render(set, options),
              L"Account,Date,Check,Payee,Memo,Amount\n"
              L"1234,2024-01-05,101,\"Grocer, Inc.\",weekly,-25.00\n"
              L"Savings (99),2024-02-01,,Interest,,10.00\n");
}

TEST(CsvWriter, QuotingAndFormulaGuard) {
    struct {
        std::wstring in;
        std::wstring out;
    } cells[] = {
        {L"plain", L"plain"},
        {L"", L""},
        {L"a,b", L"\"a,b\""},
        {L"say \"hi\"", L"\"say \"\"hi\"\"\""},
        {L"two\nlines", L"\"two\nlines\""},
        {L"cr\rhere", L"\"cr\rhere\""},
        {L" lead", L"\" lead\""},
        {L"trail ", L"\"trail \""},
        {L"in side", L"in side"},
    };
    // Quotes are needed for the delimiter, a quote, CR, LF, or a blank at either end; a blank
    // inside the text needs none.
    for (const auto& c : cells) EXPECT_EQ(CsvCell(c.in, L','), c.out) << c.in;
    EXPECT_EQ(CsvCell(L"a;b", L';'), L"\"a;b\"");
    // Only the delimiter in use forces quotes, so a comma is ordinary text when the delimiter is a
    // semicolon.
    EXPECT_EQ(CsvCell(L"a,b", L';'), L"a,b");

    StatementSet set;
    set.statements.resize(1);
    // Text that starts with = or @ gets an apostrophe in front, so a spreadsheet takes it as text.
    // "+1" and "-25.00" read as plain numbers and stay as they are. The apostrophe goes inside the
    // quotes when the cell needs both.
    set.statements[0].transactions = {Txn({2024, 1, 1}, -25'000'000, L"=HYPERLINK(\"x\")"),
                                      Txn({2024, 1, 1}, 0, L"+1"), Txn({2024, 1, 1}, 0, L"@SUM(A1)"),
                                      Txn({2024, 1, 1}, 0, L"-25.00")};
    set.statements[0].transactions[1].trnAmt = Amount{};  // absent: empty cell, not 0.00
    ConvertOptions options;
    options.crlf = false;
    EXPECT_EQ(Render(set, options),
              L"Date,Check,Payee,Memo,Amount\n"
              L"01/01/2024,,\"'=HYPERLINK(\"\"x\"\")\",,-25.00\n"
              L"01/01/2024,,+1,,\n"
              L"01/01/2024,,'@SUM(A1),,0.00\n"
              L"01/01/2024,,-25.00,,0.00\n");
}

TEST(CsvWriter, OptionalColumnsAndDecimalComma) {
    StatementSet set;
    Statement s;
    // The transaction sets no currency of its own, so the Currency cell shows the statement's EUR.
    s.curDef = L"EUR";
    Transaction t = Txn({2024, 3, 9}, -1'234'500'000, L"Shop");
    t.kind = 9;
    t.fitId = L"F1";
    // With no category set, the Category cell shows the transfer account in brackets, "[Card]".
    t.transferAccount = L"Card";
    s.transactions = {t};
    set.statements = {s};
    CsvOptions csv;
    csv.colType = csv.colCategory = csv.colCurrency = csv.colFitid = true;
    // The semicolon lets -1234,50 stand without quotes although the decimal sign is a comma.
    csv.delimiter = L';';
    ConvertOptions options;
    options.decimalChar = L',';
    options.dateStyle = 2;
    options.crlf = false;
    EXPECT_EQ(Render(set, options, csv),
              L"Date;Type;Check;Payee;Memo;Category;Amount;Currency;FITID\n"
              L"09.03.2024;POS;;Shop;;[Card];-1234,50;EUR;F1\n");
    EXPECT_EQ(CountCsvColumns(csv), 10 - 1);
}

TEST(CsvWriter, WritesFileWithOrWithoutMark) {
    platform::TempFolder tmp("csv");
    const std::wstring path = platform::FromNativePath(tmp.path()) + L"/out.csv";
    auto writer = MakeCsvWriter();
    std::wstring error;
    // Starts at a wrong value, so the 2 below proves that Write stored the number of transactions.
    std::uint32_t count = 99;
    ASSERT_TRUE(writer->Write(OneStatement(), ConvertOptions{}, path, error, &count));
    EXPECT_EQ(count, 2u);
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes, error));
    // Seven bytes are the three of the mark and the four of "Date". The expected literal is in two
    // pieces because the D would otherwise be read as one more digit of the last hex escape.
    EXPECT_EQ(bytes.substr(0, 7),
              "\xEF\xBB\xBF"
              "Date");
    ConvertOptions noMark;
    noMark.writeBom = false;
    // Writes to the same path again, so the old content with its mark must be replaced. A null
    // count pointer is accepted.
    ASSERT_TRUE(writer->Write(OneStatement(), noMark, path, error, nullptr));
    ASSERT_TRUE(ReadWholeFile(path, bytes, error));
    EXPECT_EQ(bytes.substr(0, 4), "Date");

    // The folder "missing" doesn't exist, so creating the file must fail, and the error must name
    // the full path.
    const std::wstring bad = platform::FromNativePath(tmp.path()) + L"/missing/out.csv";
    EXPECT_FALSE(writer->Write(OneStatement(), ConvertOptions{}, bad, error, &count));
    EXPECT_EQ(error, L"Cannot create file: " + bad);
    EXPECT_EQ(count, 2u);  // set before the write
}

}  // namespace
}  // namespace fin
