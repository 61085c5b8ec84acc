/*
 * Checks the small calculations of the statement model: sums of amounts, the category text shown
 * for a transaction, the lookups between codes and names, and date keys. The cases concentrate on
 * the edges, where a sum leaves the 64-bit range, a name is in no table or a date has no time.
 */
#include <gtest/gtest.h>

#include "fin/fin.h"

namespace fin {
namespace {

Transaction Txn(std::int64_t millionths, bool present = true) {
    Transaction t;
    t.trnAmt = Amount{millionths, present};
    return t;
}

TEST(Model, MoneyInOutAndTotals) {
    Statement s;
    s.transactions = {Txn(10'000'000), Txn(-4'000'000), Txn(0), Txn(0, false)};
    Amount in, out;
    s.MoneyInOut(in, out);
    EXPECT_EQ(in, Amount::Of(10'000'000));
    EXPECT_EQ(out, Amount::Of(-4'000'000));
    EXPECT_EQ(s.Total(), Amount::Of(6'000'000));
    // A statement without transactions totals a given zero, while a transaction without splits has
    // a default Amount as its split sum.
    EXPECT_EQ(Statement{}.Total(), Amount::Of(0));
    EXPECT_EQ(Transaction{}.SplitSum(), Amount{});
}

// INT64_MAX - 5 plus 100 would pass the limit by 95 and is held at INT64_MAX; the negative side
// mirrors this.
TEST(Model, TotalsSaturateInsteadOfWrapping) {
    Statement s;
    s.transactions = {Txn(INT64_MAX - 5), Txn(100)};
    EXPECT_EQ(s.Total().value, INT64_MAX);
    s.transactions = {Txn(INT64_MIN + 5), Txn(-100)};
    EXPECT_EQ(s.Total().value, INT64_MIN);
    bool overflow = false;
    EXPECT_EQ(AddMillionths(1, 2, &overflow), 3);
    EXPECT_FALSE(overflow);
    AddMillionths(INT64_MAX, 1, &overflow);
    EXPECT_TRUE(overflow);
}

TEST(Model, CategoryTextPrefersTransferThenCategoryThenSplits) {
    Transaction t;
    t.category = L"[Savings]";
    EXPECT_EQ(t.CategoryText(), L"[Savings]");
    t.category.clear();
    t.transferAccount = L"Savings";
    EXPECT_EQ(t.CategoryText(), L"[Savings]");
    Transaction u;
    u.splits.resize(2);
    u.splits[1].category = L"Food";
    EXPECT_EQ(u.CategoryText(), L"Food");
    // Splits are searched in order and empty ones skipped: "Food" came from split 1 until split 0
    // gained a transfer.
    u.splits[0].transferAccount = L"Card";
    EXPECT_EQ(u.CategoryText(), L"[Card]");
}

// The free-text lookup accepts loose spellings, the TRNTYPE lookup only the code itself: "CHK"
// gives 11 and 0. Both ignore letter case.
TEST(Model, KindAndAccountTypeTables) {
    struct {
        const wchar_t* text;
        std::int32_t fromText;
        std::int32_t fromTrnType;
    } cases[] = {
        {L"CHK", 11, 0},    {L" withdrawl ", 2, 0},   {L"check", 11, 11},
        {L"OTHER", 18, 18}, {L"nonsense", 0, 0},      {L"", 0, 0},
        {L"int inc", 3, 0}, {L"DIRECTDEBIT", 15, 15},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TxnKindFromText(c.text), c.fromText) << c.text;
        EXPECT_EQ(TxnKindFromTrnType(c.text), c.fromTrnType) << c.text;
    }
    // Kinds 0 and 18 are both written as OTHER, which reads back as 18, so kind 0 does not survive
    // a round trip.
    EXPECT_EQ(TxnKindTrnType(0), L"OTHER");
    EXPECT_EQ(TxnKindTrnType(18), L"OTHER");
    EXPECT_EQ(TxnKindTrnType(11), L"CHECK");
    EXPECT_EQ(TxnKindDisplayName(0), L"");
    EXPECT_EQ(TxnKindDisplayName(16), L"Repeat Payment");
    EXPECT_EQ(TxnKindDisplayName(19), L"");

    EXPECT_EQ(AccountTypeFromOfx(L"  checking "), 1);
    EXPECT_EQ(AccountTypeFromOfx(L"CHECKINGS"), 0);
    EXPECT_EQ(AccountTypeToOfx(5), L"CREDITLINE");
    EXPECT_EQ(AccountTypeToOfx(6), L"CHECKING");
    EXPECT_EQ(AccountTypeFromQifHeader(L"!Type: oth a"), 8);
    EXPECT_EQ(FileFormatFromFileName(L"a/b.QFX"), 4);
    EXPECT_EQ(FileFormatFromFileName(L"qbo"), 5);
    EXPECT_EQ(FileFormatFromFileName(L"x.xls"), 8);
    EXPECT_EQ(FileFormatName(42), L"Unknown");
}

TEST(Model, DateKeysAndSameDateTime) {
    DateTime a{1999, 12, 31, 23, 59, 59, true};
    DateTime b{2000, 1, 1, 0, 0, 0, true};
    // The key is the decimal digits of year, month, day, hour, minute and second, so comparing
    // numbers compares times.
    EXPECT_EQ(a.SortKey(), 19991231235959LL);
    EXPECT_LT(a.SortKey(), b.SortKey());
    DateTime plain{2024, 1, 31};
    DateTime midnight{2024, 1, 31, 0, 0, 0, true};
    DateTime oneSecond{2024, 1, 31, 0, 0, 1, true};
    EXPECT_TRUE(SameDateTime(plain, midnight));
    EXPECT_FALSE(SameDateTime(plain, oneSecond));
}

}  // namespace
}  // namespace fin
