/*
 * Checks how Merge folds one statement set into another: each incoming statement joins the first
 * statement already there that SameAccount accepts, or is appended when there is none. The first
 * test fixes that relation by itself; the next ones fix what a join does to transactions, periods,
 * balances, institution data and notes. A randomized test then compares Merge with MergedOneByOne,
 * a plain search that serves as the reference, and the last one bounds the number of account
 * comparisons, so a faster lookup must still give the order of the plain search.
 */
#include <gtest/gtest.h>

#include <random>

#include "fin/account_index.h"
#include "fin/model.h"
#include "sets_support.h"

using namespace sets_test;

namespace {

// An argument left out stays an empty string, which the tests use for a key that the file did not
// give. Everything else in the statement keeps its default.
fin::Statement Account(const wchar_t* acctId, const wchar_t* bankId = L"", const wchar_t* name = L"") {
    fin::Statement st;
    st.acctId = acctId;
    st.bankId = bankId;
    st.accountName = name;
    return st;
}

// The braces at the call sites copy their statements into the vector, so `first` and `second` in
// the tests stay intact and can be compared with the merged result afterwards.
fin::StatementSet SetOf(std::vector<fin::Statement> statements) {
    fin::StatementSet set;
    set.statements = std::move(statements);
    return set;
}

// With equal ACCTIDs, an empty bank id matches any bank id, but two different ones do not match;
// letter case is ignored. Names are looked at when an ACCTID is missing. Two empty names match
// only if both ACCTIDs are empty too, so "1234" does not match a statement that has no keys.
TEST(SameAccount, Table) {
    struct Case {
        fin::Statement a, b;
        bool same;
    } cases[] = {
        {Account(L"1234", L"111"), Account(L"1234"), true},
        {Account(L"1234", L"111"), Account(L"1234", L"111"), true},
        {Account(L"ab12", L"x9"), Account(L"AB12", L"X9"), true},
        {Account(L"1234", L"111"), Account(L"1234", L"222"), false},
        {Account(L"1234"), Account(L"1235"), false},
        {Account(L"", L"", L"Visa"), Account(L"", L"", L"VISA"), true},
        {Account(L"", L"", L"Visa"), Account(L"", L"", L"Amex"), false},
        {Account(L""), Account(L""), true},
        {Account(L"1234"), Account(L""), false},
        {Account(L"", L"", L"Visa"), Account(L""), false},
        // An ACCTID on one side only: the names decide.
        {Account(L"1234", L"", L"Visa"), Account(L"", L"", L"visa"), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fin::SameAccount(c.a, c.b), c.same)
            << Narrow(c.a.acctId) << "/" << Narrow(c.a.bankId) << "/" << Narrow(c.a.accountName) << " vs "
            << Narrow(c.b.acctId) << "/" << Narrow(c.b.bankId) << "/" << Narrow(c.b.accountName);
        // The relation has to hold in both directions, since which statement is the target depends
        // only on the order in which the files are merged.
        EXPECT_EQ(fin::SameAccount(c.b, c.a), c.same);
    }
}

TEST(Merge, SameAccountJoinsTransactionsPeriodsAndBalances) {
    fin::Statement first = Account(L"1234", L"111");
    first.dtStart = Day(2024, 2, 1);
    first.dtEnd = Day(2024, 2, 29);
    first.ledgerBalance = {Cents(10000), Day(2024, 2, 29)};
    first.availableBalance = {Cents(9000), Day(2024, 2, 29)};
    first.transactions = {Txn(Day(2024, 2, 3), Cents(-500), L"Cafe"),
                          Txn(Day(2024, 2, 9), Cents(700), L"Pay")};
    first.sourcePath = L"/in/feb.ofx";
    first.currency = L"USD";
    // No bank id here, so the ACCTID alone makes this the same account as `first`. The fields
    // below either conflict with the first statement or fill a gap in it, to show which side wins
    // for each.
    fin::Statement second = Account(L"1234");
    // This period encloses the first one on both sides, so both merged dates must come from here.
    second.dtStart = Day(2024, 1, 1);
    second.dtEnd = Day(2024, 3, 31);
    // An older statement merged last still wins the ledger balance.
    second.ledgerBalance = {Cents(5000), Day(2024, 1, 31)};
    second.transactions = {Txn(Day(2024, 2, 3), Cents(-500), L"Cafe"),
                           Txn(Day(2024, 3, 1), Cents(-100), L"Fee")};
    second.sourcePath = L"/in/mar.ofx";
    second.currency = L"EUR";
    second.curDef = L"EUR";
    second.accountType = 2;

    fin::StatementSet merged = SetOf({first});
    merged.Merge(SetOf({second}));
    ASSERT_EQ(merged.statements.size(), 1u);
    const fin::Statement& st = merged.statements[0];
    ASSERT_EQ(st.transactions.size(), 4u);
    // Not compared: the transaction that both files hold appears twice.
    EXPECT_EQ(st.transactions[0], first.transactions[0]);
    // The incoming transactions follow the target's own two in their file order, so positions 2
    // and 3 are the second file's Cafe and Fee.
    EXPECT_EQ(st.transactions[2], first.transactions[0]);
    EXPECT_EQ(st.transactions[3].payee, L"Fee");
    EXPECT_EQ(st.dtStart, Day(2024, 1, 1));
    EXPECT_EQ(st.dtEnd, Day(2024, 3, 31));
    EXPECT_EQ(st.ledgerBalance, second.ledgerBalance);
    EXPECT_EQ(st.availableBalance, first.availableBalance);  // the second had none
    EXPECT_EQ(st.curDef, L"EUR");                            // filled, was empty
    EXPECT_EQ(st.bankId, L"111");
    // Each field is settled by itself: the target's currency was given and stays, while its empty
    // curDef took the second file's value.
    EXPECT_EQ(st.currency, L"USD");
    // Unlike curDef, the account type is not filled: the target's 0 stays although the second file
    // says 2.
    EXPECT_EQ(st.accountType, 0);
    EXPECT_EQ(st.sourcePath, L"/in/feb.ofx");

    // The joined list is numbered straight through by Normalize, 0 to 3, without a restart where
    // the second file's transactions begin.
    merged.Normalize();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(merged.statements[0].transactions[i].index, i);
}

TEST(Merge, DifferentAccountsStaySeparate) {
    fin::StatementSet merged = SetOf({Account(L"1234", L"111")});
    merged.statements[0].transactions = {Txn(Day(2024, 1, 1), Cents(1))};
    // The statement for bank 222 comes first on purpose. It is appended as statement 1, and the
    // one for bank 111 after it must still find statement 0, giving two transactions there.
    fin::StatementSet other = SetOf({Account(L"1234", L"222"), Account(L"1234", L"111")});
    other.statements[0].transactions = {Txn(Day(2024, 1, 2), Cents(2))};
    other.statements[1].transactions = {Txn(Day(2024, 1, 3), Cents(3))};
    merged.Merge(other);
    ASSERT_EQ(merged.statements.size(), 2u);
    EXPECT_EQ(merged.statements[0].transactions.size(), 2u);
    EXPECT_EQ(merged.statements[1].bankId, L"222");
    EXPECT_EQ(merged.statements[1].transactions.size(), 1u);
}

// The target starts empty, so every join here is with a statement that this same call appended.
// "Visa" is appended and "visa" joins it; the first keyless statement is appended and the second
// joins it; "99" matches neither and becomes the third.
TEST(Merge, StatementsAppendedEarlierInTheSameMergeAreTargets) {
    fin::StatementSet merged;
    fin::StatementSet other = SetOf(
        {Account(L"", L"", L"Visa"), Account(L"", L"", L"visa"), Account(L""), Account(L""), Account(L"99")});
    for (fin::Statement& st : other.statements) st.transactions = {Txn(Day(2024, 1, 1), Cents(1))};
    merged.Merge(other);
    ASSERT_EQ(merged.statements.size(), 3u);
    EXPECT_EQ(merged.statements[0].transactions.size(), 2u);  // the two named Visa
    EXPECT_EQ(merged.statements[1].transactions.size(), 2u);  // the two without id or name
    EXPECT_EQ(merged.statements[2].acctId, L"99");            // never joined with those
}

// The merged period runs from the earlier start to the later end, and an unset date gives way to
// one that is set. The time of day counts: with ends at 08:00 and 18:00 on January 20, the result
// is 18:00.
TEST(Merge, PeriodDatesOnlyFillNeverClear) {
    struct Case {
        const char* name;
        fin::DateTime targetStart, targetEnd, otherStart, otherEnd, wantStart, wantEnd;
    } cases[] = {
        {"other has none", Day(2024, 1, 5), Day(2024, 1, 20), {}, {}, Day(2024, 1, 5), Day(2024, 1, 20)},
        {"target has none", {}, {}, Day(2024, 1, 5), Day(2024, 1, 20), Day(2024, 1, 5), Day(2024, 1, 20)},
        {"wider", Day(2024, 1, 5), Day(2024, 1, 20), Day(2024, 1, 1), Day(2024, 1, 31), Day(2024, 1, 1),
         Day(2024, 1, 31)},
        {"narrower", Day(2024, 1, 1), Day(2024, 1, 31), Day(2024, 1, 5), Day(2024, 1, 20), Day(2024, 1, 1),
         Day(2024, 1, 31)},
        {"implausible other", Day(2024, 1, 5), Day(2024, 1, 20), Day(2024, 13, 1), Day(2024, 0, 40),
         Day(2024, 1, 5), Day(2024, 1, 20)},
        {"later time of the same day", At(2024, 1, 5, 0, 0, 0), At(2024, 1, 20, 8, 0, 0),
         At(2024, 1, 5, 9, 0, 0), At(2024, 1, 20, 18, 0, 0), At(2024, 1, 5, 0, 0, 0),
         At(2024, 1, 20, 18, 0, 0)},
    };
    for (const Case& c : cases) {
        fin::StatementSet merged = SetOf({Account(L"1")});
        merged.statements[0].dtStart = c.targetStart;
        merged.statements[0].dtEnd = c.targetEnd;
        fin::StatementSet other = SetOf({Account(L"1")});
        other.statements[0].dtStart = c.otherStart;
        other.statements[0].dtEnd = c.otherEnd;
        merged.Merge(other);
        EXPECT_EQ(merged.statements[0].dtStart, c.wantStart) << c.name;
        EXPECT_EQ(merged.statements[0].dtEnd, c.wantEnd) << c.name;
    }
}

// Both starts are the same day and differ only in their zone, so neither is earlier. A tie must
// leave the target's date whole, with no zone taken over.
TEST(Merge, EqualPeriodKeysKeepTheTargetsDate) {
    fin::StatementSet merged = SetOf({Account(L"1")});
    merged.statements[0].dtStart = Day(2024, 1, 5);
    fin::StatementSet other = SetOf({Account(L"1")});
    other.statements[0].dtStart = Day(2024, 1, 5);
    other.statements[0].dtStart.hasZone = true;
    other.statements[0].dtStart.zoneOffset = -300;
    merged.Merge(other);
    EXPECT_FALSE(merged.statements[0].dtStart.hasZone);
}

// The block is replaced as a whole or not at all, so ids of two banks are never mixed. Having only
// the last two fields, as in "user1" and "Mine", does not protect a block: they are overwritten
// together with the empty ids.
TEST(Merge, BankIdentityIsTakenOnlyWhenAllThreeIdsAreMissing) {
    fin::InstitutionBlock theirs{L"ORG2", L"222", L"2222", L"user2", L"Bank Two"};
    struct Case {
        fin::InstitutionBlock ours;
        bool replaced;
    } cases[] = {
        {{}, true},
        {{L"", L"", L"", L"user1", L"Mine"}, true},
        {{L"ORG1", L"", L"", L"", L""}, false},
        {{L"", L"111", L"", L"", L""}, false},
        {{L"", L"", L"1111", L"", L""}, false},
    };
    for (const Case& c : cases) {
        fin::StatementSet merged = SetOf({Account(L"1")});
        merged.statements[0].institution = c.ours;
        fin::StatementSet other = SetOf({Account(L"1")});
        other.statements[0].institution = theirs;
        merged.Merge(other);
        EXPECT_EQ(merged.statements[0].institution, c.replaced ? theirs : c.ours)
            << Narrow(c.ours.org) << "|" << Narrow(c.ours.fid) << "|" << Narrow(c.ours.intuBid);
    }
}

// Traced through the four merges: 100 cents arrives with the new statement, the empty balance
// leaves it, the zero dated 2023 replaces it, and the last empty balance leaves that zero. Merge
// order decides, not the balance date.
TEST(Merge, BalancesOfTheLastSetThatHasThemWin) {
    fin::StatementSet merged;
    const fin::Balance balances[] = {{Cents(100), Day(2024, 3, 31)}, {}, {Cents(0), Day(2023, 1, 1)}, {}};
    for (const fin::Balance& b : balances) {
        fin::StatementSet file = SetOf({Account(L"1")});
        file.statements[0].ledgerBalance = b;
        merged.Merge(file);
    }
    // A present zero counts as given, however old its date.
    EXPECT_EQ(merged.statements[0].ledgerBalance, balances[2]);
}

TEST(Merge, SetFieldsAndNotes) {
    fin::StatementSet merged;
    fin::StatementSet first;
    first.format = 4;
    first.encodingName = L"UTF-8";
    first.AddNote(fin::NoteLevel::Warning, L"first", L"a.qfx", 3);
    merged.Merge(first);
    EXPECT_EQ(merged, first);  // into a fresh set: a whole copy

    fin::StatementSet second;
    // The format and encoding conflict with values already taken from `first`, so they must lose,
    // while `spare` was not set by `first` and is filled with 7. Notes are added at the end, in
    // merge order.
    second.format = 3;
    second.encodingName = L"windows-1252";
    second.spare = 7;
    second.AddNote(fin::NoteLevel::Info, L"second", L"b.ofx", 0);
    merged.Merge(second);
    EXPECT_EQ(merged.format, 4);
    EXPECT_EQ(merged.encodingName, L"UTF-8");
    EXPECT_EQ(merged.spare, 7);
    ASSERT_EQ(merged.notes.size(), 2u);
    EXPECT_EQ(merged.notes[1], second.notes[0]);
}

// Source and target are one object. Each statement must find itself, and what is added must be the
// content from before the call: one transaction becomes two, one note becomes two, and no
// statement is added.
TEST(Merge, SetIntoItself) {
    fin::StatementSet set = SetOf({Account(L"1"), Account(L"2")});
    set.statements[0].transactions = {Txn(Day(2024, 1, 1), Cents(1))};
    set.AddNote(fin::NoteLevel::Info, L"n", L"", 0);
    set.Merge(set);
    ASSERT_EQ(set.statements.size(), 2u);
    EXPECT_EQ(set.statements[0].transactions.size(), 2u);
    EXPECT_EQ(set.notes.size(), 2u);
}

// The order of the definition: each statement goes to the first earlier one
// that holds the same account, else to the end.
fin::StatementSet MergedOneByOne(fin::StatementSet into, const fin::StatementSet& other) {
    // `into` is a copy that grows inside the loop, so statements appended by earlier rounds are
    // searched too. The search starts afresh each time because push_back may invalidate iterators.
    for (const fin::Statement& s : other.statements) {
        auto it = std::find_if(into.statements.begin(), into.statements.end(),
                               [&](const fin::Statement& t) { return fin::SameAccount(s, t); });
        if (it == into.statements.end()) {
            into.statements.push_back(s);
        } else {
            // Only transactions are joined here. The comparison with Merge is therefore limited to
            // the three keys and the transactions.
            it->transactions.insert(it->transactions.end(), s.transactions.begin(), s.transactions.end());
        }
    }
    return into;
}

// Every mix of the keys where the rules meet: bank ids on one side only, names
// with and without an ACCTID, letter case, and statements with no key at all.
TEST(Merge, SameStatementsInTheSameOrderAsOneByOne) {
    // "abc" is both an ACCTID and a name, so a lookup that confused the two kinds of key would
    // show up. SameAccount is also not transitive: 1234 without a bank id matches both 1234/111
    // and 1234/222, which do not match each other, so the result depends on taking the first
    // match.
    const wchar_t* const acctIds[] = {L"", L"1234", L"abc", L"ABC"};
    const wchar_t* const bankIds[] = {L"", L"111", L"222"};
    const wchar_t* const names[] = {L"", L"Visa", L"VISA", L"abc"};
    // The fixed seed and plain remainders give the same sequence on every standard library, so a
    // round number in a failure message can be run again.
    std::mt19937 random(12);
    for (int round = 0; round < 200; ++round) {
        fin::StatementSet a, b;
        for (fin::StatementSet* set : {&a, &b}) {
            // From 0 to 11 statements, so empty sets occur on either side. Set `a` is not merged
            // beforehand and may itself hold several statements that match one incoming statement.
            const int count = int(random() % 12);
            for (int i = 0; i < count; ++i) {
                fin::Statement& st = set->statements.emplace_back();
                st.acctId = acctIds[random() % std::size(acctIds)];
                st.bankId = bankIds[random() % std::size(bankIds)];
                st.accountName = names[random() % std::size(names)];
                // The label gives the round and the position within its own set, so the
                // transaction lists reveal which statements were joined and in what order.
                st.transactions.emplace_back().fitId = std::to_wstring(round) + L"." + std::to_wstring(i);
            }
        }
        fin::StatementSet merged = a;
        merged.Merge(b);
        const fin::StatementSet expected = MergedOneByOne(a, b);
        ASSERT_EQ(merged.statements.size(), expected.statements.size()) << "round " << round;
        for (std::size_t i = 0; i < merged.statements.size(); ++i) {
            const fin::Statement &got = merged.statements[i], &want = expected.statements[i];
            // The keys must be those of the target as it was: a bank id filled in from a joined
            // statement would differ here, and would also change what later statements match.
            ASSERT_EQ(got.acctId + L"/" + got.bankId + L"/" + got.accountName,
                      want.acctId + L"/" + want.bankId + L"/" + want.accountName)
                << "round " << round << ", statement " << i;
            ASSERT_EQ(got.transactions, want.transactions) << "round " << round << ", statement " << i;
        }
    }
}

// Finding the account by its keys: comparisons grow with the statements, not
// with their square (one by one, 40,000 new accounts cost 800 million).
TEST(Merge, ComparisonsStayLinearIn40000Statements) {
    fin::StatementSet accounts;
    for (int i = 0; i < 40000; ++i) {
        fin::Statement& st = accounts.statements.emplace_back();
        st.acctId = L"ACCT" + std::to_wstring(i);
        // All accounts share one bank id, so only the ACCTID can tell them apart.
        st.bankId = L"071902878";
        st.transactions.resize(1);
    }
    fin::StatementSet merged;
    // The counter may already hold comparisons from other tests in this process, so only the
    // difference is used.
    const std::uint64_t before = fin::AccountComparisons();
    // The first merge makes 40,000 lookups that find nothing and the second 40,000 that each find
    // their account, so both outcomes are covered by the limit of four comparisons per lookup,
    // 320,000 in all.
    merged.Merge(accounts);  // all new
    merged.Merge(accounts);  // each joins its own
    const std::uint64_t comparisons = fin::AccountComparisons() - before;
    ASSERT_EQ(merged.statements.size(), 40000u);
    EXPECT_EQ(merged.statements[39999].transactions.size(), 2u);
    EXPECT_LT(comparisons, 4u * 80000u) << comparisons << " comparisons";
}

}  // namespace
