// A statement file read by the OFX reader, turned into a PDF by the real
// wkhtmltopdf and read back with pdftotext.
#include <gtest/gtest.h>

#include "fixture_names.h"

#include <filesystem>
#include <string>

#include "fin/date.h"
#include "fin/file_io.h"
#include "fin/html_to_pdf.h"
#include "fin/reader.h"
#include "fin/report_html.h"
#include "fin/text.h"
#include "platform/path.h"
#include "platform/process.h"
#include "platform/utf.h"

namespace fin {
namespace {

// Checks that what the OFX reader finds in a statement file can be read again as text in the PDF
// made from it. Each fixture is parsed, normalized and written to a temporary folder, and
// pdftotext then extracts the text. Expected values and extracted text both pass through Flat, so
// column spacing and line breaks do not matter. A value only has to occur somewhere in the output;
// its position is not checked.
std::string Flat(std::string_view text) {
    std::string flat;
    for (char c : text)
        if (c != ' ' && c != '\n' && c != '\t') flat.push_back(c);
    return flat;
}

class PdfFromStatementFile : public ::testing::TestWithParam<const char*> {};

TEST_P(PdfFromStatementFile, EveryTransactionReadsBack) {
    // A missing wkhtmltopdf skips the test, while a missing pdftotext fails it.
    if (FindWkhtmltopdf().empty()) GTEST_SKIP() << "wkhtmltopdf is not installed";
    const std::string pdftotext = platform::FindOnPath("pdftotext");
    ASSERT_FALSE(pdftotext.empty()) << "poppler-utils (pdftotext) is missing";
    const std::wstring input =
        platform::FromNativePath(std::string(OSTRILLA_TEST_DATA) + "/ofx/" + GetParam());
    std::string bytes;
    std::wstring error;
    ASSERT_TRUE(ReadWholeFile(input, bytes, error)) << platform::WideToUtf8(error);
    StatementSet set;
    ASSERT_TRUE(MakeSgmlOfxParser()->Parse(bytes, input, ParseOptions{}, set, error));
    set.Normalize();
    // Without transactions the loops below would check next to nothing and still pass.
    ASSERT_GT(set.CountTransactions(), 0u);

    platform::TempFolder dir("pdffixture");
    const std::string out = dir.path() + "/statement.pdf";
    PdfOptions pdf;
    auto writer = MakePdfTableWriter(pdf);
    std::uint32_t count = 0;
    ASSERT_TRUE(writer->Write(set, ConvertOptions{}, platform::FromNativePath(out), error, &count))
        << platform::WideToUtf8(error);
    EXPECT_EQ(count, set.CountTransactions());

    platform::ProcessCommand launch;
    launch.program = pdftotext;
    // The final "-" sends the text to standard output, where captureOutput collects it.
    launch.args = {"-layout", "-enc", "UTF-8", out, "-"};
    launch.captureOutput = true;
    const auto r = platform::RunProcess(launch, std::chrono::seconds(30));
    ASSERT_TRUE(r.exited && r.exitCode == 0) << r.output;
    const std::string flat = Flat(r.output);
    auto expectShown = [&](std::wstring_view text) {
        const std::string want = Flat(platform::WideToUtf8(CollapseWhitespace(Trim(text))));
        // Fields the statement leaves empty are passed over.
        if (!want.empty()) { EXPECT_NE(flat.find(want), std::string::npos) << want << "\n" << r.output; }
    };
    // Built from the same options as the writer, so expected amounts are formatted as in the
    // report.
    ReportHtml shown(pdf);
    for (const Statement& s : set.statements) {
        expectShown(s.acctId);
        expectShown(FormatDisplayDate(s.dtStart, ConvertOptions{}.dateStyle));
        expectShown(FormatDisplayDate(s.dtEnd, ConvertOptions{}.dateStyle));
        for (const Transaction& t : s.transactions) {
            expectShown(t.payee);
            expectShown(FormatDisplayDate(t.dtPosted, ConvertOptions{}.dateStyle));
            expectShown(shown.FormatReportAmount(t.trnAmt, ConvertOptions{}));
        }
        expectShown(shown.FormatReportAmount(s.Total(), ConvertOptions{}));
    }
}

// Each file must lie in the ofx folder of the test data and hold at least one transaction.
INSTANTIATE_TEST_SUITE_P(Fixtures, PdfFromStatementFile,
                         ::testing::Values("checking_102.ofx", "card_intu.qfx", "investment_102.ofx"),
                         fin::testing::FixtureName());

}  // namespace
}  // namespace fin
