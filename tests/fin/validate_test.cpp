/*
 * Runs Validate over hand-made statement sets and checks its result together with the notes it
 * adds to the set. In these cases an error note turns the result false, while a warning about
 * splits leaves it true. Each note has to carry the path of its statement and the source line of
 * its transaction. The last tests cover numbering across statements, notes that were there before,
 * and a statement without transactions.
 */
#include "fin/validate.h"

#include <gtest/gtest.h>

#include <limits>

#include "sets_support.h"

using namespace sets_test;

namespace {

// Holds just what differs between cases; the path and the line are the same for each note and are
// checked against constants in the loop.
struct Expected {
    fin::NoteLevel level;
    const wchar_t* text;
};

TEST(Validate, NotesPerTransaction) {
    // The default Amount is absent, not zero. For an investment a quantity can stand in for it, so
    // this record must pass.
    fin::Transaction investmentWithUnits = Txn(Day(2024, 1, 2), fin::Amount{});
    investmentWithUnits.isInvestment = true;
    investmentWithUnits.investment.units = fin::Amount::Of(5'000'000);
    // Copied and then stripped of its units, so the two investment cases differ in the quantity
    // alone.
    fin::Transaction investmentWithNothing = investmentWithUnits;
    investmentWithNothing.investment.units = fin::Amount{};
    // The splits give 10.00 + 5.00 = 15.00 against a total of 20.00, which earns a warning but no
    // error.
    fin::Transaction badSplits = Txn(Day(2024, 1, 2), Cents(2000));
    badSplits.splits = {SplitOf(Cents(1000)), SplitOf(Cents(500))};
    fin::Transaction goodSplits = Txn(Day(2024, 1, 2), Cents(-1500));
    goodSplits.splits = {SplitOf(Cents(-1000)), SplitOf(Cents(-500))};
    // Two notes are due here: the missing amount is an error, and the split sum of -0.03 is then
    // compared with a total of 0.00.
    fin::Transaction splitsWithoutAmount = Txn(Day(2024, 1, 2), fin::Amount{});
    splitsWithoutAmount.splits = {SplitOf(Cents(-1)), SplitOf(Cents(-2))};
    // Amount and first split are both the largest 64-bit value, so one more cent overflows a plain
    // addition. The two numbers in the expected warning look alike, so the text alone does not
    // show the difference.
    fin::Transaction saturated =
        Txn(Day(2024, 1, 2), fin::Amount::Of(std::numeric_limits<std::int64_t>::max()));
    saturated.splits = {SplitOf(fin::Amount::Of(std::numeric_limits<std::int64_t>::max())),
                        SplitOf(Cents(1))};

    // The flag clean is the expected return value of Validate, and notes lists the expected
    // messages in the order they must appear.
    struct Case {
        const char* name;
        fin::Transaction t;
        bool clean;
        std::vector<Expected> notes;
    } cases[] = {
        {"fine", Txn(Day(2024, 1, 2), Cents(0)), true, {}},
        {"no date",
         Txn({}, Cents(100)),
         false,
         {{fin::NoteLevel::Error, L"Transaction 1 has no valid date."}}},
        {"month 13",
         Txn(Day(2024, 13, 1), Cents(100)),
         false,
         {{fin::NoteLevel::Error, L"Transaction 1 has no valid date."}}},
        {"no amount",
         Txn(Day(2024, 1, 2), fin::Amount{}),
         false,
         {{fin::NoteLevel::Error, L"Transaction 1 has no amount."}}},
        {"neither",
         Txn({}, fin::Amount{}),
         false,
         {{fin::NoteLevel::Error, L"Transaction 1 has no valid date."},
          {fin::NoteLevel::Error, L"Transaction 1 has no amount."}}},
        {"investment with units", investmentWithUnits, true, {}},
        {"investment with nothing",
         investmentWithNothing,
         false,
         {{fin::NoteLevel::Error, L"Investment record 1 has neither an amount nor a quantity."}}},
        {"splits off",
         badSplits,
         true,
         {{fin::NoteLevel::Warning,
           L"Split lines of transaction 1 sum to 15.00 but the transaction total is 20.00."}}},
        {"splits add up", goodSplits, true, {}},
        {"splits without amount",
         splitsWithoutAmount,
         false,
         {{fin::NoteLevel::Error, L"Transaction 1 has no amount."},
          {fin::NoteLevel::Warning,
           L"Split lines of transaction 1 sum to -0.03 but the transaction total is 0.00."}}},
        // The split sum saturates instead of wrapping round, and still differs.
        {"saturated split sum",
         saturated,
         true,
         {{fin::NoteLevel::Warning,
           L"Split lines of transaction 1 sum to 9223372036854.78 but the transaction "
           L"total is 9223372036854.78."}}},
    };
    // A new set for each case keeps notes from piling up, and its single transaction is why the
    // messages speak of number 1.
    for (const Case& c : cases) {
        fin::StatementSet set;
        fin::Statement& st = set.statements.emplace_back();
        st.sourcePath = L"/in/jan.ofx";
        st.transactions = {c.t};
        st.transactions[0].sourceLine = 41;
        EXPECT_EQ(fin::Validate(set), c.clean) << c.name;
        // Stops the test on a wrong count, because the loop below indexes both lists by the same
        // i.
        ASSERT_EQ(set.notes.size(), c.notes.size()) << c.name;
        for (std::size_t i = 0; i < c.notes.size(); ++i) {
            EXPECT_EQ(set.notes[i].level, c.notes[i].level) << c.name;
            EXPECT_EQ(set.notes[i].text, c.notes[i].text) << c.name;
            EXPECT_EQ(set.notes[i].sourcePath, L"/in/jan.ofx") << c.name;
            EXPECT_EQ(set.notes[i].line, 41) << c.name;
        }
    }
}

TEST(Validate, NumbersRestartInEachStatementAndNothingIsChanged) {
    fin::StatementSet set;
    // Both statements have a good first transaction and a second one without an amount. Txn sets
    // no index, so the number 2 in the messages comes from the position in the statement, and it
    // must not run on to 4 in the second one.
    for (const wchar_t* path : {L"a.ofx", L"b.ofx"}) {
        fin::Statement& st = set.statements.emplace_back();
        st.sourcePath = path;
        st.transactions = {Txn(Day(2024, 1, 1), Cents(1)), Txn(Day(2024, 1, 2), fin::Amount{})};
        st.transactions[1].sourceLine = 9;
    }
    // Stands for a note left by an earlier step. Validate must add behind it, not clear or reorder
    // the list.
    set.AddNote(fin::NoteLevel::Info, L"read", L"", 0);
    // Copied before the call, as Validate works on the set itself and only notes may change.
    const fin::StatementSet before = set;
    EXPECT_FALSE(fin::Validate(set));
    EXPECT_EQ(set.statements, before.statements);
    ASSERT_EQ(set.notes.size(), 3u);
    EXPECT_EQ(set.notes[0], before.notes[0]);
    EXPECT_EQ(set.notes[1], (fin::Note{fin::NoteLevel::Error, L"Transaction 2 has no amount.", L"a.ofx", 9}));
    EXPECT_EQ(set.notes[2], (fin::Note{fin::NoteLevel::Error, L"Transaction 2 has no amount.", L"b.ofx", 9}));
}

TEST(Validate, EmptySetIsClean) {
    fin::StatementSet set;
    // One statement with no transactions: nothing to complain about, so the result is true.
    set.statements.emplace_back();
    EXPECT_TRUE(fin::Validate(set));
    EXPECT_TRUE(set.notes.empty());
}

}  // namespace
