// The reader's limits, notes, format codes and options, on statements made here.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <string>

#include "fin/file_io.h"
#include "fin/ofx_tag_table.h"
#include "fin/reader.h"
#include "ofx_test_support.h"

namespace fin {
namespace {

using testing::Money;
using testing::ParseBytes;
using testing::ParseInto;

const std::string kHeader =
    "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nSECURITY:NONE\nENCODING:USASCII\nCHARSET:1252\n"
    "COMPRESSION:NONE\nOLDFILEUID:NONE\nNEWFILEUID:NONE\n\n";

// Without an amount text the transaction gets -i.25.
std::string Txn(int i, const char* amount = nullptr, bool close = true) {
    // A closed transaction takes seven lines and an unclosed one six, which the expected note
    // lines depend on. Txn(2) has the amount -2.25 and the FITID F2.
    return "<STMTTRN>\n<TRNTYPE>DEBIT\n<DTPOSTED>20240105\n<TRNAMT>" +
           (amount ? std::string(amount) : "-" + std::to_string(i) + ".25") + "\n<FITID>F" +
           std::to_string(i) + "\n<NAME>Payee " + std::to_string(i) + "\n" + (close ? "</STMTTRN>\n" : "");
}

// The opening tags fill one line, so the transactions start on the next one. The ledger balance
// follows the list, which lets the tests see whether reading went on after the last transaction
// kept.
std::string Statement(const std::string& acct, const std::string& transactions,
                      const std::string& signon = "") {
    return "<STMTTRNRS><STMTRS><CURDEF>USD<BANKACCTFROM><BANKID>1<ACCTID>" + acct +
           "<ACCTTYPE>CHECKING</BANKACCTFROM><BANKTRANLIST><DTSTART>20240101<DTEND>20240131\n" +
           transactions +
           "</BANKTRANLIST><LEDGERBAL><BALAMT>100.00<DTASOF>20240131</LEDGERBAL></STMTRS></STMTTRNRS>" +
           signon;
}

// The default sign-on has a FID but no INTU.BID, so a plain file carries only half of the identity
// that a QBO file needs.
std::string File(const std::string& body, const std::string& signon = "<FI><ORG>Bank<FID>12</FI>") {
    return kHeader + "<OFX><SIGNONMSGSRSV1><SONRS>" + signon + "</SONRS></SIGNONMSGSRSV1><BANKMSGSRSV1>" +
           body + "</BANKMSGSRSV1></OFX>\n";
}

// Numbers run from 1 to n, so the FITID of the last transaction kept also tells how many were
// read.
std::string Transactions(int n, bool close = true) {
    std::string out;
    for (int i = 1; i <= n; ++i) out += Txn(i, nullptr, close);
    return out;
}

ParseOptions WithTransactionLimit(int limit) {
    ParseOptions o;
    o.transactionLimit = limit;
    return o;
}

TEST(OfxLimits, TransactionLimitKeepsTheBalances) {
    const StatementSet set =
        ParseBytes(File(Statement("A1", Transactions(50))), L"x.ofx", WithTransactionLimit(25));
    ASSERT_EQ(set.statements.size(), 1u);
    EXPECT_EQ(set.statements[0].transactions.size(), 25u);
    EXPECT_EQ(set.statements[0].transactions.back().fitId, L"F25");
    EXPECT_EQ(set.statements[0].ledgerBalance.amount, Money(100'000'000));
    // The extra parentheses around the vector are needed: the preprocessor would otherwise split
    // the macro's arguments at the commas inside the braces.
    EXPECT_EQ(set.notes,
              (std::vector<Note>{{NoteLevel::Info,
                                  L"transaction limit 25 reached, the rest of the file was skipped", L"x.ofx",
                                  0}}));
}

// The count runs on from one statement to the next: 20 from A1 leave 5 of the 25 for A2. A2 still
// gets its balance, and the limit is noted once, not once per statement.
TEST(OfxLimits, TransactionLimitCoversTheWholeFile) {
    const std::string body = Statement("A1", Transactions(20)) + Statement("A2", Transactions(20));
    const StatementSet set = ParseBytes(File(body), L"x.ofx", WithTransactionLimit(25));
    ASSERT_EQ(set.statements.size(), 2u);
    EXPECT_EQ(set.statements[0].transactions.size(), 20u);
    EXPECT_EQ(set.statements[1].transactions.size(), 5u);
    EXPECT_EQ(set.statements[1].ledgerBalance.amount, Money(100'000'000));
    EXPECT_EQ(set.notes.size(), 1u);
    // Zero or less is no limit.
    EXPECT_EQ(ParseBytes(File(body), L"x.ofx", WithTransactionLimit(-1)).CountTransactions(), 40u);
}

// Investment statements differ from bank statements here: once the limit is reached, the INVBAL
// after the list is not read, so the ledger balance stays absent. Without a limit, AVAILCASH
// 150.00 becomes the ledger balance.
TEST(OfxLimits, TransactionLimitEndsAnInvestmentStatement) {
    std::string list;
    for (int i = 0; i < 4; ++i)
        list += "<INCOME><INVTRAN><FITID>I" + std::to_string(i) +
                "<DTTRADE>20240105</INVTRAN><TOTAL>1.00</INCOME>";
    const std::string file = kHeader +
                             "<OFX><INVSTMTMSGSRSV1><INVSTMTTRNRS><INVSTMTRS><DTASOF>20240131<CURDEF>USD"
                             "<INVACCTFROM><BROKERID>b<ACCTID>9</INVACCTFROM><INVTRANLIST>" +
                             list +
                             "</INVTRANLIST><INVBAL><AVAILCASH>150.00</INVBAL></INVSTMTRS></INVSTMTTRNRS>"
                             "</INVSTMTMSGSRSV1></OFX>";
    const StatementSet limited = ParseBytes(file, L"x.ofx", WithTransactionLimit(2));
    ASSERT_EQ(limited.statements.size(), 1u);
    EXPECT_EQ(limited.statements[0].transactions.size(), 2u);
    EXPECT_FALSE(limited.statements[0].ledgerBalance.amount.present);
    const StatementSet whole = ParseBytes(file, L"x.ofx");
    EXPECT_EQ(whole.statements[0].transactions.size(), 4u);
    EXPECT_EQ(whole.statements[0].ledgerBalance.amount, Money(150'000'000));
}

// No STMTTRN closes: each one nests the next, and all are still read in file order.
TEST(OfxLimits, UnclosedTransactionsAreAllRead) {
    const StatementSet set = ParseBytes(File(Statement("A1", Transactions(200, false))), L"x.ofx");
    ASSERT_EQ(set.statements.size(), 1u);
    const auto& t = set.statements[0].transactions;
    ASSERT_EQ(t.size(), 200u);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(t[i].fitId, L"F" + std::to_wstring(i + 1));
    // An outer transaction must not take its fields from those nested in it: the second one keeps
    // its own -2.25 although 198 others lie inside it.
    EXPECT_EQ(t[1].trnAmt, Money(-2'250'000));
    EXPECT_EQ(t[199].payee, L"Payee 200");
    EXPECT_EQ(set.notes,
              (std::vector<Note>{{NoteLevel::Warning,
                                  L"200 aggregate(s) had no closing tag and were closed by an outer tag",
                                  L"x.ofx", 1212}}));
    EXPECT_EQ(set.statements[0].ledgerBalance.amount, Money(100'000'000));
    // The limit also holds when the transactions are nested in each other instead of standing side
    // by side.
    EXPECT_EQ(ParseBytes(File(Statement("A1", Transactions(10, false))), L"x.ofx", WithTransactionLimit(4))
                  .CountTransactions(),
              4u);
}

// A statement left inside an unclosed transaction of another keeps its own
// transactions; neither statement reads the other's.
TEST(OfxLimits, NestedStatementKeepsItsTransactions) {
    // Transaction a1 never closes, so statement B and then a2 both end up inside it. A must still
    // find a2 beyond B's closing tag, without picking up b1 and b2 on the way.
    const std::string body =
        "<STMTTRNRS><STMTRS><BANKACCTFROM><ACCTID>A</BANKACCTFROM><BANKTRANLIST><STMTTRN><TRNAMT>1<FITID>a1\n"
        "<STMTRS><BANKACCTFROM><ACCTID>B</BANKACCTFROM><BANKTRANLIST><STMTTRN><TRNAMT>2<FITID>b1</STMTTRN>"
        "<STMTTRN><TRNAMT>3<FITID>b2</STMTTRN></BANKTRANLIST></STMTRS>\n<STMTTRN><TRNAMT>4<FITID>a2</STMTTRN>"
        "</BANKTRANLIST></STMTRS></STMTTRNRS>";
    const StatementSet set = ParseBytes(File(body), L"x.ofx");
    ASSERT_EQ(set.statements.size(), 2u);
    // The fin:: is needed because the helper function Statement above hides the type of the same
    // name. Joining the ids into one string checks their number and order together.
    const auto fitIds = [](const fin::Statement& s) {
        std::wstring out;
        for (const Transaction& t : s.transactions) out += t.fitId + L" ";
        return out;
    };
    EXPECT_EQ(set.statements[0].acctId, L"A");
    EXPECT_EQ(fitIds(set.statements[0]), L"a1 a2 ");
    EXPECT_EQ(set.statements[1].acctId, L"B");
    EXPECT_EQ(fitIds(set.statements[1]), L"b1 b2 ");
}

TEST(OfxLimits, OneNotePerKindOfRepair) {
    std::string closes;
    for (int i = 0; i < 300; ++i) closes += "</NOTOPEN>\n";
    const StatementSet set = ParseBytes(File(Statement("A1", Txn(1) + closes)), L"x.ofx");
    ASSERT_EQ(set.notes.size(), 1u);
    EXPECT_EQ(set.notes[0].text, L"300 closing tag(s) matched nothing and were ignored");
    EXPECT_EQ(set.notes[0].line, 19);

    std::string deep;
    // None of the 300 tags has a closing tag of its own. Those within the depth limit are closed
    // by </X> and counted; those beyond it are ignored and give a second kind of note.
    for (int i = 0; i < 300; ++i) deep += "<D" + std::to_string(i) + ">";
    const StatementSet nested = ParseBytes(File(Statement("A1", Txn(1)) + "\n<X>" + deep + "</X>"), L"x.ofx");
    ASSERT_GE(nested.notes.size(), 2u);
    EXPECT_EQ(nested.notes[0].text, L"252 aggregate(s) had no closing tag and were closed by an outer tag");
    EXPECT_EQ(nested.notes[1].text, L"tag nesting deeper than 256 levels was ignored");
    // The whole nest is written on one line, so both notes must name the same one.
    EXPECT_EQ(nested.notes[1].line, nested.notes[0].line);
}

// With default options 200 notes are kept and one more says that the rest were dropped, which
// makes 201. The closing note does not count against the limit, so a limit of 2 gives 3 notes.
TEST(OfxLimits, NoteLimit) {
    std::string statuses;
    for (int i = 0; i < 250; ++i)
        statuses += "<STMTTRNRS><STATUS><CODE>2000<SEVERITY>ERROR</STATUS></STMTTRNRS>\n";
    const std::string file = File(statuses);
    const StatementSet set = ParseBytes(file, L"x.ofx");
    ASSERT_EQ(set.notes.size(), 201u);
    EXPECT_EQ(set.notes[0].text, L"OFX status code 2000 (ERROR)");
    // Each status block stands on a line of its own, so notes in file order have lines that rise
    // by one.
    EXPECT_EQ(set.notes[1].line, set.notes[0].line + 1);
    EXPECT_EQ(
        set.notes.back(),
        (Note{NoteLevel::Warning, L"too many problems in this file, further notes suppressed", L"x.ofx", 0}));
    ParseOptions unlimited;
    // Zero switches the limit off. All 250 status notes then come through, together with the one
    // that the default limit had suppressed.
    unlimited.noteLimit = 0;
    EXPECT_EQ(ParseBytes(file, L"x.ofx", unlimited).notes.size(), 251u);  // and "no statements found"
    ParseOptions two;
    two.noteLimit = 2;
    EXPECT_EQ(ParseBytes(file, L"x.ofx", two).notes.size(), 3u);
    // The limit counts per read, not per set.
    StatementSet both;
    ParseInto(both, file, L"a.ofx", two);
    ParseInto(both, file, L"b.ofx", two);
    // Each read brings its two notes and its own closing note, so index 3 is the first note of
    // b.ofx.
    EXPECT_EQ(both.notes.size(), 6u);
    EXPECT_EQ(both.notes[3].sourcePath, L"b.ofx");
}

// The codes are 3 for OFX, 4 for QFX and 5 for QBO, and the highest candidate wins: the extension,
// an INTU.BID in the file, or the code already in the set. A plain x.ofx read into a set with 4
// leaves 4, while x.qbo raises 3 to 5.
TEST(OfxLimits, FormatCodes) {
    const std::string plain = File(Statement("A1", Txn(1)));
    const std::string withBid = File(Statement("A1", Txn(1)), "<FI><ORG>Bank<FID>12</FI><INTU.BID>12");
    const std::string bidOnly = File(Statement("A1", Txn(1)), "<INTU.BID>12");
    const std::wstring qboNote =
        L"a QBO file needs both <FI><FID> and <INTU.BID>; this one does not have them";
    const struct {
        const std::string* bytes;
        const wchar_t* path;
        std::int32_t before, after;
        // The note goes by the extension, not by the resulting code: x.qfx read into a set that
        // already has 5 stays at 5 without a note. Either half of the identity missing is enough
        // to cause it.
        bool qboNoteExpected;
    } cases[] = {
        {&plain, L"x.qbo", 0, 5, true},          {&plain, L"x.ofx", 0, 3, false},
        {&plain, L"x.qfx", 0, 4, false},         {&plain, L"x", 0, 3, false},
        {&withBid, L"x.ofx", 0, 4, false},       {&withBid, L"x.qbo", 0, 5, false},
        {&bidOnly, L"x.qbo", 0, 5, true},        {&plain, L"x.ofx", 4, 4, false},
        {&plain, L"x.qbo", 3, 5, true},          {&plain, L"x.qfx", 5, 5, false},
        {&plain, L"dir.qbo/x.ofx", 0, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        StatementSet set;
        set.format = c.before;
        ParseInto(set, *c.bytes, c.path);
        EXPECT_EQ(set.format, c.after);
        // Only the last note is compared.
        const bool noted = !set.notes.empty() && set.notes.back().text == qboNote;
        EXPECT_EQ(noted, c.qboNoteExpected);
    }
}

TEST(OfxLimits, ParseAppendsToTheSet) {
    StatementSet set;
    ParseInto(set, File(Statement("A1", Transactions(2))), L"a.ofx");
    ASSERT_EQ(set.encodingName, L"windows-1252");  // the header's CHARSET
    // Both files would give windows-1252, so a different name is put in first. Otherwise the test
    // could not tell a name that was kept from one written again.
    set.encodingName = L"first";
    ParseInto(set, File(Statement("A2", Transactions(3))), L"b.ofx");
    ASSERT_EQ(set.statements.size(), 2u);
    EXPECT_EQ(set.statements[0].acctId, L"A1");
    EXPECT_EQ(set.statements[1].acctId, L"A2");
    EXPECT_EQ(set.statements[1].sourcePath, L"b.ofx");
    EXPECT_EQ(set.encodingName, L"first");
    EXPECT_EQ(set.CountTransactions(), 5u);
}

// OFX amounts: a lone separator is the decimal point; two follow the automatic rule.
TEST(OfxLimits, AmountTexts) {
    const struct {
        const char* text;
        // Amounts are in millionths, so "1,500" is one and a half, not fifteen hundred. A default
        // Amount stands for text that holds no number and is not the same as zero.
        Amount expected;
    } cases[] = {
        {"100.000", Money(100'000'000)},
        {"1,500", Money(1'500'000)},
        {"-.50", Money(-500'000)},
        {"1,234.56", Money(1'234'560'000)},
        {"1.234,56", Money(1'234'560'000)},
        {"(12.00)", Money(-12'000'000)},
        {"USD 7.5", Money(7'500'000)},
        {"abc", Amount{}},
        {"", Amount{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // An empty text is still a non-null pointer, so Txn writes an empty TRNAMT here and not
        // its default -1.25.
        const StatementSet set = ParseBytes(File(Statement("A1", Txn(1, c.text))), L"x.ofx");
        // A transaction whose amount cannot be read is kept; only its amount is absent.
        ASSERT_EQ(set.CountTransactions(), 1u);
        EXPECT_EQ(set.statements[0].transactions[0].trnAmt, c.expected);
    }
    ParseOptions noParentheses;
    // With the option off, "(12.00)" gives no amount at all. It is not read as a positive 12.
    noParentheses.parenthesesNegative = false;
    EXPECT_FALSE(ParseBytes(File(Statement("A1", Txn(1, "(12.00)"))), L"x.ofx", noParentheses)
                     .statements[0]
                     .transactions[0]
                     .trnAmt.present);
}

// One transaction holds a date, an amount and a rate that each read differently under other
// options. 03/04/2024 is 3 April with date order 2 and 4 March with date order 1.
TEST(OfxLimits, OptionsReachTheValues) {
    const std::string file =
        File(Statement("A1",
                       "<STMTTRN><DTPOSTED>03/04/2024<TRNAMT>1.234<CURRENCY><CURSYM>eur<CURRATE>(1,25)"
                       "</CURRENCY></STMTTRN>"));
    ParseOptions dayFirst;
    dayFirst.dateOrder = 2;
    dayFirst.decimalChar = L',';
    // The transaction is copied because the set it comes from is a temporary that is gone after
    // this statement.
    const Transaction t = ParseBytes(file, L"x.ofx", dayFirst).statements[0].transactions[0];
    EXPECT_EQ(t.dtPosted.month, 4);
    EXPECT_EQ(t.dtPosted.day, 3);
    EXPECT_EQ(t.trnAmt, Money(1'234'000'000));  // the fixed decimal comma makes "." a grouping
    EXPECT_EQ(t.curSym, L"EUR");
    EXPECT_FALSE(t.curRate.present);  // a rate in parentheses is never negative
    ParseOptions monthFirst;
    monthFirst.dateOrder = 1;
    EXPECT_EQ(ParseBytes(file, L"x.ofx", monthFirst).statements[0].transactions[0].dtPosted.month, 3);
}

TEST(OfxLimits, ForcedEncoding) {
    // The bytes C0 E1 E2 are letters in both code pages: accented Latin ones under the header's
    // 1252, Cyrillic ones under 1251. The forced name has to win over the header's CHARSET for the
    // second reading.
    const std::string file = File(Statement("A1", "<STMTTRN><TRNAMT>1<NAME>\xC0\xE1\xE2</STMTTRN>"));
    EXPECT_EQ(ParseBytes(file, L"x.ofx").statements[0].transactions[0].payee, L"\u00c0\u00e1\u00e2");
    ParseOptions cyrillic;
    cyrillic.forcedEncoding = L"windows-1251";
    const StatementSet set = ParseBytes(file, L"x.ofx", cyrillic);
    EXPECT_EQ(set.encodingName, L"windows-1251");
    EXPECT_EQ(set.statements[0].transactions[0].payee, L"\u0410\u0431\u0432");
}

TEST(OfxLimits, HeaderWithoutColonIsNoHeader) {
    // The first line has no colon and ends the header at once, so the valid header lines below it
    // are not used. The body also lacks a STMTRS, which brings the second note.
    const std::string file = "OFX FILE\n" + kHeader + "<OFX><STMTTRN><TRNAMT>1</STMTTRN></OFX>";
    const StatementSet set = ParseBytes(file, L"x.ofx");
    ASSERT_EQ(set.notes.size(), 2u);
    EXPECT_EQ(set.notes[0].text, L"no OFX header - the body was parsed as it stands");
    EXPECT_EQ(set.notes[1].text,
              L"no statement block found - the transactions were recovered without account details");
}

// A file may add only so many unknown tag names; the rest are read without
// their names, once noted, and the statement around them is still read.
TEST(OfxLimits, UnknownTagNamesPastTheBound) {
    std::string extensions = "\n";
    for (int i = 0; i < ofx::TagTable::kMaxUnknownNames + 7; ++i)
        extensions += "<X.EXT" + std::to_string(i) + ">v";
    extensions += "\n";
    // The extension tags stand inside the transaction list, after the last transaction, so the
    // closing tags and the balance behind them show that reading carries on past the bound.
    const std::string file = File(Statement("A1", Transactions(3) + extensions));
    const StatementSet set = ParseBytes(file, L"x.ofx");
    ASSERT_EQ(set.statements.size(), 1u);
    EXPECT_EQ(set.statements[0].transactions.size(), 3u);
    EXPECT_EQ(set.statements[0].ledgerBalance.amount, Money(100'000'000));
    ASSERT_EQ(set.notes.size(), 1u);
    // Unknown names of the frame count too, so only the shape of the text is fixed here.
    const std::wstring& text = set.notes[0].text;
    EXPECT_TRUE(text.starts_with(L"more than 10000 different unknown tag names - ")) << text;
    EXPECT_TRUE(text.ends_with(L" element(s) with further names were kept without their names")) << text;
    // All extension tags share one line, so the tag that passes the bound is on the same line as
    // the first one, whichever it is. Newlines before it plus one give that line.
    const auto extensionLine = std::count(file.begin(), file.begin() + file.find("<X.EXT"), '\n') + 1;
    EXPECT_EQ(set.notes[0].line, extensionLine);
}

// Bytes above the whole-file limit are refused with a note, not read.
TEST(OfxLimits, InputAboveTheSizeLimit) {
    const std::size_t size = kMaxInputBytes + 1;
    // The mapping only reserves an address range one byte over the limit. MAP_NORESERVE and
    // untouched pages keep the test from really using over 512 MB of memory.
    void* p = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    // On failure mmap returns MAP_FAILED, which is not a null pointer.
    ASSERT_NE(p, MAP_FAILED);
    StatementSet set;
    std::wstring error;
    // Too large an input is not a failed parse: Parse returns true, leaves the error empty and
    // reports the refusal as a note in the set.
    EXPECT_TRUE(MakeSgmlOfxParser()->Parse(std::string_view(static_cast<const char*>(p), size), L"big.ofx",
                                           {}, set, error));
    munmap(p, size);
    EXPECT_EQ(error, L"");
    EXPECT_EQ(set.notes,
              (std::vector<Note>{
                  {NoteLevel::Info, L"File is too large to process (over 512 MB): big.ofx", L"big.ofx", 0}}));
    // No encoding is recorded for input that was refused.
    EXPECT_TRUE(set.encodingName.empty());
}

}  // namespace
}  // namespace fin
