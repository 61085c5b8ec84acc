// The OFX reader through Parse, on the fixtures under tests/data/ofx.
#include <gtest/gtest.h>

#include <algorithm>

#include "fin/reader.h"
#include "ofx_test_support.h"

namespace fin {
namespace {

using testing::Money;
using testing::OfxFixture;
using testing::ParseBytes;
using testing::ParseFixture;

// Time fields that are left out must be zero, so a call with three numbers also checks for
// midnight. The time zone is not compared here; a test that cares about it checks it separately.
void ExpectDate(const DateTime& d, int year, int month, int day, int hour = 0, int minute = 0,
                int second = 0) {
    EXPECT_EQ(d.year, year);
    EXPECT_EQ(d.month, month);
    EXPECT_EQ(d.day, day);
    EXPECT_EQ(d.hour, hour);
    EXPECT_EQ(d.minute, minute);
    EXPECT_EQ(d.second, second);
}

struct TxnRow {
    const wchar_t* fitId;
    const wchar_t* type;
    std::int32_t kind;
    // An amount of -42.17 is written as -42'170'000.
    std::int64_t amount;  // millionths
    int posted;           // yyyymmdd
    const wchar_t* payee;
    const wchar_t* memo;
    std::int32_t line;
};

// Compares a bank statement's transactions with the rows, in file order. The count is asserted
// first, because the loop indexes the transactions by row and would run past the end if there were
// fewer of them.
void ExpectTransactions(const Statement& s, std::initializer_list<TxnRow> rows) {
    ASSERT_EQ(s.transactions.size(), rows.size());
    std::size_t i = 0;
    for (const TxnRow& r : rows) {
        SCOPED_TRACE(r.fitId);
        const Transaction& t = s.transactions[i++];
        EXPECT_EQ(t.fitId, r.fitId);
        EXPECT_EQ(t.typeText, r.type);
        EXPECT_EQ(t.kind, r.kind);
        EXPECT_EQ(t.trnAmt, Money(r.amount));
        // The packed date is split by division: 20240103 / 10000 is 2024, 20240103 / 100 % 100 is
        // 1 and 20240103 % 100 is 3. The time of day is not covered by a row.
        EXPECT_EQ(t.dtPosted.year, r.posted / 10000);
        EXPECT_EQ(t.dtPosted.month, r.posted / 100 % 100);
        EXPECT_EQ(t.dtPosted.day, r.posted % 100);
        EXPECT_EQ(t.payee, r.payee);
        EXPECT_EQ(t.memo, r.memo);
        EXPECT_EQ(t.sourceLine, r.line);
        // Rows describe bank transactions only; investment ones are checked field by field in
        // their own test.
        EXPECT_FALSE(t.isInvestment);
    }
}

// Shared by the checking test and the one without a statement block, as both expect the same
// sign-on data. The two empty values are the ones that the card fixture fills in.
const InstitutionBlock kTallowCreek{L"Tallow Creek Bank", L"4417", L"", L"", L"Tallow Creek Bank"};

// The baseline for a clean OFX 1 file: no notes, one statement, and every transaction with its
// type both as text and as a number. The XML test below compares its own result with this same
// fixture.
TEST(OfxReader, CheckingStatementInOfx1Sgml) {
    const StatementSet set = ParseFixture("checking_102.ofx");
    EXPECT_EQ(set.encodingName, L"windows-1252");
    EXPECT_EQ(set.format, 3);
    EXPECT_TRUE(set.notes.empty());
    ASSERT_EQ(set.statements.size(), 1u);
    const Statement& s = set.statements[0];
    EXPECT_EQ(s.acctId, L"5566012345");
    EXPECT_EQ(s.bankId, L"071902878");
    EXPECT_EQ(s.accountType, 1);
    EXPECT_EQ(s.accountTypeText, L"CHECKING");
    EXPECT_EQ(s.curDef, L"USD");
    EXPECT_EQ(s.currency, L"USD");
    EXPECT_EQ(s.institution, kTallowCreek);
    EXPECT_EQ(s.sourcePath, L"checking_102.ofx");
    ExpectDate(s.dtStart, 2024, 1, 1);
    // The end date comes with a time, so the period runs to the last second of 31 January and not
    // to its midnight.
    ExpectDate(s.dtEnd, 2024, 1, 31, 23, 59, 59);
    EXPECT_EQ(s.ledgerBalance.amount, Money(3'488'710'000));
    ExpectDate(s.ledgerBalance.asOf, 2024, 1, 31, 23, 59, 59);
    // The available balance is 50.00 below the ledger balance, so swapping the two would show.
    EXPECT_EQ(s.availableBalance.amount, Money(3'438'710'000));
    ExpectTransactions(
        s,
        {
            {L"202401030001", L"DEBIT", 2, -42'170'000, 20240103, L"Caf\u00e9 Rouge",
             L"POS PURCHASE CARD 4821", 43},
            {L"202401050002", L"CHECK", 11, -1'250'000'000, 20240105, L"Check 1043", L"Rent \u2013 January",
             51},
            {L"202401120003", L"DIRECTDEP", 14, 2'845'330'000, 20240112, L"Brightwater Ltd Payroll",
             L"SALARY", 60},
            {L"202401200004", L"ATM", 8, -60'000'000, 20240120, L"ATM Withdrawal", L"Elm St & 5th Ave", 68},
            {L"202401310005", L"SRVCHG", 6, -4'950'000, 20240131, L"Monthly service fee", L"", 76},
            // A leading-dot amount.
            {L"202401310006", L"INT", 3, 500'000, 20240131, L"Interest paid", L"Monthly interest", 83},
        });
    EXPECT_EQ(s.transactions[1].checkNum, L"1043");
    // Noon is checked here because the rows compare only the day.
    ExpectDate(s.transactions[0].dtPosted, 2024, 1, 3, 12);
}

// The same statement as OFX 2 XML in UTF-8 reads into the same model; only the
// encoding name and the lines (the XML header is eight lines shorter) differ.
TEST(OfxReader, XmlFormReadsLikeTheSgmlForm) {
    // Neither set is const: the fields that are bound to differ are made equal further down, so
    // that the two sets can then be compared as wholes.
    StatementSet sgml = ParseFixture("checking_102.ofx");
    StatementSet xml = ParseFixture("checking_211.ofx");
    EXPECT_EQ(xml.encodingName, L"UTF-8");
    ASSERT_EQ(xml.statements.size(), 1u);
    // The loop indexes both lists with one counter, so their sizes have to agree first.
    ASSERT_EQ(xml.statements[0].transactions.size(), sgml.statements[0].transactions.size());
    for (std::size_t i = 0; i < xml.statements[0].transactions.size(); ++i) {
        // References are needed, because setting the lines to zero has to change the sets
        // themselves.
        Transaction& a = sgml.statements[0].transactions[i];
        Transaction& b = xml.statements[0].transactions[i];
        EXPECT_EQ(b.sourceLine, a.sourceLine - 8);
        a.sourceLine = b.sourceLine = 0;
    }
    xml.statements[0].sourcePath = sgml.statements[0].sourcePath;
    xml.encodingName = sgml.encodingName;
    // What is still different now is a real difference between the two forms, including in fields
    // that the rows of the other tests never mention.
    EXPECT_EQ(xml, sgml);
}

// Covers what a card file adds: an INTU.BID, a time zone, a separate user date and foreign
// currencies. The fixture is then read again under other names to show how the name and the
// content decide the format together.
TEST(OfxReader, CreditCardQfxWithBankIdAndForeignCurrency) {
    const StatementSet set = ParseFixture("card_intu.qfx");
    EXPECT_EQ(set.format, 4);
    EXPECT_EQ(set.encodingName, L"UTF-8");
    EXPECT_TRUE(set.notes.empty());
    ASSERT_EQ(set.statements.size(), 1u);
    const Statement& s = set.statements[0];
    // The parentheses around the block keep the commas inside its braces from being taken as
    // separators between macro arguments.
    EXPECT_EQ(s.institution, (InstitutionBlock{L"Copperleaf Card Services", L"7731", L"7731", L"mkowalski42",
                                               L"Copperleaf Card Services"}));
    EXPECT_EQ(s.acctId, L"4417123456789012");
    // A card statement gets account type 5 and the text CREDITCARD.
    EXPECT_EQ(s.accountType, 5);
    EXPECT_EQ(s.accountTypeText, L"CREDITCARD");
    // The sign is kept as it is: the card's ledger balance is negative while its available balance
    // is positive.
    EXPECT_EQ(s.ledgerBalance.amount, Money(-1'204'330'000));
    EXPECT_EQ(s.availableBalance.amount, Money(3'795'670'000));
    ExpectDate(s.dtStart, 2024, 2, 5);
    EXPECT_TRUE(s.dtStart.hasZone);
    // The offset is in minutes, so -480 is eight hours behind UTC.
    EXPECT_EQ(s.dtStart.zoneOffset, -480);
    ExpectTransactions(s, {
                              {L"2024020724692160001", L"DEBIT", 2, -18'450'000, 20240207,
                               L"Blue Fern Coffee Roasters", L"Portland OR", 44},
                              {L"2024021224692160002", L"DEBIT", 2, -213'600'000, 20240212,
                               L"Hotel Miradouro Lisboa", L"EUR 196.75 at 1.0856", 53},
                              {L"2024021524692160003", L"DEBIT", 2, -32'100'000, 20240215,
                               L"Z\u00fcrich Hbf Kiosk", L"CHF 28.00", 66},
                              {L"2024022024692160004", L"CREDIT", 1, 15'000'000, 20240220,
                               L"Statement credit", L"Annual fee refund", 75},
                              {L"2024030124692160005", L"PAYMENT", 12, 500'000'000, 20240301,
                               L"Payment - thank you", L"", 83},
                          });
    // The user date is a day earlier than the posting date of 7 February. The two must stay apart.
    ExpectDate(s.transactions[0].dtUser, 2024, 2, 6);
    // ORIGCURRENCY with a rate; CURRENCY holding only a code (upper-cased).
    EXPECT_EQ(s.transactions[1].curSym, L"EUR");
    // A rate uses the same millionths as an amount, so 1.0856 is 1'085'600.
    EXPECT_EQ(s.transactions[1].curRate, Money(1'085'600));
    EXPECT_EQ(s.transactions[2].curSym, L"CHF");
    // Without a rate in the file the field stays absent; it is not set to 1.
    EXPECT_FALSE(s.transactions[2].curRate.present);
    // A transaction without a currency block has an empty code. The statement's own currency is
    // not copied into it.
    EXPECT_EQ(s.transactions[0].curSym, L"");

    // INTU.BID makes a QFX of any name; as .qbo it has the identity a QBO file needs.
    const std::string bytes = OfxFixture("card_intu.qfx");
    EXPECT_EQ(ParseBytes(bytes, L"card.ofx").format, 4);
    // The upper-case extension counts like a lower-case one. It raises the code from 4 to 5, and
    // no note about a missing identity follows, since the file has both FID and INTU.BID.
    const StatementSet qbo = ParseBytes(bytes, L"card.QBO");
    EXPECT_EQ(qbo.format, 5);
    EXPECT_TRUE(qbo.notes.empty());
}

// Investment transactions keep their details in a block of their own and also fill the common
// fields, so that code which knows only dates, amounts and payees can still use them. The five
// transactions cover a purchase, income, a reinvestment, a sale and a plain cash transfer.
TEST(OfxReader, InvestmentStatement) {
    const StatementSet set = ParseFixture("investment_102.ofx");
    EXPECT_TRUE(set.notes.empty());
    ASSERT_EQ(set.statements.size(), 1u);
    const Statement& s = set.statements[0];
    EXPECT_EQ(s.acctId, L"RB-7730-1184");
    // An OFX investment account is identified by a broker id and has no bank id; the broker's id
    // is put in this field.
    EXPECT_EQ(s.bankId, L"ridgewaybrokerage.example");
    EXPECT_EQ(s.accountType, 6);
    EXPECT_EQ(s.accountTypeText, L"INVESTMENT");
    EXPECT_EQ(s.currency, L"USD");
    EXPECT_EQ(s.institution.org, L"Ridgeway Brokerage");
    ExpectDate(s.asOf, 2024, 3, 29, 16);
    ExpectDate(s.dtStart, 2024, 3, 1);
    ExpectDate(s.dtEnd, 2024, 3, 29);
    // No LEDGERBAL: INVBAL's cash, dated with the statement's DTASOF.
    EXPECT_EQ(s.ledgerBalance.amount, Money(5'891'550'000));
    EXPECT_EQ(s.ledgerBalance.asOf, s.asOf);
    // The cash in INVBAL stands in for the ledger balance only. It does not fill the available
    // balance as well.
    EXPECT_FALSE(s.availableBalance.amount.present);
    ASSERT_EQ(s.transactions.size(), 5u);

    const Transaction& buy = s.transactions[0];
    EXPECT_TRUE(buy.isInvestment);
    EXPECT_EQ(buy.investment.action, L"BUYSTOCK");
    EXPECT_EQ(buy.typeText, L"BUYSTOCK");
    // The action name is used as the type text, but it has no numeric kind, so the kind is 0.
    EXPECT_EQ(buy.kind, 0);
    EXPECT_EQ(buy.fitId, L"RB240304-0001");
    EXPECT_EQ(buy.memo, L"Bought 100 NWTC");
    ExpectDate(buy.dtPosted, 2024, 3, 4);
    // The settlement date goes into dtAvail, two days after the trade date in dtPosted.
    ExpectDate(buy.dtAvail, 2024, 3, 6);
    EXPECT_EQ(buy.investment.securityId, L"647281903");
    EXPECT_EQ(buy.investment.securityIdType, L"CUSIP");
    EXPECT_EQ(buy.investment.units, Money(100'000'000));  // "100.000" is one hundred
    EXPECT_EQ(buy.investment.unitPrice, Money(187'450'000));
    EXPECT_EQ(buy.investment.commission, Money(4'950'000));
    // The total is what the purchase cost in cash: 100 units at 187.45 make 18,745.00, and the
    // commission of 4.95 brings it to 18,749.95. It is negative because the money leaves the
    // account.
    EXPECT_EQ(buy.investment.total, Money(-18'749'950'000));
    EXPECT_EQ(buy.trnAmt, buy.investment.total);
    // This purchase has no security name to take the payee from, so the payee is empty, although a
    // memo is there.
    EXPECT_EQ(buy.payee, L"");
    EXPECT_EQ(buy.sourceLine, 43);

    const Transaction& income = s.transactions[1];
    EXPECT_EQ(income.investment.action, L"INCOME");
    EXPECT_EQ(income.trnAmt, Money(62'000'000));
    ExpectDate(income.dtPosted, 2024, 3, 15);
    // Units that the file does not give are absent, not zero.
    EXPECT_FALSE(income.investment.units.present);

    // Settlement date only: DTPOSTED copies it. SECNAME becomes the payee.
    const Transaction& reinvest = s.transactions[2];
    EXPECT_EQ(reinvest.investment.action, L"REINVEST");
    ExpectDate(reinvest.dtPosted, 2024, 3, 20);
    ExpectDate(reinvest.dtAvail, 2024, 3, 20);
    EXPECT_EQ(reinvest.trnAmt, Money(-100'000'000));
    // Units and prices need the full six decimals: 0.2143 units at 466.6355 come to the 100.00
    // that was reinvested.
    EXPECT_EQ(reinvest.investment.units, Money(214'300));
    EXPECT_EQ(reinvest.investment.unitPrice, Money(466'635'500));
    EXPECT_EQ(reinvest.payee, L"Summit Total Market Index Fund");
    EXPECT_EQ(reinvest.investment.securityName, reinvest.payee);

    const Transaction& sell = s.transactions[3];
    EXPECT_EQ(sell.investment.action, L"SELLMF");
    // In a sale the signs are the reverse of those in a purchase: the units are negative and the
    // amount is positive.
    EXPECT_EQ(sell.investment.units, Money(-10'000'000));
    EXPECT_EQ(sell.investment.fees, Money(1'500'000));
    EXPECT_EQ(sell.trnAmt, Money(4'679'500'000));

    // The bank leg is an ordinary transaction.
    const Transaction& cash = s.transactions[4];
    // It stands in the same list as the trades and keeps its place in file order, but it has a
    // bank type with its usual kind and is not marked as an investment.
    EXPECT_FALSE(cash.isInvestment);
    EXPECT_EQ(cash.typeText, L"CREDIT");
    EXPECT_EQ(cash.kind, 1);
    EXPECT_EQ(cash.trnAmt, Money(20'000'000'000));
    EXPECT_EQ(cash.payee, L"Transfer from checking");
    EXPECT_EQ(cash.sourceLine, 117);
}

// A missing </STMTTRN>, stray closing tags, a "<" in a memo, text before <OFX>
// and a truncated end: every transaction is kept, in file order, and each kind
// of repair is one note with its count.
TEST(OfxReader, BrokenSgmlIsRepairedAndReported) {
    const StatementSet set = ParseFixture("broken.ofx");
    const std::vector<Note> expected = {
        {NoteLevel::Warning, L"1 aggregate(s) had no closing tag and were closed by an outer tag",
         L"broken.ofx", 59},
        {NoteLevel::Warning, L"2 closing tag(s) matched nothing and were ignored", L"broken.ofx", 59},
        {NoteLevel::Warning, L"the file ends with 5 unclosed tag(s) - it looks truncated", L"broken.ofx", 0},
    };
    EXPECT_EQ(set.notes, expected);
    ASSERT_EQ(set.statements.size(), 1u);
    const Statement& s = set.statements[0];
    EXPECT_EQ(s.acctId, L"5566098765");
    EXPECT_EQ(s.accountType, 2);
    // The second memo holds a "<" followed by a blank. That starts no tag, so the text runs on to
    // its end instead of being cut at "Split A".
    ExpectTransactions(s, {
                              {L"S202402020001", L"CREDIT", 1, 150'000'000, 20240202,
                               L"Transfer from checking", L"Savings goal", 44},
                              {L"S202402090002", L"DEBIT", 2, -20'000'000, 20240209, L"Garden club dues",
                               L"Split A < B, see note", 51},
                              {L"S202402290003", L"INT", 3, 3'120'000, 20240229, L"Interest paid", L"", 60},
                          });
    EXPECT_EQ(s.ledgerBalance.amount, Money(5'233'120'000));
    // The cut-off available balance keeps its amount; its date never came.
    EXPECT_EQ(s.availableBalance.amount, Money(5'183'120'000));
    // A date that is missing equals a default DateTime. The date of the ledger balance is not
    // borrowed for it.
    EXPECT_EQ(s.availableBalance.asOf, DateTime{});
}

// CDATA in NAME and MEMO reads as text in both forms; the SGML and XML files
// hold the same transactions.
TEST(OfxReader, CdataSectionsInNamesAndMemos) {
    // Both files are held to the same expectations, the single note included.
    for (const char* name : {"cdata_102.ofx", "cdata_211.ofx"}) {
        SCOPED_TRACE(name);
        const StatementSet set = ParseFixture(name);
        ASSERT_EQ(set.statements.size(), 1u);
        const Statement& s = set.statements[0];
        ASSERT_EQ(s.transactions.size(), 4u);
        EXPECT_EQ(s.transactions[0].payee, L"EFTPOS WDL STORE");
        EXPECT_EQ(s.transactions[0].memo, L"CARD 4821");
        EXPECT_EQ(s.transactions[1].payee, L"Smith & Sons <Hardware>");
        // Inside CDATA nothing is markup: the tags stay in the memo as text and &amp; is not
        // decoded.
        EXPECT_EQ(s.transactions[1].memo, L"ref <TRNAMT>999</TRNAMT> &amp; more");
        // The amount is still the transaction's own. If the TRNAMT inside the memo were read as a
        // tag, 999 could take its place.
        EXPECT_EQ(s.transactions[1].trnAmt, Money(-75'000'000));
        EXPECT_EQ(s.transactions[2].payee, L"Refund Order #77 online");
        // The unterminated memo ends at the next tag, which still reads.
        EXPECT_EQ(s.transactions[3].memo, L"March fee");
        EXPECT_EQ(s.transactions[3].trnAmt, Money(-4'950'000));
        EXPECT_EQ(s.ledgerBalance.amount, Money(3'510'360'000));
        // Only the unterminated section is reported; the well-formed ones leave no note.
        ASSERT_EQ(set.notes.size(), 1u);
        EXPECT_EQ(set.notes[0].text,
                  L"1 CDATA section(s) had no \"]]>\" and ended with their element's text");
    }
}

// A missing </BANKTRANLIST> or </LEDGERBAL> keeps the balances that follow.
TEST(OfxReader, BalancesAfterAMissingClose) {
    const std::string list = "<BANKTRANLIST><STMTTRN><TRNAMT>1<FITID>A</STMTTRN>";
    // The closing tag is left off on purpose, and the rows that need it add it. The amounts 10 and
    // 8 differ, so a balance that takes its value from the wrong block is noticed.
    const std::string ledger = "<LEDGERBAL><BALAMT>10<DTASOF>20240331";
    const std::string available = "<AVAILBAL><BALAMT>8<DTASOF>20240331</AVAILBAL>";
    const struct {
        const char* name;
        std::string body;
    } cases[] = {
        {"no </BANKTRANLIST>", list + ledger + "</LEDGERBAL>" + available},
        {"no </LEDGERBAL>", list + "</BANKTRANLIST>" + ledger + available},
        {"neither", list + ledger + available},
        {"an unclosed transaction as well", "<BANKTRANLIST><STMTTRN><TRNAMT>1<FITID>A" + ledger + available},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With both closes missing, AVAILBAL lies inside LEDGERBAL, which lies inside
        // BANKTRANLIST. Each balance has to be found at whatever depth it landed and must take
        // only its own amount and date.
        const StatementSet set =
            ParseBytes("<OFX><STMTRS><CURDEF>USD" + c.body + "</STMTRS></OFX>", L"x.ofx");
        ASSERT_EQ(set.statements.size(), 1u);
        const Statement& s = set.statements[0];
        EXPECT_EQ(s.transactions.size(), 1u);
        EXPECT_EQ(s.ledgerBalance.amount, Money(10'000'000));
        EXPECT_EQ(s.ledgerBalance.asOf.year, 2024);
        EXPECT_EQ(s.availableBalance.amount, Money(8'000'000));
        EXPECT_EQ(s.availableBalance.asOf.year, 2024);
        // The body is passed without a header, so other notes may be in the list as well. The test
        // therefore looks for the repair note anywhere instead of comparing the full list.
        EXPECT_TRUE(std::any_of(set.notes.begin(), set.notes.end(), [](const Note& n) {
            return n.text.find(L"closed by an outer tag") != std::wstring::npos;
        }));
    }
    // A statement left inside another by missing closes keeps its own balances.
    const StatementSet nested = ParseBytes(
        "<OFX><STMTRS><ACCTID>1<BANKTRANLIST><STMTRS><ACCTID>2" + ledger + "</LEDGERBAL></OFX>", L"x.ofx");
    ASSERT_EQ(nested.statements.size(), 2u);
    // The only LEDGERBAL comes after the second STMTRS has opened and so belongs to that one. The
    // outer statement must report no balance rather than the inner one's.
    EXPECT_FALSE(nested.statements[0].ledgerBalance.amount.present);
    EXPECT_EQ(nested.statements[1].ledgerBalance.amount, Money(10'000'000));
}

// The severity and the message are added to the note only if the file gives them: code 2003 has
// both, code 15500 has neither. The closing Info note follows because the file yields no
// statement.
TEST(OfxReader, StatusErrorsBecomeNotes) {
    const StatementSet set = ParseFixture("status_error.ofx");
    const std::vector<Note> expected = {
        {NoteLevel::Warning, L"OFX status code 2003 (ERROR): Account not found", L"status_error.ofx", 29},
        {NoteLevel::Warning, L"OFX status code 15500", L"status_error.ofx", 37},
        {NoteLevel::Info, L"no statements found in this file", L"status_error.ofx", 0},
    };
    EXPECT_EQ(set.notes, expected);
    EXPECT_TRUE(set.statements.empty());
}

// With no STMTRS to hold them, the transactions are gathered in one statement whose account id is
// empty and whose account type is 0.
TEST(OfxReader, TransactionsWithoutStatementBlockAreRecovered) {
    const StatementSet set = ParseFixture("no_stmtrs.ofx");
    ASSERT_EQ(set.notes.size(), 1u);
    EXPECT_EQ(set.notes[0].text,
              L"no statement block found - the transactions were recovered without account details");
    EXPECT_EQ(set.notes[0].level, NoteLevel::Warning);
    ASSERT_EQ(set.statements.size(), 1u);
    const Statement& s = set.statements[0];
    EXPECT_EQ(s.acctId, L"");
    EXPECT_EQ(s.accountType, 0);
    // The institution comes from the sign-on part of the file, so it is still known here.
    EXPECT_EQ(s.institution, kTallowCreek);
    EXPECT_EQ(s.sourcePath, L"no_stmtrs.ofx");
    ExpectTransactions(
        s, {
               {L"202404040001", L"POS", 9, -23'800'000, 20240404, L"Corner Hardware", L"Card 4821", 32},
               {L"202404180002", L"DEP", 7, 400'000'000, 20240418, L"Mobile deposit", L"", 40},
           });
}

// The fixtures hold the same account, amount and balance, and the texts differ with the encoding.
// The encoding name also tells whether a byte order mark was seen.
TEST(OfxReader, Encodings) {
    const struct {
        const char* file;
        const wchar_t* encoding;
        const wchar_t* payee;
        const wchar_t* memo;
    } cases[] = {
        {"enc_utf8_bom.ofx", L"UTF-8 (BOM)", L"M\u00fcller B\u00e4ckerei", L"Br\u00f6tchen & Kaffee"},
        {"enc_utf16le_bom.ofx", L"UTF-16LE (BOM)", L"M\u00fcller B\u00e4ckerei", L"Br\u00f6tchen & Kaffee"},
        {"enc_cp1251.ofx", L"windows-1251",
         L"\u041c\u0430\u0433\u0430\u0437\u0438\u043d \u00ab\u041f\u0440\u043e\u0434\u0443\u043a\u0442\u044b\u00bb",
         L"\u041f\u043e\u043a\u0443\u043f\u043a\u0430 \u043f\u043e \u043a\u0430\u0440\u0442\u0435"},
        {"enc_latin1.ofx", L"Latin-1", L"Cr\u00eaperie \u00d4l\u00e0", L"D\u00e9jeuner"},
        // A code page that does not exist is passed over.
        {"enc_bogus_charset.ofx", L"US-ASCII", L"Corner Bakery", L"Card purchase"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const StatementSet set = ParseFixture(c.file);
        EXPECT_EQ(set.encodingName, c.encoding);
        // The header is sniffed in the raw bytes, where UTF-16 hides it.
        if (std::string_view(c.file) == "enc_utf16le_bom.ofx") {
            // This file therefore gets a note, although its body is read as fully as the others.
            ASSERT_EQ(set.notes.size(), 1u);
            EXPECT_EQ(set.notes[0].text, L"no OFX header - the body was parsed as it stands");
        } else {
            EXPECT_TRUE(set.notes.empty());
        }
        ASSERT_EQ(set.statements.size(), 1u);
        const Statement& s = set.statements[0];
        EXPECT_EQ(s.acctId, L"DE44300209000012345678");
        EXPECT_EQ(s.curDef, L"EUR");
        // A lone comma is the decimal separator, so this is 987.60.
        EXPECT_EQ(s.ledgerBalance.amount, Money(987'600'000));  // "987,60" in the SGML files
        ASSERT_EQ(s.transactions.size(), 1u);
        EXPECT_EQ(s.transactions[0].trnAmt, Money(-12'400'000));
        EXPECT_EQ(s.transactions[0].payee, c.payee);
        EXPECT_EQ(s.transactions[0].memo, c.memo);
    }
}

// Three ways to have nothing to read, each with its own notes and without a statement: no bytes at
// all, text without markup, and a file that looks like a PDF. The format code stays 0 in the first
// two.
TEST(OfxReader, InputsThatAreNotOfx) {
    StatementSet empty;
    // A name set beforehand shows that an empty file leaves the encoding alone. The plain text
    // below does get one, so there the encoding is worked out even though no markup is found.
    empty.encodingName = L"kept";
    testing::ParseInto(empty, OfxFixture("empty.qfx"), L"empty.qfx");
    EXPECT_EQ(empty.notes, (std::vector<Note>{{NoteLevel::Info, L"the file is empty", L"empty.qfx", 0}}));
    EXPECT_EQ(empty.encodingName, L"kept");
    EXPECT_EQ(empty.format, 0);

    const StatementSet plain = ParseFixture("plain.txt");
    EXPECT_EQ(plain.notes,
              (std::vector<Note>{{NoteLevel::Info, L"no OFX markup found in this file", L"plain.txt", 0}}));
    EXPECT_EQ(plain.encodingName, L"US-ASCII");
    EXPECT_EQ(plain.format, 0);

    const StatementSet pdf = ParseFixture("fake_pdf.qfx");
    EXPECT_TRUE(pdf.statements.empty());
    ASSERT_EQ(pdf.notes.size(), 2u);
    EXPECT_EQ(pdf.notes[0].text, L"no OFX header - the body was parsed as it stands");
    EXPECT_EQ(pdf.notes[1].text, L"no statements found in this file");
    // Probe rejects the same bytes that Parse goes through without an error, so the PDF check has
    // to be made by probing before parsing.
    EXPECT_EQ(MakeSgmlOfxParser()->Probe(OfxFixture("fake_pdf.qfx"), L"fake_pdf.qfx"), 0);
}

// The scores add up: 50 for a known extension and 45 for OFX content, hence 95 for both. Some
// content brings the score down to 0 whatever the extension says: a PDF signature even with <OFX>
// after it, a !TYPE: line behind a byte order mark and blanks, or a comma-separated heading. The
// semicolon heading is not among them and keeps its 50.
TEST(OfxReader, ProbeScores) {
    const std::string ofx = OfxFixture("checking_102.ofx");
    const struct {
        std::string bytes;
        // Blanks around the path and upper case do not matter, and a bare "qbo" counts as the
        // extension itself.
        const wchar_t* path;
        std::int32_t score;
    } cases[] = {
        {ofx, L"statement.qfx", 95},
        {ofx, L"statement.txt", 45},
        {ofx, L"  C:\\Downloads\\STATEMENT.OFX ", 95},
        {ofx, L"qbo", 95},
        {"", L"empty.ofx", 50},
        {"%PDF-1.7\n<OFX>", L"x.qfx", 0},
        {"\xEF\xBB\xBF  !TYPE:Bank\n", L"x.ofx", 0},
        {"Date,Payee,Amount\n2024-01-02,Shop,-5\n", L"x.ofx", 0},
        {"Date;Payee\n", L"x.ofx", 50},
        {"<?xml version=\"1.0\"?><OFX></OFX>", L"x.xml", 45},
    };
    // One parser serves all the rows, so a score must not depend on what was probed before.
    auto parser = MakeSgmlOfxParser();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(parser->Probe(c.bytes, c.path), c.score);
    }
    EXPECT_EQ(parser->DisplayName(), L"OFX / QFX / QBO");
    // This is the plain OFX code; QFX and QBO files get their higher codes only when they are
    // parsed.
    EXPECT_EQ(parser->FormatCode(), 3);
}

}  // namespace
}  // namespace fin
