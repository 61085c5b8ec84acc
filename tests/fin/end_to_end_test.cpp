// Every reader fixture through reading, normalising, merging and validation,
// compared with the summary kept beside it (<fixture>.summary.txt). After a
// deliberate change, rewrite the summaries with OSTRILLA_UPDATE_GOLDEN=1 and
// review them by eye.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "fin/compare.h"
#include "fin/file_io.h"
#include "fin/reader.h"
#include "fin/validate.h"
#include "platform/path.h"
#include "sets_support.h"

using sets_test::Narrow;
using sets_test::SummarizeSet;

namespace {

namespace fs = std::filesystem;

const fs::path kReaderData = fs::path(OSTRILLA_TEST_DATA) / "ofx";
// Appended to the whole file name, extension included: checking_102.ofx has its summary in
// checking_102.ofx.summary.txt. IsSummary tests for the same suffix, so a new suffix here needs
// the stored summaries renamed, or they would be picked up as inputs.
constexpr const char* kSummarySuffix = ".summary.txt";

const fs::path kSetsData = fs::path(OSTRILLA_TEST_DATA) / "sets";

// The length test has to come first. For a name shorter than the suffix the unsigned subtraction
// would wrap, and compare throws when its start lies beyond the end of the string.
bool IsSummary(const fs::path& p) {
    const std::string name = p.filename().string();
    const std::string suffix = kSummarySuffix;
    return name.size() >= suffix.size() &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Every input file of the reader's fixture folder (the non-OFX ones too, not
// the notes about them), in name order.
std::vector<fs::path> ReaderFixtures() {
    std::vector<fs::path> found;
    // With an error code the walk does not throw when the folder cannot be opened. The list then
    // comes back empty, which the tests take as the signal to skip, and an error during the walk
    // ends it with the files found so far.
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(kReaderData, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file() && !IsSummary(it->path()) && it->path().extension() != ".md")
            found.push_back(it->path());
    // Directory iteration has no defined order, so sorting is what makes the order of the tests'
    // output repeatable.
    std::sort(found.begin(), found.end());
    return found;
}

// The reader's fixtures and the statement files of this folder's own.
std::vector<fs::path> StatementFixtures() {
    std::vector<fs::path> found = ReaderFixtures();
    // Without the reader's fixtures the list stays empty even if this folder has files of its own,
    // in step with the skip condition of the tests that use it.
    if (found.empty()) return found;
    std::vector<fs::path> own;
    std::error_code ec;
    // Unlike the reader's folder, this one is not searched recursively and only .ofx counts,
    // because the merge summaries and the institution list are kept here too.
    for (const auto& e : fs::directory_iterator(kSetsData, ec))
        if (e.is_regular_file() && e.path().extension() == ".ofx") own.push_back(e.path());
    std::sort(own.begin(), own.end());
    found.insert(found.end(), own.begin(), own.end());
    return found;
}

// The decoding fallback follows the user's language; the summaries are made
// under the default one.
class FixedLanguage {
public:
    // LC_ALL overrides both LC_CTYPE and LANG, so setting it alone is enough. An object of this
    // class must exist before the first Read of a test and live until the last one.
    FixedLanguage() {
        for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
            const char* v = std::getenv(name);
            // The value is copied because a later setenv may invalidate the pointer from getenv.
            // An unset variable is stored as nullopt, which keeps it apart from one that is set
            // but empty.
            saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
        }
        setenv("LC_ALL", "C", 1);
    }
    // Variables that were unset are removed again, not set to an empty text. This also runs when
    // an ASSERT leaves the test early, so the next test sees the caller's environment.
    ~FixedLanguage() {
        for (const auto& [name, value] : saved_)
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Uses EXPECT because the ASSERT macros return without a value and do not compile in a function
// that returns one. After a failure the caller still gets a set, perhaps an empty one, so tests
// that index into it check its size first where that matters.
fin::StatementSet Read(const fs::path& file) {
    fin::StatementSet set;
    const std::wstring path = platform::FromNativePath(file.string());
    std::string bytes;
    std::wstring error;
    EXPECT_TRUE(fin::ReadWholeFile(path, bytes, error)) << Narrow(error);
    const auto parser = fin::MakeSgmlOfxParser();
    EXPECT_TRUE(parser->Parse(bytes, path, fin::ParseOptions{}, set, error)) << file;
    // A parse that reports success but leaves an error text behind counts as a failure too.
    EXPECT_EQ(error, L"") << file;
    return set;
}

// The statement run's road for one file: read, normalise, merge into a fresh
// set, normalise again and validate.
fin::StatementSet ThroughTheRun(const std::vector<fs::path>& files) {
    // The order of the files matters: statements are merged in list order, and the merge tests
    // below expect different fields to come from the first and from the last file.
    fin::StatementSet merged;
    for (const fs::path& f : files) {
        fin::StatementSet set = Read(f);
        set.Normalize();
        merged.Merge(set);
    }
    // Each file was normalised alone, so this pass works on the joined lists. It relies on
    // Normalize being repeatable, which NormalizeIsIdempotentOnEveryReaderFixture checks.
    merged.Normalize();
    fin::Validate(merged);
    return merged;
}

// Binary mode keeps line ends as they are stored. A file that cannot be opened reads as an empty
// text, which is why ExpectSummary tests for existence first.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Only the exact value 1 switches to rewriting; 0, yes or an empty value still compares.
bool RewriteGoldens() {
    const char* update = std::getenv("OSTRILLA_UPDATE_GOLDEN");
    return update && std::string(update) == "1";
}

// In rewriting mode nothing is compared, so such a run passes whatever the summary says. The
// ASSERT leaves only this function, so a loop over fixtures goes on and reports every summary that
// is absent.
void ExpectSummary(const std::string& summary, const fs::path& golden, const std::string& what) {
    if (RewriteGoldens()) {
        std::ofstream(golden, std::ios::binary) << summary;
        return;
    }
    ASSERT_TRUE(fs::exists(golden)) << golden << " is missing; make it with OSTRILLA_UPDATE_GOLDEN=1";
    EXPECT_EQ(summary, Slurp(golden)) << what;
}

// A macro and not a function, because GTEST_SKIP returns from the function it stands in and must
// end the test itself.
#define SKIP_WITHOUT_READER_FIXTURES() \
    if (ReaderFixtures().empty()) GTEST_SKIP() << "no reader fixtures in " << kReaderData

TEST(EndToEnd, NormalizeIsIdempotentOnEveryReaderFixture) {
    SKIP_WITHOUT_READER_FIXTURES();
    FixedLanguage language;
    for (const fs::path& f : StatementFixtures()) {
        fin::StatementSet once = Read(f);
        once.Normalize();
        // The second pass works on a copy, so the result of the first stays available for the
        // comparison.
        fin::StatementSet twice = once;
        twice.Normalize();
        EXPECT_TRUE(once == twice) << f;
    }
}

TEST(EndToEnd, EveryReaderFixtureMatchesItsSummary) {
    SKIP_WITHOUT_READER_FIXTURES();
    FixedLanguage language;
    // The suffix is added to the text of the path; the slash operator of fs::path would make it a
    // separate component below the fixture.
    for (const fs::path& f : StatementFixtures())
        ExpectSummary(SummarizeSet(ThroughTheRun({f})), f.string() + kSummarySuffix, f.string());
}

TEST(EndToEnd, EveryReaderFixtureComparesEqualToItself) {
    SKIP_WITHOUT_READER_FIXTURES();
    FixedLanguage language;
    for (const fs::path& f : StatementFixtures()) {
        // Both sides are read and processed separately instead of copying one, so a result that
        // varies between two runs shows up here as well.
        const fin::StatementSet a = ThroughTheRun({f});
        const fin::StatementSet b = ThroughTheRun({f});
        for (std::int32_t format = 0; format <= 8; ++format) {
            const fin::SetComparison r = fin::CompareStatementSets(a, b, format);
            EXPECT_TRUE(r.equal) << f << " format " << format << "\n" << r.Report();
        }
    }
}

#define SKIP_WITHOUT(file) \
    if (!fs::exists(file)) GTEST_SKIP() << file << " is missing"

// The oracle of the writers' round trips on two real files: the SGML and XML
// forms of one statement hold the same transactions.
TEST(EndToEnd, SgmlAndXmlFormsOfOneStatementCompareEqual) {
    const fs::path sgml = kReaderData / "checking_102.ofx", xml = kReaderData / "checking_211.ofx";
    SKIP_WITHOUT(sgml);
    SKIP_WITHOUT(xml);
    FixedLanguage language;
    const fin::StatementSet a = ThroughTheRun({sgml}), b = ThroughTheRun({xml});
    for (std::int32_t format = 0; format <= 8; ++format) {
        const fin::SetComparison r = fin::CompareStatementSets(a, b, format);
        EXPECT_TRUE(r.equal) << "format " << format << "\n" << r.Report();
    }
    fin::StatementSet changed = b;
    // Adding 10000 to the raw value moves -1250.00 to -1249.99, so one cent is 10000 units.
    // Indexes 1 and 2 appear in the report as transactions 2 and 3, since it counts from one.
    changed.statements[0].transactions[1].trnAmt.value += 10000;
    changed.statements[0].transactions[2].payee = L"Someone else";
    const fin::SetComparison r = fin::CompareStatementSets(a, changed, 3);
    EXPECT_FALSE(r.equal);
    // The report must name both differences, not stop at the first, with the value from the first
    // argument on the left.
    EXPECT_EQ(r.Report(),
              L"statement 1, transaction 2 amount: \"-1250.00\" != \"-1249.99\"\n"
              L"statement 1, transaction 3 payee: \"Brightwater Ltd Payroll\" != \"Someone else\"\n");
}

TEST(EndToEnd, MergeOfTwoFilesOfTheSameAccount) {
    const fs::path sgml = kReaderData / "checking_102.ofx", xml = kReaderData / "checking_211.ofx";
    SKIP_WITHOUT(sgml);
    SKIP_WITHOUT(xml);
    FixedLanguage language;
    fin::StatementSet first = Read(sgml), second = Read(xml);
    first.Normalize();
    second.Normalize();
    // The expectations below hold only for one statement in each file and for the same account, so
    // these conditions end the test if a fixture changes.
    ASSERT_EQ(first.statements.size(), 1u);
    ASSERT_EQ(second.statements.size(), 1u);
    ASSERT_TRUE(fin::SameAccount(first.statements[0], second.statements[0]));

    const fin::StatementSet merged = ThroughTheRun({sgml, xml});
    ASSERT_EQ(merged.statements.size(), 1u);
    const std::vector<fin::Transaction>& all = merged.statements[0].transactions;
    const std::vector<fin::Transaction>& a = first.statements[0].transactions;
    const std::vector<fin::Transaction>& b = second.statements[0].transactions;
    ASSERT_EQ(all.size(), a.size() + b.size());
    // Both files' transactions, in merge order, duplicates kept, renumbered.
    for (std::size_t i = 0; i < all.size(); ++i) {
        // With three transactions in the first file, i = 3 would take b[0] and expect index 3.
        // Everything but the index must equal the separately normalised originals.
        fin::Transaction want = i < a.size() ? a[i] : b[i - a.size()];
        want.index = static_cast<std::int32_t>(i);
        EXPECT_TRUE(all[i] == want) << i;
    }
    // The closing balance comes from the file merged last, while the source path stays that of the
    // first.
    EXPECT_EQ(merged.statements[0].ledgerBalance, second.statements[0].ledgerBalance);
    EXPECT_EQ(merged.statements[0].sourcePath, first.statements[0].sourcePath);
    ExpectSummary(SummarizeSet(merged), kSetsData / "merge_same_account.summary.txt", "same account");
}

// The February file gives no period start: the merged period keeps January's
// start and takes February's end and balance.
TEST(EndToEnd, MergeKeepsAKnownPeriodStart) {
    const fs::path january = kReaderData / "checking_102.ofx",
                   february = kSetsData / "checking_feb_no_start.ofx";
    SKIP_WITHOUT(january);
    FixedLanguage language;
    fin::StatementSet jan = Read(january), feb = Read(february);
    ASSERT_EQ(feb.statements.size(), 1u);
    // Guards the fixture: if February had a usable start date, the test would no longer cover the
    // case it is meant for.
    ASSERT_FALSE(feb.statements[0].dtStart.IsPlausible());
    const fin::StatementSet merged = ThroughTheRun({january, february});
    ASSERT_EQ(merged.statements.size(), 1u);
    const fin::Statement& st = merged.statements[0];
    // The single files are compared as read, without normalising, so these checks also require
    // that normalising leaves the dates and balances alone.
    EXPECT_EQ(st.dtStart, jan.statements[0].dtStart);
    EXPECT_EQ(st.dtEnd, feb.statements[0].dtEnd);
    EXPECT_EQ(st.ledgerBalance, feb.statements[0].ledgerBalance);
    // The two balances take different roads here: the ledger balance follows February, the
    // available balance stays January's.
    EXPECT_EQ(st.availableBalance, jan.statements[0].availableBalance);
    ExpectSummary(SummarizeSet(merged), kSetsData / "merge_period.summary.txt", "period");
}

TEST(EndToEnd, MergeOfTwoDifferentAccounts) {
    const fs::path checking = kReaderData / "checking_102.ofx", card = kReaderData / "card_intu.qfx";
    SKIP_WITHOUT(checking);
    SKIP_WITHOUT(card);
    FixedLanguage language;
    fin::StatementSet first = Read(checking), second = Read(card);
    first.Normalize();
    second.Normalize();
    const fin::StatementSet merged = ThroughTheRun({checking, card});
    ASSERT_EQ(merged.statements.size(), 2u);
    // Whole statements are compared, so neither the merge nor the second normalising may alter
    // anything in a statement whose account has no partner.
    EXPECT_TRUE(merged.statements[0] == first.statements[0]);
    EXPECT_TRUE(merged.statements[1] == second.statements[0]);
    // The files' notes in merge order, then validation's.
    std::vector<fin::Note> notes = first.notes;
    notes.insert(notes.end(), second.notes.begin(), second.notes.end());
    // Must precede std::equal, which reads as many notes from the merged set as the files have and
    // would run past the end of a shorter list.
    ASSERT_GE(merged.notes.size(), notes.size());
    EXPECT_TRUE(std::equal(notes.begin(), notes.end(), merged.notes.begin()));
    ExpectSummary(SummarizeSet(merged), kSetsData / "merge_two_accounts.summary.txt", "two accounts");
}

}  // namespace
