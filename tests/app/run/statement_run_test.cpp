/*
 * Checks a whole conversion run: statement files go in, PDF reports come out, and the user is told
 * through IPrompt. The fixture writes the statements, Run builds the request and keeps the
 * progress values, and RecordingPrompt keeps the boxes. The request is checked before reading, and
 * no report is written until the files are read and overwriting is agreed to. Several tests use a
 * fake wkhtmltopdf, where only files and boxes matter. The first tests cover output names alone,
 * without a run.
 */
#include "app/statement_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "locale/locale_manager.h"
#include "platform/path.h"
#include "run_support.h"
#include "tests/support/converter_tools.h"

namespace app {
namespace {

using test::RecordingPrompt;
using test::StatementText;
using test::WriteText;
using Outcome = StatementRunResult::Outcome;
namespace fs = std::filesystem;

std::wstring W(const std::string& s) { return platform::FromNativePath(s); }
bool Exists(const std::string& p) { return fs::exists(p); }

TEST(OutputNames, UniqueNamesForOneDestination) {
    // The inputs differ only in folder and extension, so they meet at bank.pdf in one destination,
    // and the later ones get _2 and _3.
    const std::vector<std::wstring> inputs = {L"/a/bank.qfx", L"/b/bank.ofx", L"/c/bank.QFX"};
    EXPECT_EQ(PlanSeparateOutputs(inputs, inputs, L"/out/", L".pdf"),
              (std::vector<std::wstring>{L"/out/bank.pdf", L"/out/bank_2.pdf", L"/out/bank_3.pdf"}));
    std::vector<std::wstring> planned = {L"Bank.pdf"};
    EXPECT_EQ(MakeUniqueOutputName(planned, L"bank.pdf"), L"bank_2.pdf") << "names compare without case";
    EXPECT_EQ(MakeUniqueOutputName(planned, L"README"), L"README");
    // The same call as the line before now gives _2, because each call adds its result to planned.
    // Asking twice for one output therefore uses up two names.
    EXPECT_EQ(MakeUniqueOutputName(planned, L"README"), L"README_2");
}

TEST(OutputNames, BaseNamesAndInputCollisions) {
    struct Case {
        const wchar_t* input;
        const wchar_t* base;
    };
    // Only the last extension is replaced. Characters that Windows does not allow in file names
    // become underscores, and a name with nothing before its dot becomes output.
    const Case cases[] = {
        {L"/x/bank.qfx", L"bank.pdf"},
        {L"/x/.qfx", L"output.pdf"},
        {L"/x/a:b*c?d\"e<f>g|h\\i.ofx", L"a_b_c_d_e_f_g_h_i.pdf"},
        {L"/x/two.dots.ofx", L"two.dots.pdf"},
        {L"plain", L"plain.pdf"},
    };
    for (const auto& c : cases) EXPECT_EQ(MakeOutputBaseName(c.input, L".pdf"), c.base) << c.input;
    // Names are compared without case, so that on a file system that ignores case report.pdf
    // cannot overwrite the input Report.PDF.
    EXPECT_EQ(AvoidInputCollision({L"/x/Report.PDF"}, L"/x/report.pdf"), L"/x/report_out.pdf");
    EXPECT_EQ(AvoidInputCollision({L"/x/.pdf"}, L"/x/.pdf"), L"/x/.pdf_out")
        << "a leading dot is no extension";
    EXPECT_EQ(AvoidInputCollision({L"/x/a.qfx"}, L"/x/a.pdf"), L"/x/a.pdf");
    EXPECT_TRUE(IsStatementFile(L"/x/A.QFX"));
    EXPECT_TRUE(IsStatementFile(L"/x/a.ofx"));
    // Only the last extension counts, and it needs its dot.
    EXPECT_FALSE(IsStatementFile(L"/x/a.qfx.bak"));
    EXPECT_FALSE(IsStatementFile(L"qfx"));
}

class StatementRun : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT in SetUp keeps the test body from running, so no test goes on without
        // its folder.
        ASSERT_TRUE(root_.ok());
        in_ = root_.path() + "/in";
        out_ = root_.path() + "/out";
        fs::create_directories(in_);
        fs::create_directories(out_);
        // A converter named in the caller's environment could change the results, so each test
        // starts without one.
        unsetenv("TESSALY_WKHTMLTOPDF");
    }
    // The environment outlives the fixture, so a value left here would reach the next test after
    // its folder is gone.
    void TearDown() override { unsetenv("TESSALY_WKHTMLTOPDF"); }

    std::wstring Statement(const std::string& name, const std::vector<test::Txn>& txns,
                           const std::string& folder = "") {
        const std::string dir = folder.empty() ? in_ : folder;
        fs::create_directories(dir);
        WriteText(dir + "/" + name, StatementText(txns));
        return W(dir + "/" + name);
    }
    // A well-formed statement without transactions, which a run skips instead of treating as a
    // read failure.
    std::wstring Empty(const std::string& name) { return Statement(name, {}); }

    StatementRunResult Run(std::vector<std::wstring> inputs, bool merge = false, std::wstring dest = {}) {
        StatementRunRequest r;
        r.inputs = std::move(inputs);
        // An empty destination stands for the test's own output folder, so Run cannot be used to
        // test a request without one.
        r.destination = dest.empty() ? W(out_) : dest;
        r.merge = merge;
        r.pdfOptions = pdf_;
        // Only the progress starts afresh. The recorded boxes pile up over several runs in one
        // test, which is why such tests look at the last one.
        progress_.clear();
        return RunStatementConversion(
            r, [&](int p) { progress_.push_back(p); }, prompt_, texts_);
    }

    void FakeWkhtmltopdf(const std::string& body) { test_tools::InstallFakeWkhtmltopdf(root_.path(), body); }

    platform::TempFolder root_{"stmtrun"};
    std::string in_, out_;
    locale::LocaleManager texts_{L"/nonexistent"};
    RecordingPrompt prompt_;
    std::vector<int> progress_;
    fin::PdfOptions pdf_;
};

TEST_F(StatementRun, ThreeStatementsGiveThreeReportsWithTheirPayees) {
    const auto a = Statement("alpha.qfx", {{"20240103", "-42.17", "Cafe Rouge"}});
    const auto b = Statement("beta.ofx", {{"20240105", "100.00", "Brightwater Payroll"}});
    const auto c =
        Statement("gamma.ofx", {{"20240107", "-5.00", "Kiosk Nord"}, {"20240108", "1.00", "Interest"}});
    // No fake converter is installed in this test, because the payees are looked up in the text of
    // the finished PDF files.
    const StatementRunResult r = Run({a, b, c});
    ASSERT_EQ(r.outcome, Outcome::Done);
    EXPECT_EQ(r.filesWritten, 3);
    EXPECT_EQ(r.transactions, 4u);
    EXPECT_NE(test_tools::PdfText(out_ + "/alpha.pdf").find("Cafe Rouge"), std::string::npos);
    EXPECT_NE(test_tools::PdfText(out_ + "/beta.pdf").find("Brightwater Payroll"), std::string::npos);
    EXPECT_NE(test_tools::PdfText(out_ + "/gamma.pdf").find("Kiosk Nord"), std::string::npos);
    ASSERT_EQ(prompt_.messages.size(), 1u);
    // The count covers the whole run, 1 + 1 + 2 transactions. The folder is shown with a slash at
    // its end, though the request had none.
    EXPECT_EQ(prompt_.messages[0].text, L"4 transactions exported to 3 files in:\n" + W(out_) + L"/");
    EXPECT_EQ(prompt_.messages[0].title, texts_.GetText(L"APP_NAME"));
    EXPECT_EQ(prompt_.messages[0].icon, PromptIcon::Information);
}

TEST_F(StatementRun, MergedOutputIsNamedAfterTheFirstKeptFile) {
    const auto a = Statement("first.qfx", {{"20240103", "-1.00", "Payee One"}});
    const auto b = Statement("second.qfx", {{"20240104", "-2.00", "Payee Two"}});
    const StatementRunResult r = Run({a, b}, true);
    ASSERT_EQ(r.outcome, Outcome::Done);
    // Merging gives one output, named after first.qfx, so second.qfx gets no report of its own.
    ASSERT_EQ(r.outputs, std::vector<std::wstring>{W(out_ + "/first.pdf")});
    const std::string text = test_tools::PdfText(out_ + "/first.pdf");
    EXPECT_NE(text.find("Payee One"), std::string::npos);
    EXPECT_NE(text.find("Payee Two"), std::string::npos);
    EXPECT_EQ(progress_.back(), 100);
    EXPECT_EQ(prompt_.messages.back().text, L"2 transactions exported to:\n" + W(out_ + "/first.pdf"));
}

TEST_F(StatementRun, ProgressSkippedFilesAndTheSkippedBox) {
    FakeWkhtmltopdf(test_tools::WritesPdfAfter("0"));
    const auto a = Statement("a.qfx", {{"20240103", "-1.00", "A"}});
    const auto e1 = Empty("e1.qfx");
    const auto b = Statement("b.qfx", {{"20240104", "-2.00", "B"}});
    const auto e2 = Empty("e2.qfx");
    const StatementRunResult r = Run({a, e1, b, e2});
    ASSERT_EQ(r.outcome, Outcome::Done);
    // Reading takes the first 70 percent in equal steps cut to whole numbers, 17.5 to 17 and 52.5
    // to 52, and skipped files count as steps. The two reports share the other 30, giving 85 and
    // 100, and one more 100 closes the run.
    EXPECT_EQ(progress_, (std::vector<int>{17, 35, 52, 70, 85, 100, 100}));
    EXPECT_EQ(r.skipped, 2);
    // The box about skipped files comes first, and the closing box with the result follows it.
    ASSERT_EQ(prompt_.messages.size(), 2u);
    EXPECT_EQ(prompt_.messages[0].text, L"2 file(s) were skipped: no transactions could be read from them.");
    EXPECT_EQ(prompt_.messages[0].title, L"Waring");
    EXPECT_EQ(prompt_.messages[0].icon, PromptIcon::Warning);
}

TEST_F(StatementRun, AReadFailureStopsBeforeAnyOutput) {
    const auto a = Statement("a.qfx", {{"20240103", "-1.00", "A"}});
    const std::wstring missing = W(in_ + "/missing.qfx");
    const StatementRunResult r = Run({a, missing});
    EXPECT_EQ(r.outcome, Outcome::ReadFailed);
    // The first statement can be read, yet it has no report: the reading of the inputs is finished
    // before any output is written.
    EXPECT_FALSE(Exists(out_ + "/a.pdf"));
    ASSERT_EQ(prompt_.messages.size(), 1u);
    EXPECT_EQ(prompt_.messages[0].title, L"Error");
    EXPECT_NE(prompt_.messages[0].text.find(missing), std::wstring::npos);
}

TEST_F(StatementRun, RefusedInputAndNoData) {
    const auto e = Empty("e.qfx");
    EXPECT_EQ(Run({e}).outcome, Outcome::NoData);
    EXPECT_EQ(prompt_.messages.back().text, L"No transactions could be read from the selected files.");
    EXPECT_EQ(Run({}).outcome, Outcome::Refused);
    EXPECT_EQ(prompt_.messages.back().text, L"Please Add File(s) before start!");
    // The destination must be a folder: a regular file there is refused.
    WriteText(out_ + "/file", "x");
    // The input holds no transactions, so NoData would come back here if the files were read
    // before the destination is checked.
    EXPECT_EQ(Run({e}, false, W(out_ + "/file")).outcome, Outcome::Refused);
    EXPECT_EQ(prompt_.messages.back().text, L"Please select destination folder!");
    EXPECT_EQ(Run({e}, false, W(out_ + "/nowhere")).outcome, Outcome::Refused);
}

TEST_F(StatementRun, TheOverwriteQuestionNamesThePlannedOutputsAndNoWritesNothing) {
    FakeWkhtmltopdf(test_tools::WritesPdfAfter("0"));
    const auto a = Statement("bank.qfx", {{"20240103", "-1.00", "A"}}, in_ + "/x");
    const auto b = Statement("bank.ofx", {{"20240104", "-2.00", "B"}}, in_ + "/y");
    // Only the de-duplicated name exists: it is still asked about.
    WriteText(out_ + "/bank_2.pdf", "old");
    // The answer must be queued before the run. Both inputs are called bank, so bank.pdf and
    // bank_2.pdf are planned, and the question counts just the one that exists.
    prompt_.answers.push_back(PromptAnswer::No);
    EXPECT_EQ(Run({a, b}).outcome, Outcome::Declined);
    ASSERT_EQ(prompt_.messages.size(), 1u);
    EXPECT_EQ(prompt_.messages[0].text, L"1 file(s) in\n" + W(out_) + L"/\nwill be overwritten.\nContinue?");
    EXPECT_FALSE(Exists(out_ + "/bank.pdf"));
    // The file still has the 3 bytes of the word old, so nothing was written before the question
    // was answered.
    EXPECT_EQ(fs::file_size(out_ + "/bank_2.pdf"), 3u);

    prompt_.answers.push_back(PromptAnswer::Yes);
    ASSERT_EQ(Run({a, b}).outcome, Outcome::Done);
    EXPECT_TRUE(Exists(out_ + "/bank.pdf"));
    // A size above 3 bytes shows that the old content was replaced after the Yes.
    EXPECT_GT(fs::file_size(out_ + "/bank_2.pdf"), 3u);
}

TEST_F(StatementRun, TheOverwriteEntryWritesBesideTheFirstInput) {
    FakeWkhtmltopdf(test_tools::WritesPdfAfter("0"));
    const auto a = Statement("one.qfx", {{"20240103", "-1.00", "A"}}, in_ + "/first");
    const auto b = Statement("two.qfx", {{"20240104", "-2.00", "B"}}, in_ + "/second");
    // The OVERWRITE_DIR text itself is passed as the destination in place of a path. The folder of
    // the first input then takes both reports, so two.pdf lands in first and not beside two.qfx.
    ASSERT_EQ(Run({a, b}, false, texts_.GetText(L"OVERWRITE_DIR")).outcome, Outcome::Done);
    EXPECT_TRUE(Exists(in_ + "/first/one.pdf"));
    EXPECT_TRUE(Exists(in_ + "/first/two.pdf"));
}

TEST_F(StatementRun, AFailingOrHangingConverterEndsTheRunWithAnErrorAndNoOutput) {
    const auto a = Statement("a.qfx", {{"20240103", "-1.00", "A"}});
    FakeWkhtmltopdf("echo broken >&2; exit 1");
    EXPECT_EQ(Run({a}).outcome, Outcome::WriteFailed);
    EXPECT_EQ(prompt_.messages.back().title, L"Error");
    EXPECT_FALSE(Exists(out_ + "/a.pdf"));

    FakeWkhtmltopdf("sleep 30");
    // Run copies pdf_ into each request, so the limit holds from the next run on. At 1 second
    // against a sleep of 30, the converter has to be cut off.
    pdf_.timeoutSeconds = 1;
    EXPECT_EQ(Run({a}).outcome, Outcome::WriteFailed);
    EXPECT_FALSE(Exists(out_ + "/a.pdf"));
    // Any entry in the output folder fails the test, so temporary files left by either failed run
    // count as well as a report.
    for (const auto& e : fs::directory_iterator(out_)) ADD_FAILURE() << "left behind: " << e.path();
}

}  // namespace
}  // namespace app
