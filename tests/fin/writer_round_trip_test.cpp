// The writers against the reader and against peer programs: a fixture is read,
// written, and the output read back (by our reader, libofx's ofxdump, Python's
// csv module) must hold the same transactions.
#include <gtest/gtest.h>

#include "fixture_names.h"

#include "fin/fin.h"
#include "ofx_test_support.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/process.h"
#include "platform/utf.h"

namespace fin {
namespace {

using fin::testing::ParseFixture;

// Bank and card fixtures: each becomes one .qbo that must read back the same.
const char* const kQboFixtures[] = {"checking_102.ofx",   "checking_211.ofx", "card_intu.qfx",
                                    "enc_cp1251.ofx",     "enc_latin1.ofx",   "enc_utf8_bom.ofx",
                                    "enc_utf16le_bom.ofx"};

// Shared by the two tests that write .qbo files; the CSV test uses default options.
ConvertOptions QboOptions() {
    // Fixtures without a complete bank identity get one from the options.
    ConvertOptions o;
    o.bankIdentity.org = L"TESTBANK";
    o.bankIdentity.fid = L"9999";
    o.bankIdentity.intuBid = L"9999";
    return o;
}

// Counts occurrences rather than lines, so a line holding the text twice counts twice. The search
// resumes one character after each hit, which means overlapping hits count too: "aa" is found
// twice in "aaa".
int CountLines(const std::string& text, const std::string& needle) {
    int n = 0;
    for (std::size_t pos = text.find(needle); pos != std::string::npos; pos = text.find(needle, pos + 1)) ++n;
    return n;
}

class WriterRoundTrip : public ::testing::TestWithParam<const char*> {
protected:
    // GoogleTest builds a new object of this class for each test and parameter, so each run writes
    // into a temporary folder of its own.
    platform::TempFolder tmp{"roundtrip"};
    std::wstring Out(const char* ext) const {
        // The extension is added to the full fixture name, so checking_102.ofx becomes
        // checking_102.ofx.qbo.
        std::string name = GetParam();
        return platform::FromNativePath(tmp.path() + "/" + name + ext);
    }
};

TEST_P(WriterRoundTrip, QboReadsBackEqual) {
    StatementSet original = ParseFixture(GetParam());
    // Both sides are normalized before the comparison, so that differences which Normalize evens
    // out do not count as losses of the writer.
    original.Normalize();
    // Without this an empty fixture would pass, since nothing compared with nothing is equal.
    ASSERT_GT(original.CountTransactions(), 0u);

    const std::wstring path = Out(".qbo");
    std::wstring error;
    std::uint32_t count = 0;
    ASSERT_TRUE(MakeQboWriter()->Write(original, QboOptions(), path, error, &count))
        << platform::WideToUtf8(error);
    EXPECT_EQ(count, original.CountTransactions());

    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes, error));
    // The .qbo must not start with a UTF-8 byte order mark. Taking substr from position 0 is fine
    // even for a file shorter than three bytes.
    EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF");
    StatementSet back = fin::testing::ParseBytes(bytes, path);
    back.Normalize();
    // Characters outside Windows-1252 are spelled out or referenced, so compare
    // the texts against what the QBO form can carry.
    for (Statement& s : original.statements)
        for (Transaction& t : s.transactions) {
            // Works from the inside out: trim, convert to what Windows-1252 can hold, then decode
            // the references as a reader would. A character written as a reference comes back as
            // itself, one that was spelled out stays spelled out.
            t.payee = DecodeEntities(ToCp1252Text(Trim(t.payee)));
            t.memo = DecodeEntities(ToCp1252Text(Trim(t.memo)));
        }
    const SetComparison cmp = CompareStatementSets(original, back, 5);
    EXPECT_TRUE(cmp.equal) << platform::WideToUtf8(cmp.Report());
}

TEST_P(WriterRoundTrip, PeerReaderCountsTheSameTransactions) {
    const std::string ofxdump = platform::FindOnPath("ofxdump");
    // The peer program is optional on a machine, so its absence skips the test instead of failing
    // it. GTEST_SKIP also returns from the test body.
    if (ofxdump.empty()) GTEST_SKIP() << "ofxdump (Debian package ofx) is not installed";
    StatementSet set = ParseFixture(GetParam());
    set.Normalize();
    const std::wstring path = Out(".qbo");
    std::wstring error;
    ASSERT_TRUE(MakeQboWriter()->Write(set, QboOptions(), path, error, nullptr));
    platform::ProcessCommand launch;
    launch.program = ofxdump;
    launch.args = {platform::ToNativePath(path)};
    launch.captureOutput = true;
    const platform::ProcessResult r = platform::RunProcess(launch, std::chrono::seconds(60));
    ASSERT_TRUE(r.started);
    // ofxdump prints the name of its callback for each transaction it meets, so counting that name
    // counts the transactions it understood. The cast keeps the comparison between signed numbers.
    // The start of the output is shown on failure.
    EXPECT_EQ(CountLines(r.output, "ofx_proc_transaction():"), static_cast<int>(set.CountTransactions()))
        << r.output.substr(0, 2000);
    EXPECT_EQ(CountLines(r.output, "ofx_proc_statement():"), static_cast<int>(set.statements.size()));
}

TEST_P(WriterRoundTrip, PythonCsvReadsTheSameCells) {
    const std::string python = platform::FindOnPath("python3");
    if (python.empty()) GTEST_SKIP() << "python3 is not installed";
    StatementSet set = ParseFixture(GetParam());
    set.Normalize();
    CsvOptions csv;
    // Switches on the columns that the ten-part header row checked below expects; a change here
    // has to be matched in that row and in the cells array.
    csv.colType = csv.colCategory = csv.colCurrency = csv.colFitid = csv.colAccount = true;
    auto writer = MakeCsvWriterWithOptions(csv);
    ConvertOptions options;
    const std::wstring path = Out(".csv");
    std::wstring error;
    ASSERT_TRUE(writer->Write(set, options, path, error, nullptr));

    // Python prints every cell as one JSON line per row; we build the same from the model.
    platform::ProcessCommand launch;
    launch.program = python;
    // With -c the path arrives as sys.argv[1]. The empty newline setting leaves line breaks inside
    // quoted cells to the csv module, and utf-8-sig swallows a byte order mark. Plain ASCII JSON
    // makes the output independent of the console encoding.
    launch.args = {"-c",
                   "import csv,json,sys\n"
                   "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                   "    for row in csv.reader(f): print(json.dumps(row, ensure_ascii=True))\n",
                   platform::ToNativePath(path)};
    launch.captureOutput = true;
    const platform::ProcessResult r = platform::RunProcess(launch, std::chrono::seconds(60));
    ASSERT_TRUE(r.exited && r.exitCode == 0) << r.output;

    // Splitting at line feeds is enough to separate rows, because JSON writes a break inside a
    // cell as an escape. Text after the last line feed is not taken, and print ends each row with
    // one.
    std::vector<std::string> rows;
    std::size_t start = 0;
    for (std::size_t nl; (nl = r.output.find('\n', start)) != std::string::npos; start = nl + 1)
        rows.push_back(r.output.substr(start, nl - start));
    // One header plus one row per transaction. It has to be an ASSERT, since the loop below
    // indexes rows without a further check.
    ASSERT_EQ(rows.size(), set.CountTransactions() + 1u);
    EXPECT_EQ(
        rows[0],
        R"(["Account", "Date", "Type", "Check", "Payee", "Memo", "Category", "Amount", "Currency", "FITID"])");
    // Each cell, JSON-escaped as Python does with ensure_ascii.
    auto json = [](const std::wstring& cell) {
        std::string out = "\"";
        for (char16_t u : platform::WideToUtf16(cell)) {
            if (u == '"' || u == '\\') {
                out += '\\';
                out += static_cast<char>(u);
            } else if (u == '\n')
                out += "\\n";
            else if (u == '\r')
                out += "\\r";
            else if (u == '\t')
                out += "\\t";
            else if (u < 0x20 || u > 0x7E) {
                // The escape takes six characters and the closing zero one more, so eight are
                // enough. The hex digits are lower case, as Python writes them.
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(u));
                out += buf;
            } else
                out += static_cast<char>(u);
        }
        return out + "\"";
    };
    // Row 0 is the header. The index runs on across statements, since the CSV is one list with no
    // break between them.
    std::size_t row = 1;
    for (const Statement& s : set.statements)
        for (const Transaction& t : s.transactions) {
            std::string expected = "[";
            // The order must match the header row. Two cells have fallbacks: the account shows its
            // id when it has no name, and the currency goes from the transaction's own to curDef
            // and then to the statement's currency.
            const std::wstring cells[] = {
                s.accountName.empty() ? s.acctId : s.accountName,
                FormatDisplayDate(t.dtPosted, options.dateStyle),
                t.kind ? TxnKindDisplayName(t.kind) : t.typeText.str(),
                t.checkNum.str(),
                t.payee.str(),
                t.memo.str(),
                t.CategoryText(),
                t.trnAmt.present ? FormatAmount(t.trnAmt, 2, 2, L'.', false) : L"",
                t.curSym.empty() ? (s.curDef.empty() ? s.currency : s.curDef) : t.curSym.str(),
                t.fitId.str()};
            // The file is expected to hold guarded cells, so the model's texts pass through the
            // same guard before they are compared. The ", " between cells is the default separator
            // of json.dumps.
            for (std::size_t c = 0; c < std::size(cells); ++c)
                expected += (c ? ", " : "") + json(CsvFormulaGuard(cells[c]));
            EXPECT_EQ(rows[row++], expected + "]");
        }
}

// Runs each test once per fixture. GoogleTest test names may not contain dots, so FixtureName
// supplies the name in place of the plain file name.
INSTANTIATE_TEST_SUITE_P(Fixtures, WriterRoundTrip, ::testing::ValuesIn(kQboFixtures),
                         fin::testing::FixtureName());

}  // namespace
}  // namespace fin
