/*
 * Edits one side of a pair of known statement sets and checks the exact difference lines that come
 * back under a given format code. Base builds a new set on each call, so an edit made in one case
 * can't reach another; T reaches into that set to make the edit, and ExpectLines checks verdict
 * and lines together. The format code decides which fields count, so several edits are tried under
 * two codes with opposite results. The last tests cover the label and text helpers, the field
 * switches per code and the sort by date.
 */
#include "fin/compare.h"

#include <gtest/gtest.h>

#include "sets_support.h"

using namespace sets_test;

namespace {

// These are the format codes passed as the third argument of the comparison. 7 lies outside the
// range that has field switches, which is why it serves for the pooled cases below.
constexpr std::int32_t kCsv = 1, kQif = 2, kOfx = 3, kQbo = 5, kPdf = 7;

// The expected strings in the tests below quote these values, for example Cents(-450) as "-4.50"
// and the ledger balance as "100.00". A changed payee, amount, date or memo here has to be carried
// into those strings.
fin::StatementSet Base() {
    fin::StatementSet set;
    fin::Statement& st = set.statements.emplace_back();
    st.acctId = L"1234";
    st.ledgerBalance = {Cents(10000), Day(2024, 1, 31)};
    st.transactions = {Txn(Day(2024, 1, 3), Cents(-450), L"Corner Cafe"),
                       Txn(Day(2024, 1, 9), Cents(-2500), L"Grocer"),
                       Txn(Day(2024, 1, 15), Cents(250000), L"Employer")};
    // Gives the transactions the ids F1 to F3, so a FITID line also shows which transaction it
    // came from.
    for (std::size_t i = 0; i < 3; ++i) {
        fin::Transaction& t = st.transactions[i];
        t.fitId = L"F" + std::to_wstring(i + 1);
        // Kind 14 on the last transaction is what the type case expects to read as "Direct
        // Deposit"; that case sets it to 7, which reads as "Deposit".
        t.kind = i == 2 ? 14 : 9;
        t.memo = L"memo";
        t.curSym = L"USD";
    }
    return set;
}

// Returns a reference, so an assignment through it changes the set itself. It reaches the first
// statement only, and j counts from 0 while the reported lines count from 1: T(s, 1) is
// "transaction 2".
fin::Transaction& T(fin::StatementSet& set, std::size_t j) { return set.statements[0].transactions[j]; }

// Every case is run with and without a difference list; both must agree.
void ExpectLines(const fin::StatementSet& a, const fin::StatementSet& b, std::int32_t format,
                 const std::vector<std::wstring>& want, const char* name) {
    // The text from a stands left of != in a line and the text from b right of it, so swapping the
    // two arguments would turn every expected line round.
    const fin::SetComparison r = fin::CompareStatementSets(a, b, format);
    // An empty want list stands for "equal", so a case needs no separate flag for the verdict.
    EXPECT_EQ(r.equal, want.empty()) << name;
    // This compares whole vectors, so the order and number of the lines matter as well as their
    // text.
    EXPECT_EQ(r.differences, want) << name << "\n" << r.Report();
    EXPECT_EQ(fin::CompareStatementSets(a, b, format, nullptr), want.empty()) << name;
}

TEST(CompareStatementSets, EqualSetsAreEqualUnderEveryFormat) {
    // The range takes in codes with field switches and, at 0, 7 and 8, codes without them, so
    // equality is checked both per statement and in the pooled mode.
    for (std::int32_t format = 0; format <= 8; ++format) {
        const fin::SetComparison r = fin::CompareStatementSets(Base(), Base(), format);
        EXPECT_TRUE(r.equal) << format;
        EXPECT_TRUE(r.Report().empty()) << format;
    }
}

TEST(CompareStatementSets, Differences) {
    struct Case {
        const char* name;
        std::int32_t format;
        // A plain function pointer holds the edit, which works because none of the lambdas
        // captures anything. A lambda with a capture would not convert to it.
        void (*change)(fin::StatementSet&);
        std::vector<std::wstring> lines;
    } cases[] = {
        {"changed amount",
         kOfx,
         [](fin::StatementSet& s) { T(s, 1).trnAmt = fin::Amount::Of(-26'505'000); },
         {L"statement 1, transaction 2 amount: \"-25.00\" != \"-26.505\""}},
        {"amount present flag is not compared",
         kOfx,
         [](fin::StatementSet& s) {
             // The value equals Base's Cents(-450), which is -4,500,000 millionths, and only the
             // flag differs. No line is expected, so for a transaction amount the value alone
             // counts; the ledger balance case further down behaves differently.
             T(s, 0).trnAmt = fin::Amount{-4'500'000, false};
         },
         {}},
        {"missing transaction",
         kOfx,
         [](fin::StatementSet& s) { s.statements[0].transactions.pop_back(); },
         {L"transaction count in statement 1: \"3\" != \"2\""}},
        {"changed payee",
         kQbo,
         [](fin::StatementSet& s) { T(s, 2).payee = L"EMPLOYER"; },
         {L"statement 1, transaction 3 payee: \"Employer\" != \"EMPLOYER\""}},
        {"payee blanks are trimmed", kOfx, [](fin::StatementSet& s) { T(s, 2).payee = L" Employer\t"; }, {}},
        {"category under CSV",
         kCsv,
         [](fin::StatementSet& s) { T(s, 0).category = L"Food"; },
         {L"statement 1, transaction 1 category: \"\" != \"Food\""}},
        {"category under OFX is ignored", kOfx, [](fin::StatementSet& s) { T(s, 0).category = L"Food"; }, {}},
        {"transfer account under QIF",
         kQif,
         [](fin::StatementSet& s) { T(s, 0).transferAccount = L"Savings"; },
         {L"statement 1, transaction 1 transfer account: \"\" != \"Savings\""}},
        {"time of day under CSV is ignored",
         kCsv,
         [](fin::StatementSet& s) { T(s, 0).dtPosted = At(2024, 1, 3, 10, 0, 0); },
         {}},
        {"time of day under OFX",
         kOfx,
         [](fin::StatementSet& s) { T(s, 0).dtPosted = At(2024, 1, 3, 10, 0, 0); },
         {L"statement 1, transaction 1 date: \"20240103000000\" != \"20240103100000\""}},
        {"midnight equals no time under OFX",
         kOfx,
         [](fin::StatementSet& s) { T(s, 0).dtPosted = At(2024, 1, 3, 0, 0, 0); },
         {}},
        {"other day",
         kCsv,
         [](fin::StatementSet& s) { T(s, 0).dtPosted = Day(2024, 1, 4); },
         {L"statement 1, transaction 1 date: \"20240103000000\" != \"20240104000000\""}},
        {"memo, check number and FITID",
         kOfx,
         [](fin::StatementSet& s) {
             // Three fields of one transaction change at once, which fixes the order of their
             // lines: memo, then check number, then FITID. Base leaves the check number unset,
             // hence the empty left side in its line.
             T(s, 1).memo = L"other";
             T(s, 1).checkNum = L"101";
             T(s, 1).fitId = L"X";
         },
         {L"statement 1, transaction 2 memo: \"memo\" != \"other\"",
          L"statement 1, transaction 2 check number: \"\" != \"101\"",
          L"statement 1, transaction 2 FITID: \"F2\" != \"X\""}},
        {"FITID under QIF is ignored", kQif, [](fin::StatementSet& s) { T(s, 1).fitId = L"X"; }, {}},
        {"type",
         kOfx,
         [](fin::StatementSet& s) { T(s, 2).kind = 7; },
         {L"statement 1, transaction 3 type: \"Direct Deposit\" != \"Deposit\""}},
        {"type under QIF is ignored", kQif, [](fin::StatementSet& s) { T(s, 2).kind = 7; }, {}},
        {"cleared status under CSV",
         kCsv,
         [](fin::StatementSet& s) { T(s, 0).clearedStatus = 2; },
         {L"statement 1, transaction 1 cleared status: \"0\" != \"2\""}},
        {"currency under OFX",
         kOfx,
         [](fin::StatementSet& s) { T(s, 0).curSym = L"EUR"; },
         {L"statement 1, transaction 1 currency: \"USD\" != \"EUR\""}},
        {"ledger balance value",
         kOfx,
         [](fin::StatementSet& s) { s.statements[0].ledgerBalance.amount = Cents(9999); },
         {L"ledger balance: \"100.00\" != \"99.99\""}},
        {"ledger balance present flag",
         kQbo,
         [](fin::StatementSet& s) {
             // 100,000,000 millionths is the same 100.00 that Base holds, so only the flag
             // differs. For the ledger balance that counts as a difference, and the line therefore
             // shows the same text on both sides.
             s.statements[0].ledgerBalance.amount = fin::Amount{100'000'000, false};
         },
         {L"ledger balance: \"100.00\" != \"100.00\""}},
        {"ledger balance under CSV is ignored",
         kCsv,
         [](fin::StatementSet& s) { s.statements[0].ledgerBalance.amount = Cents(1); },
         {}},
        {"statement fields are not compared",
         kOfx,
         [](fin::StatementSet& s) {
             // A different account number gives no line, so an equal result doesn't show that both
             // sets belong to the same account.
             s.statements[0].acctId = L"9999";
             s.statements[0].dtStart = Day(2020, 1, 1);
         },
         {}},
        {"two changes, both listed",
         kOfx,
         [](fin::StatementSet& s) {
             // Lines follow the order of the transactions, and a difference in the first one
             // doesn't stop the comparison before the third.
             T(s, 0).trnAmt = Cents(-451);
             T(s, 2).payee = L"Boss";
         },
         {L"statement 1, transaction 1 amount: \"-4.50\" != \"-4.51\"",
          L"statement 1, transaction 3 payee: \"Employer\" != \"Boss\""}},
    };
    // The untouched Base is the left side throughout, so the left text in each expected line is
    // the original value and the right text the edited one.
    for (const Case& c : cases) {
        fin::StatementSet changed = Base();
        c.change(changed);
        ExpectLines(Base(), changed, c.format, c.lines, c.name);
    }
}

// The two sets hold the same three transactions in the same order, split as 3 in one statement
// against 2 and 1 in two. Whether they are equal then depends only on whether the format pools
// them.
TEST(CompareStatementSets, StatementCountAndPooling) {
    fin::StatementSet one = Base();
    fin::StatementSet two = Base();
    fin::Statement& second = two.statements.emplace_back();
    // The copy has to be taken before the pop_back on the next line, which removes the original.
    // The reference second stays valid, since the pop_back changes the inner vector of the first
    // statement and not the vector of statements.
    second.transactions = {two.statements[0].transactions[2]};
    two.statements[0].transactions.pop_back();

    // Unequal statement counts give this single line; the first statements hold 3 and 2
    // transactions, yet no transaction count line is added.
    ExpectLines(one, two, kOfx, {L"statement count: \"1\" != \"2\""}, "OFX");
    // Outside formats 1 to 6 the transactions of all statements are pooled.
    ExpectLines(one, two, kPdf, {}, "PDF pooled");
    // The payee isn't compared under a code without field switches, and the date is compared by
    // day, so 23:00 on 3 January still matches. Both edits stay in place for the last check, which
    // expects the amount line alone.
    T(two, 0).payee = L"ignored without switches";
    T(two, 0).dtPosted = At(2024, 1, 3, 23, 0, 0);
    ExpectLines(one, two, kPdf, {}, "PDF pooled, day only");
    // The first transaction of the second statement comes third in the pool, after the two left in
    // the first statement. The label counts within the pool, so the line says "statement 1,
    // transaction 3".
    two.statements[1].transactions[0].trnAmt = Cents(1);
    ExpectLines(one, two, kPdf, {L"statement 1, transaction 3 amount: \"2500.00\" != \"0.01\""},
                "PDF pooled amount");
}

TEST(CompareStatementSets, CountsDifferInOneStatementOnly) {
    fin::StatementSet a = Base();
    // Pushing an element of a vector onto the same vector is allowed even when the storage has to
    // grow. Both statements are now identical, so any line comes from the edits to b.
    a.statements.push_back(a.statements[0]);
    fin::StatementSet b = a;
    b.statements[0].transactions.pop_back();
    T(b, 0).trnAmt = Cents(1);  // not compared: its statement's counts differ
    // The second statement still has 3 transactions on both sides, so it is compared field by
    // field. A count mismatch thus holds back only its own statement.
    b.statements[1].transactions[1].payee = L"Other";
    ExpectLines(a, b, kOfx,
                {L"transaction count in statement 1: \"3\" != \"2\"",
                 L"statement 2, transaction 2 payee: \"Grocer\" != \"Other\""},
                "two statements");
}

TEST(CompareStatementSets, SplitsUnderQif) {
    fin::StatementSet a = Base();
    // The splits add up to the transaction's amount: -20.00 and -5.00 make -25.00.
    T(a, 1).splits = {SplitOf(Cents(-2000), L"Food"), SplitOf(Cents(-500), L"Household", L"soap")};
    fin::StatementSet fewer = a;
    T(fewer, 1).splits.pop_back();
    // A missing split is reported as a count under the label of its transaction, with no line for
    // the split itself.
    ExpectLines(a, fewer, kQif, {L"statement 1, transaction 2 split count: \"2\" != \"1\""}, "split count");
    ExpectLines(a, fewer, kOfx, {}, "splits under OFX are ignored");

    fin::StatementSet changed = a;
    // The blanks around Household give no line because texts are trimmed first, while Soap against
    // soap does, since case counts. The expected order is amount, transfer account, memo.
    T(changed, 1).splits[1] = SplitOf(Cents(-499), L" Household ", L"Soap");
    T(changed, 1).splits[1].transferAccount = L"Cash";
    ExpectLines(a, changed, kQif,
                {L"statement 1, transaction 2 split 2 amount: \"-5.00\" != \"-4.99\"",
                 L"statement 1, transaction 2 split 2 transfer account: \"\" != \"Cash\"",
                 L"statement 1, transaction 2 split 2 memo: \"soap\" != \"Soap\""},
                "split fields");
}

// Fills one investment leg and compares it in both directions, because the result isn't symmetric.
// The same leg then shows which parts count under OFX, QIF and QBO.
TEST(CompareStatementSets, InvestmentRecordsUnderOfx) {
    fin::StatementSet a = Base();
    fin::Transaction& t = T(a, 0);
    t.isInvestment = true;
    t.investment.action = L"BUYSTOCK";
    t.investment.securityName = L"Acme";
    t.investment.securityId = L"123456789";
    // Amount::Of takes millionths: 12,345,600 is the price 12.3456, and 10,000,000 units read as
    // "10", without decimals.
    t.investment.unitPrice = fin::Amount::Of(12'345'600);
    t.investment.units = fin::Amount::Of(10'000'000);
    t.investment.commission = Cents(495);

    fin::StatementSet plain = Base();
    // With the leg in the first set, its fields are compared against the empty ones of the plain
    // transaction. An absent price and commission read as "0.00" and an absent quantity as "0".
    // The security name also differs but gives no line under OFX.
    ExpectLines(a, plain, kOfx,
                {L"statement 1, transaction 1 investment leg: \"present\" != \"absent\"",
                 L"statement 1, transaction 1 investment action: \"BUYSTOCK\" != \"\"",
                 L"statement 1, transaction 1 security id: \"123456789\" != \"\"",
                 L"statement 1, transaction 1 price: \"12.3456\" != \"0.00\"",
                 L"statement 1, transaction 1 quantity: \"10\" != \"0\"",
                 L"statement 1, transaction 1 commission: \"4.95\" != \"0.00\""},
                "leg missing");
    // Only the first set's record decides whether the fields are compared.
    ExpectLines(plain, a, kOfx, {L"statement 1, transaction 1 investment leg: \"absent\" != \"present\""},
                "leg added");

    fin::StatementSet renamed = a;
    T(renamed, 0).investment.securityName = L"Acme Corp";
    ExpectLines(a, renamed, kOfx, {}, "security name under OFX is ignored");
    // QIF goes by the security name, where OFX goes by the security id, so the same rename is a
    // difference here and none above.
    ExpectLines(a, renamed, kQif, {L"statement 1, transaction 1 security: \"Acme\" != \"Acme Corp\""},
                "security name under QIF");
    ExpectLines(a, renamed, kQbo, {}, "no investment records under QBO");
}

TEST(CompareHelpers, LabelsAndTrimmedTexts) {
    EXPECT_EQ(fin::TransactionLabel(0, 0), L"statement 1, transaction 1");
    EXPECT_EQ(fin::TransactionLabel(2, 9), L"statement 3, transaction 10");

    // One list collects from all the calls below, and the check at the end expects a single line,
    // so the calls that return true must have added nothing.
    std::vector<std::wstring> lines;
    // The third argument switches the field on. When it is false the result is true although "a"
    // and "b" differ.
    EXPECT_TRUE(fin::CompareTrimmedTexts(L"a", L"b", false, L"off", &lines));
    // The no-break space U+00A0 is trimmed like an ordinary blank.
    EXPECT_TRUE(fin::CompareTrimmedTexts(L" a ", L"a\u00a0", true, L"blanks", &lines));
    EXPECT_FALSE(fin::CompareTrimmedTexts(L" a ", L"A", true, L"case", &lines));
    EXPECT_FALSE(fin::CompareTrimmedTexts(L"a", L"b", true, L"no list", nullptr));
    // A null list is accepted and the difference is dropped, which lets callers that want only the
    // verdict use the same path.
    fin::AddDifference(nullptr, L"ignored", L"x", L"y");
    // The line carries the trimmed text, "a" rather than " a ".
    EXPECT_EQ(lines, std::vector<std::wstring>{L"case: \"a\" != \"A\""});
}

TEST(FormatFieldMask, CodesOutsideTheTableHaveNoSwitches) {
    const fin::FieldSwitches none{};
    // The codes include a negative one and one far above the range, so the lookup has to check
    // both bounds before it picks an entry.
    for (std::int32_t code : {-1, 0, 7, 8, 100}) { EXPECT_TRUE(fin::FormatFieldMask(code) == none) << code; }
    // This switch is what makes 10:00 on the same day a difference under OFX and none under CSV in
    // the cases above.
    EXPECT_TRUE(fin::FormatFieldMask(kOfx).timeOfDay);
    EXPECT_FALSE(fin::FormatFieldMask(kCsv).timeOfDay);
}

TEST(SortTransactionsByDate, StableInBothDirections) {
    // The input mixes an undated entry, two equal dates (b1 before b2) and one day both without
    // and with a time.
    std::vector<fin::Transaction> ts = {Txn(Day(2024, 1, 5), Cents(1), L"a"), Txn({}, Cents(2), L"undated"),
                                        Txn(Day(2024, 1, 2), Cents(3), L"b1"),
                                        Txn(At(2024, 1, 5, 9, 0, 0), Cents(4), L"c"),
                                        Txn(Day(2024, 1, 2), Cents(5), L"b2")};
    auto payees = [](const std::vector<fin::Transaction>& v) {
        std::vector<std::wstring> p;
        for (const fin::Transaction& t : v) p.push_back(t.payee.str());
        return p;
    };
    // Each direction sorts its own copy, so both start from the same input order, which the check
    // for stability relies on.
    std::vector<fin::Transaction> up = ts;
    fin::SortTransactionsByDate(up, true);
    // The undated entry comes first, and on 5 January the entry without a time comes before the
    // one at 9:00.
    EXPECT_EQ(payees(up), (std::vector<std::wstring>{L"undated", L"b1", L"b2", L"a", L"c"}));
    std::vector<fin::Transaction> down = ts;
    fin::SortTransactionsByDate(down, false);
    // b1 still stands before b2, so this is not the ascending result reversed, which would put b2
    // first.
    EXPECT_EQ(payees(down), (std::vector<std::wstring>{L"c", L"a", L"b1", L"b2", L"undated"}));
}

}  // namespace
