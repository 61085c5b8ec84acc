/*
 * Checks the clean-up that Normalize applies to a set in place: filling currency fields, numbering
 * transactions, matching kind with type text, turning bracketed categories into transfers and
 * folding away a single split that only repeats its transaction. The rules feed one another, since
 * a split's brackets are resolved before the split is compared with its transaction. The last test
 * requires a second pass to change nothing.
 */
#include <gtest/gtest.h>

#include "fin/model.h"
#include "sets_support.h"

using namespace sets_test;

namespace {

fin::StatementSet OneStatement(std::vector<fin::Transaction> transactions) {
    fin::StatementSet set;
    set.statements.emplace_back().transactions = std::move(transactions);
    return set;
}

// Normalize works on a whole set, so the transaction is wrapped in one and copied out again. The
// argument is left alone, which lets a test compare before and after.
fin::Transaction Normalized(const fin::Transaction& t) {
    fin::StatementSet set = OneStatement({t});
    set.Normalize();
    return set.statements[0].transactions[0];
}

// Only an empty field is filled, from the other one. When both are given and differ, as EUR and
// USD do, both stay.
TEST(Normalize, CurrencyAndDefaultCurrencyFillEachOther) {
    struct Case {
        const wchar_t *curDef, *currency, *wantCurDef, *wantCurrency;
    } cases[] = {
        {L"", L"USD", L"USD", L"USD"},
        {L"EUR", L"", L"EUR", L"EUR"},
        {L"EUR", L"USD", L"EUR", L"USD"},
        {L"", L"", L"", L""},
    };
    for (const Case& c : cases) {
        fin::StatementSet set;
        fin::Statement& st = set.statements.emplace_back();
        st.curDef = c.curDef;
        st.currency = c.currency;
        set.Normalize();
        EXPECT_EQ(set.statements[0].curDef, c.wantCurDef) << Narrow(c.curDef) << "|" << Narrow(c.currency);
        EXPECT_EQ(set.statements[0].currency, c.wantCurrency)
            << Narrow(c.curDef) << "|" << Narrow(c.currency);
    }
}

TEST(Normalize, NumbersTransactionsWithinEachStatement) {
    fin::StatementSet set;
    for (int s = 0; s < 2; ++s) {
        fin::Statement& st = set.statements.emplace_back();
        for (int i = 0; i < 3; ++i) {
            st.transactions.push_back(Txn(Day(2024, 1, i + 1), Cents(100)));
            // A stale number shows that indexes are overwritten, not just filled in. Numbering
            // starts again at 0 in the second statement.
            st.transactions.back().index = 77;
        }
    }
    set.Normalize();
    for (const fin::Statement& st : set.statements)
        for (int i = 0; i < 3; ++i) EXPECT_EQ(st.transactions[i].index, i);
}

// The text is used to find a kind only when the kind is 0, and the kind to supply a text only when
// the text is empty. " chk " thus gives 11 but keeps its spaces.
TEST(Normalize, KindAndTypeText) {
    struct Case {
        std::int32_t kind;
        const wchar_t* typeText;
        std::int32_t wantKind;
        const wchar_t* wantTypeText;
    } cases[] = {
        {0, L"WITHDRAWAL", 2, L"WITHDRAWAL"},  // free-text word gives the kind, text stays
        {0, L" chk ", 11, L" chk "},
        {5, L"", 5, L"Fee"},  // a kind read without text gets its display name
        {18, L"", 18, L"Other"},
        {0, L"LOTTERY WIN", 0, L"LOTTERY WIN"},  // found in no table
        {0, L"", 0, L""},
        {3, L"Dividend", 3, L"Dividend"},  // both given: left alone
        {42, L"", 42, L""},                // unknown code has no display name
    };
    for (const Case& c : cases) {
        fin::Transaction t = Txn(Day(2024, 1, 1), Cents(1));
        t.kind = c.kind;
        t.typeText = c.typeText;
        const fin::Transaction n = Normalized(t);
        EXPECT_EQ(n.kind, c.wantKind) << c.kind << " " << Narrow(c.typeText);
        EXPECT_EQ(n.typeText, c.wantTypeText) << c.kind << " " << Narrow(c.typeText);
    }
}

// The brackets must be the first and last characters and the transfer account must be empty.
// "[Savings]" becomes the transfer "Savings" with no category, whereas a leading space, trailing
// text or a lone bracket leaves the category as it is. Splits follow the same rule as the
// transaction.
TEST(Normalize, BracketedCategoryBecomesTransferAccount) {
    struct Case {
        const wchar_t *category, *transfer, *wantCategory, *wantTransfer;
    } cases[] = {
        {L"[Savings]", L"", L"", L"Savings"},
        {L"[]", L"", L"", L""},
        {L"[", L"", L"[", L""},
        {L"]", L"", L"]", L""},
        {L"[Savings] extra", L"", L"[Savings] extra", L""},
        {L" [Savings]", L"", L" [Savings]", L""},
        {L"[Savings]", L"Checking", L"[Savings]", L"Checking"},
        {L"Food", L"", L"Food", L""},
    };
    for (const Case& c : cases) {
        fin::Transaction t = Txn(Day(2024, 1, 1), Cents(-500));
        t.category = c.category;
        t.transferAccount = c.transfer;
        // Two splits, so that the single-split rule stays out of the way.
        t.splits = {SplitOf(Cents(-200), c.category), SplitOf(Cents(-300), c.category)};
        t.splits[0].transferAccount = c.transfer;
        t.splits[1].transferAccount = c.transfer;
        // Moving the name to the transfer account must not alter what the user sees: CategoryText
        // puts the brackets back, so "[Savings]" reads the same before and after.
        const std::wstring shownBefore = t.CategoryText();
        const fin::Transaction n = Normalized(t);
        EXPECT_EQ(n.category, c.wantCategory) << Narrow(c.category);
        EXPECT_EQ(n.transferAccount, c.wantTransfer) << Narrow(c.category);
        for (const fin::Split& s : n.splits) {
            EXPECT_EQ(s.category, c.wantCategory) << "split " << Narrow(c.category);
            EXPECT_EQ(s.transferAccount, c.wantTransfer) << "split " << Narrow(c.category);
        }
        // "[]" is the exception, because it ends with both fields empty and no text is left to
        // show.
        if (std::wstring(c.category) != L"[]") {
            EXPECT_EQ(n.CategoryText(), shownBefore) << Narrow(c.category);
        }
    }
}

// A lone split goes when its amount equals the transaction's, it has no memo and its category does
// not conflict. Its category and transfer are copied only if the transaction has neither. With the
// transfer "Savings" already set, the split goes and its "Food" is not copied; with the category
// "Food", a split saying "food" stays, as letter case counts here.
TEST(Normalize, SingleSplitThatRepeatsItsTransaction) {
    struct Case {
        const char* name;
        fin::Amount trnAmt;
        const wchar_t *category, *transfer;
        fin::Amount splitAmount;
        const wchar_t *splitCategory, *splitTransfer, *splitMemo;
        bool splitStays;
        const wchar_t *wantCategory, *wantTransfer;
    } cases[] = {
        {"takes the split's fields", Cents(-2500), L"", L"", Cents(-2500), L"Food", L"Cash", L"", false,
         L"Food", L"Cash"},
        {"memo keeps it", Cents(-2500), L"", L"", Cents(-2500), L"Food", L"", L"lunch", true, L"", L""},
        {"other amount keeps it", Cents(-2500), L"", L"", Cents(-2400), L"Food", L"", L"", true, L"", L""},
        {"transfer set: split goes, nothing copied", Cents(-2500), L"", L"Savings", Cents(-2500), L"Food",
         L"", L"", false, L"", L"Savings"},
        {"same category goes", Cents(-2500), L"Food", L"", Cents(-2500), L"Food", L"", L"", false, L"Food",
         L""},
        {"category case counts", Cents(-2500), L"Food", L"", Cents(-2500), L"food", L"", L"", true, L"Food",
         L""},
        {"bracketed split category moves first", Cents(-2500), L"", L"", Cents(-2500), L"[Savings]", L"", L"",
         false, L"", L"Savings"},
        {"present flags are not compared", fin::Amount{}, L"", L"", fin::Amount::Of(0), L"Misc", L"", L"",
         false, L"Misc", L""},
    };
    for (const Case& c : cases) {
        fin::Transaction t = Txn(Day(2024, 1, 1), c.trnAmt);
        t.category = c.category;
        t.transferAccount = c.transfer;
        fin::Split s = SplitOf(c.splitAmount, c.splitCategory, c.splitMemo);
        s.transferAccount = c.splitTransfer;
        t.splits = {s};
        const fin::Transaction n = Normalized(t);
        EXPECT_EQ(n.splits.size(), c.splitStays ? 1u : 0u) << c.name;
        EXPECT_EQ(n.category, c.wantCategory) << c.name;
        EXPECT_EQ(n.transferAccount, c.wantTransfer) << c.name;
    }
}

// The first split alone matches the whole amount, yet both stay: the folding rule applies only to
// a transaction with exactly one split.
TEST(Normalize, TwoSplitsAreKept) {
    fin::Transaction t = Txn(Day(2024, 1, 1), Cents(-2500));
    t.splits = {SplitOf(Cents(-2500), L"Food"), SplitOf(Cents(0), L"Tip")};
    EXPECT_EQ(Normalized(t).splits.size(), 2u);
}

// Each transaction exercises a different rule, so that the output of one rule is offered to all
// the others on the second pass.
TEST(Normalize, TwiceEqualsOnce) {
    fin::StatementSet set;
    fin::Statement& st = set.statements.emplace_back();
    st.currency = L"CAD";
    std::vector<fin::Transaction>& ts = st.transactions;
    ts.push_back(Txn(Day(2024, 2, 1), Cents(-2500)));
    ts.back().splits = {SplitOf(Cents(-2500), L"Food")};
    ts.push_back(Txn(Day(2024, 2, 2), Cents(-2500)));
    ts.back().splits = {SplitOf(Cents(-2500), L"[Visa]")};
    ts.back().splits[0].transferAccount = L"";
    ts.push_back(Txn(Day(2024, 2, 3), Cents(-1000)));
    ts.back().category = L"[Savings]";
    ts.back().kind = 6;
    ts.push_back(Txn(Day(2024, 2, 4), Cents(-1000)));
    ts.back().splits = {SplitOf(Cents(-1000), L"[Visa]")};
    // With "Card" already set, "[Visa]" is not unpacked, and both fields move up to the
    // transaction as they are. The second pass then meets a bracketed category beside a transfer
    // account and must leave it alone.
    ts.back().splits[0].transferAccount = L"Card";
    ts.push_back(Txn(Day(2024, 2, 5), Cents(300)));
    ts.back().typeText = L"dirdep";
    fin::StatementSet once = set;
    once.Normalize();
    fin::StatementSet twice = once;
    twice.Normalize();
    EXPECT_EQ(once, twice);
    EXPECT_EQ(once.statements[0].curDef, L"CAD");
    // Two rules in one pass: the split's "[Visa]" first becomes its transfer account, which the
    // transaction then takes over as the split is folded away.
    EXPECT_EQ(once.statements[0].transactions[1].transferAccount, L"Visa");
    EXPECT_EQ(once.statements[0].transactions[3].category, L"[Visa]");
    EXPECT_EQ(once.statements[0].transactions[3].transferAccount, L"Card");
}

}  // namespace
