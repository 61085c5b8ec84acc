// The PDF report writer: the report HTML (report_html.h) written into a
// private folder and handed to a wkhtmltopdf runner (html_to_pdf.h), which
// replaces the target.
#include <new>

#include "fin/file_io.h"
#include "fin/html_to_pdf.h"
#include "fin/report_html.h"
#include "fin/text.h"
#include "platform/file.h"
#include "platform/path.h"

namespace fin {
namespace {

// The path is empty when neither the options nor the search gave a program; otherwise it is the
// one that failed the existence test, and the message names it.
std::wstring NotFoundText(const std::wstring& path) {
    std::wstring text =
        L"wkhtmltopdf was not found. Looked for it next to the program (tools/wkhtmltopdf and "
        L"third_party/wkhtmltopdf/wkhtmltopdf) and on PATH";
    if (!path.empty()) text += L", and at: " + path;
    return text + L".";
}

// Keeps the order of the steps around the report: find the program, check the target, build the
// HTML, run. The layout itself is left to report_, which also holds the options.
class PdfTableWriter final : public IFinWriter {
public:
    explicit PdfTableWriter(const PdfOptions& options) : report_(options) {}

    std::wstring DisplayName() const override { return L"PDF table"; }
    std::int32_t FormatCode() const override { return static_cast<std::int32_t>(FileFormat::Pdf); }
    bool Write(const StatementSet& set, const ConvertOptions& options, const std::wstring& outputPath,
               std::wstring& error, std::uint32_t* transactionCount) override;
    std::wstring Render(const StatementSet& set, const ConvertOptions& options) override {
        return report_.BuildHtml(set, options);
    }

private:
    ReportHtml report_;
};

bool PdfTableWriter::Write(const StatementSet& set, const ConvertOptions& options,
                           const std::wstring& outputPath, std::wstring& error,
                           std::uint32_t* transactionCount) {
    error.clear();
    const PdfOptions& pdf = report_.Options();
    // A path from the options wins over the search, even when no such file exists: the search runs
    // only when the trimmed option is empty, so a mistyped path ends in the error below.
    std::wstring program = Trim(pdf.wkhtmltopdfPath);
    if (program.empty()) program = FindWkhtmltopdf();
    if (program.empty() || !platform::Exists(platform::ToNativePath(program))) {
        error = NotFoundText(program);
        return false;
    }

    // Checked before the HTML is built, so that an unusable target costs no rendering work.
    if (!CheckPdfTarget(outputPath, error)) return false;

    std::uint32_t count = 0;
    const std::wstring html = report_.BuildHtml(set, options, &count);
    // Set before the program runs, so the caller can find a count here even when Write goes on to
    // return false. Only the return value tells success.
    if (transactionCount) *transactionCount = count;

    // The HTML's own private folder (mode 0700): the program may read only it.
    // Its name is plain ASCII whatever the target's name is.
    platform::TempFolder folder(platform::ProcessTempPrefix(kReportHtmlPrefix), ReportTempRoot());
    if (!folder.ok()) {
        error = L"Cannot create a temporary file for the report.";
        return false;
    }
    const std::wstring htmlPath = platform::FromNativePath(folder.path() + "/report.html");
    // The mark is written whatever the options say: wkhtmltopdf then never guesses.
    if (!WriteUtf8File(htmlPath, html, true, error)) return false;

    // ChooseOrientation answers 1 for portrait and 2 for landscape.
    const bool landscape = report_.ChooseOrientation(set) == 2;
    bool ok;
    if (pdf.useSecondRunner) {
        HtmlToPdfResult result;
        ok = RunHtmlToPdf(program, htmlPath, outputPath, pdf.timeoutSeconds, result, error);
    } else {
        ok = RunWkhtmltopdf(program, htmlPath, outputPath, pdf, landscape, pdf.timeoutSeconds, error);
    }
    // On success this puts a note into error, so callers must judge by the return value and not by
    // an empty text. After a failure the runner's message stays as it is.
    if (pdf.keepHtml) {
        folder.Keep();
        if (ok) error = L"[debug] HTML kept at: " + htmlPath;
    }
    return ok;
}

}  // namespace

std::unique_ptr<IFinWriter> MakePdfTableWriter(const PdfOptions& options) {
    // When memory for the object cannot be had, nothrow new yields a null pointer instead of an
    // exception, so the caller has to test the result.
    return std::unique_ptr<IFinWriter>(new (std::nothrow) PdfTableWriter(options));
}

std::unique_ptr<IFinWriter> MakeDefaultPdfTableWriter() { return MakePdfTableWriter(PdfOptions{}); }

}  // namespace fin
