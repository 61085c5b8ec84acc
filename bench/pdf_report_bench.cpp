// The report's own work against wkhtmltopdf's: building the HTML of a large
// statement must stay a small part of making its PDF.
//
//   pdf_report_bench [--pdf-rows=N] [benchmark flags]
//
// The HTML step is measured by Google Benchmark on 200,000 transactions. Then
// wkhtmltopdf converts the report of N transactions once (default 200,000;
// 0 skips it); when N is smaller, its time is scaled linearly to 200,000 rows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fin/file_io.h"
#include "fin/html_to_pdf.h"
#include "fin/report_html.h"
#include "platform/path.h"

namespace {

// Builds a synthetic statement set in memory and times turning it into report HTML, first under
// Google Benchmark and then by hand. main keeps the best of three hand-timed builds in
// g_htmlSeconds and then calls ComparePdfStep, which reads it, so that order matters.
// ComparePdfStep writes a report to a temporary folder, times one wkhtmltopdf run on it and prints
// the HTML time as a percentage of the PDF time for the full row count.
constexpr int kRows = 200'000;

fin::StatementSet MakeSet(int rows) {
    fin::StatementSet set;
    set.statements.resize(1);
    fin::Statement& s = set.statements[0];
    s.acctId = L"000123456789";
    s.accountType = 1;
    s.curDef = L"USD";
    s.sourcePath = L"/data/generated.ofx";
    // Reserving keeps the vector from growing and moving its elements while rows are added.
    s.transactions.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        fin::Transaction t;
        t.dtPosted.year = 2020 + i % 5;
        t.dtPosted.month = 1 + i % 12;
        // Days stop at 28, so the date is valid in every month.
        t.dtPosted.day = 1 + i % 28;
        // Every third row is positive, the others negative. The LL suffixes matter: at the last of
        // 200,000 rows the magnitude is 15,234,490,000, beyond 32 bits.
        t.trnAmt = fin::Amount::Of((i % 3 ? -1 : 1) * (1'234'560'000LL + i * 70'000LL));
        // The '&' here and the angle brackets in the memo are special in HTML, so the builder has
        // escaping to do.
        t.payee = L"PAYEE & SONS NUMBER " + std::to_wstring(i);
        if (i % 2) t.memo = L"Card purchase <4411> at terminal " + std::to_wstring(i % 97);
        if (i % 5 == 0) t.checkNum = std::to_wstring(1000 + i);
        t.fitId = L"FIT" + std::to_wstring(i);
        s.transactions.push_back(std::move(t));
    }
    return set;
}

// Built once on first use and shared, so the benchmark and the hand timing work on the same rows.
const fin::StatementSet& BigSet() {
    static const fin::StatementSet set = MakeSet(kRows);
    return set;
}

double g_htmlSeconds = 0;

void BM_BuildHtml(benchmark::State& state) {
    const fin::StatementSet& set = BigSet();
    // Constructed once outside the loop; TimeHtml constructs its writer inside the timed part.
    fin::ReportHtml writer{fin::PdfOptions{}};
    std::size_t chars = 0;
    for (auto _ : state) {
        std::wstring html = writer.BuildHtml(set, fin::ConvertOptions{});
        chars = html.size();
        benchmark::DoNotOptimize(html.data());
    }
    state.counters["rows"] = kRows;
    state.counters["chars"] = static_cast<double>(chars);
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_BuildHtml)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same build once more, outside the framework, for the comparison below.
double TimeHtml(const fin::StatementSet& set) {
    const auto start = std::chrono::steady_clock::now();
    std::wstring html = fin::ReportHtml(fin::PdfOptions{}).BuildHtml(set, fin::ConvertOptions{});
    benchmark::DoNotOptimize(html.data());
    // The clock is read before html is destroyed, so freeing the string is not counted.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// pdfRows must be above zero, because the scaling divides by it; main checks this.
void ComparePdfStep(int pdfRows) {
    const std::wstring program = fin::FindWkhtmltopdf();
    if (program.empty()) {
        std::printf("wkhtmltopdf not found: PDF step skipped\n");
        return;
    }
    platform::TempFolder folder("finbench");
    const std::wstring html = platform::FromNativePath(folder.path() + "/report.html");
    const std::wstring pdf = platform::FromNativePath(folder.path() + "/report.pdf");
    const fin::StatementSet set = pdfRows == kRows ? BigSet() : MakeSet(pdfRows);
    fin::ReportHtml writer{fin::PdfOptions{}};
    std::wstring error;
    // The HTML is built and written before the clock starts, so pdfSeconds covers only the
    // conversion.
    if (!fin::WriteUtf8File(html, writer.BuildHtml(set, fin::ConvertOptions{}), true, error)) {
        std::printf("cannot write the report: %s\n", platform::ToNativePath(error).c_str());
        return;
    }
    std::printf("running wkhtmltopdf on %d rows (once)...\n", pdfRows);
    // Flushed so that the message shows before the long wait, even when stdout is buffered.
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const bool ok = fin::RunWkhtmltopdf(program, html, pdf, fin::PdfOptions{}, false, 0, error);
    const double pdfSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!ok) {
        std::printf("wkhtmltopdf failed: %s\n", platform::ToNativePath(error).c_str());
        return;
    }
    // With 50,000 rows in 10 s the scaled time is 10 * 200,000 / 50,000 = 40 s; an HTML step of 1
    // s is then printed as 2.50 %.
    const double scaled = pdfSeconds * kRows / pdfRows;
    std::printf("HTML step, %d rows:        %10.3f s\n", kRows, g_htmlSeconds);
    std::printf("wkhtmltopdf, %d rows:      %10.3f s%s\n", pdfRows, pdfSeconds,
                pdfRows == kRows ? "" : " (measured)");
    if (pdfRows != kRows) std::printf("wkhtmltopdf, %d rows:      %10.3f s (scaled)\n", kRows, scaled);
    std::printf("HTML step / PDF step:      %10.2f %%  (limit 5 %%)\n", 100.0 * g_htmlSeconds / scaled);
}

}  // namespace

int main(int argc, char** argv) {
    // The last --pdf-rows wins, and text that is no number gives 0, which skips the PDF step.
    int pdfRows = kRows;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--pdf-rows=", 11) == 0) pdfRows = std::atoi(argv[i] + 11);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    double best = 1e9;
    // BigSet is evaluated before TimeHtml starts its clock, so building the set is never counted.
    for (int i = 0; i < 3; ++i) best = std::min(best, TimeHtml(BigSet()));
    g_htmlSeconds = best;
    if (pdfRows > 0) ComparePdfStep(pdfRows);
    return 0;
}
