#include "fin/pdf_table_writer.h"

#include <stdlib.h>
#include <unistd.h>

#include <new>
#include <vector>

#include "fin/file_io.h"
#include "fin/html_to_pdf.h"
#include "fin/text.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/utf.h"

namespace fin {
namespace {

// Width estimates in character units, in column order: Date, No., Type,
// Payee, Memo, Category, Amount, Running total, ID.
constexpr int kDateUnits = 11, kNumberUnits = 8, kTypeUnits = 12, kPayeeUnits = 34, kMemoUnits = 30,
              kCategoryUnits = 18, kAmountUnits = 14, kRunningUnits = 14, kIdUnits = 20;

// The report's private folder (mode 0700): removed with the HTML inside it
// when the run ends, unless the HTML is to be kept.
class ReportFolder {
public:
    ReportFolder() {
        std::string tmpl = platform::TempRoot();
        if (tmpl.empty() || tmpl.back() != '/') tmpl.push_back('/');
        tmpl += "fin-XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data())) path_ = buf.data();
    }
    ~ReportFolder() {
        if (!path_.empty() && !keep_) platform::RemoveTree(path_);
    }
    ReportFolder(const ReportFolder&) = delete;
    ReportFolder& operator=(const ReportFolder&) = delete;

    const std::string& path() const { return path_; }
    void Keep() { keep_ = true; }

private:
    std::string path_;
    bool keep_ = false;
};

std::wstring NotFoundText(const std::wstring& path) {
    std::wstring text =
        L"wkhtmltopdf was not found. Looked for it next to the program (tools/wkhtmltopdf and "
        L"third_party/wkhtmltopdf/wkhtmltopdf) and on PATH";
    if (!path.empty()) text += L", and at: " + path;
    return text + L".";
}

}  // namespace

std::wstring MakeTempHtmlPath(const std::string& privateFolder) {
    if (privateFolder.empty()) return {};
    std::string name = privateFolder + "/finXXXXXX.html";
    const int fd = mkstemps(name.data(), 5);
    if (fd < 0) return {};
    close(fd);
    unlink(name.c_str());  // only the name is wanted; the writer creates the file
    return platform::FromNativePath(name);
}

std::int32_t PdfTableWriter::ChooseOrientation(const StatementSet& set) const {
    const PdfOptions& o = options_;
    if (o.orientation != 0) return o.orientation;
    int sum = (o.colDate ? kDateUnits : 0) + (o.colNumber ? kNumberUnits : 0) + (o.colType ? kTypeUnits : 0) +
              (o.colPayee ? kPayeeUnits : 0) + (o.colMemo ? kMemoUnits : 0) +
              (o.colCategory ? kCategoryUnits : 0) + (o.colAmount ? kAmountUnits : 0) +
              (o.colRunningTotal ? kRunningUnits : 0) + (o.colId ? kIdUnits : 0);
    bool anyMemo = false, anyNumber = false;
    for (const Statement& s : set.statements) {
        for (const Transaction& t : s.transactions) {
            anyMemo = anyMemo || !Trim(t.memo).empty();
            anyNumber = anyNumber || !Trim(t.checkNum).empty();
            if (anyMemo && anyNumber) break;
        }
        if (anyMemo && anyNumber) break;
    }
    if (o.colMemo && !anyMemo) sum -= kMemoUnits;
    if (o.colNumber && !anyNumber) sum -= kNumberUnits;
    const double pageWidth = o.paper != 0 ? 215.9 : 210.0;
    const double printable = pageWidth - o.marginLeft - o.marginRight;
    double unit = 0.182 * (o.fontSize > 1 ? o.fontSize : 8.5);
    if (unit < 0.5) unit = 0.5;
    const double capacity = printable / unit;
    // Cut toward zero; a capacity beyond int's range is plenty for any table.
    const long long whole = capacity > 1e9    ? 1000000000LL
                            : capacity < -1e9 ? -1000000000LL
                                              : (long long)capacity;
    return whole < sum ? 2 : 1;
}

std::wstring PdfTableWriter::Render(const StatementSet& set, const ConvertOptions& options) {
    return BuildHtml(set, options);
}

bool PdfTableWriter::Write(const StatementSet& set, const ConvertOptions& options,
                           const std::wstring& outputPath, std::wstring& error,
                           std::uint32_t* transactionCount) {
    error.clear();
    std::wstring program = Trim(options_.wkhtmltopdfPath);
    if (program.empty()) program = FindWkhtmltopdf();
    if (program.empty() || !platform::Exists(platform::ToNativePath(program))) {
        error = NotFoundText(program);
        return false;
    }

    std::uint32_t count = 0;
    const std::wstring html = BuildHtml(set, options, &count);
    if (transactionCount) *transactionCount = count;

    ReportFolder folder;
    const std::wstring htmlPath = MakeTempHtmlPath(folder.path());
    if (htmlPath.empty()) {
        error = L"Cannot create a temporary file for the report.";
        return false;
    }
    // The mark is written whatever the options say: wkhtmltopdf then never guesses.
    if (std::wstring writeError; !WriteUtf8File(htmlPath, html, true, writeError)) {
        error = writeError.empty() ? L"Cannot write the temporary report: " + htmlPath : writeError;
        return false;
    }

    const bool landscape = ChooseOrientation(set) == 2;
    bool ok;
    if (options_.useSecondRunner) {
        HtmlToPdfResult result;
        std::string runnerError;
        ok = RunHtmlToPdf(program, htmlPath, outputPath, options_.timeoutSeconds, result, runnerError);
        if (!ok) error = runnerError.empty() ? L"wkhtmltopdf failed." : platform::Utf8ToWide(runnerError);
    } else {
        ok = RunWkhtmltopdf(program, htmlPath, outputPath, options_, landscape, options_.timeoutSeconds,
                            error);
    }
    if (options_.keepHtml) {
        folder.Keep();
        if (ok) error = L"[debug] HTML kept at: " + htmlPath;
    }
    return ok;
}

std::unique_ptr<IFinWriter> MakePdfTableWriter(const PdfOptions& options) {
    return std::unique_ptr<IFinWriter>(new (std::nothrow) PdfTableWriter(options));
}

std::unique_ptr<IFinWriter> MakeDefaultPdfTableWriter() { return MakePdfTableWriter(PdfOptions{}); }

}  // namespace fin
