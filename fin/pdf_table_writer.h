// The PDF report writer: renders a statement set as one HTML report and has
// wkhtmltopdf turn it into the PDF. Reached through MakePdfTableWriter; the
// class is visible so that its steps can be checked one by one.
#pragma once

#include <cstdint>
#include <string>

#include "fin/writer.h"

namespace fin {

class PdfTableWriter final : public IFinWriter {
public:
    explicit PdfTableWriter(const PdfOptions& options) : options_(options) {}

    std::wstring DisplayName() const override { return L"PDF table"; }
    std::int32_t FormatCode() const override { return static_cast<std::int32_t>(FileFormat::Pdf); }
    bool Write(const StatementSet& set, const ConvertOptions& options, const std::wstring& outputPath,
               std::wstring& error, std::uint32_t* transactionCount) override;
    std::wstring Render(const StatementSet& set, const ConvertOptions& options) override;

    const PdfOptions& Options() const { return options_; }

    // The whole report document; transactionCount (optional) receives the
    // number of transactions it holds.
    std::wstring BuildHtml(const StatementSet& set, const ConvertOptions& options,
                           std::uint32_t* transactionCount = nullptr) const;
    std::wstring BuildCss() const;
    // Two decimals with grouping; "(1,234.50)" for negatives when the
    // parentheses switch is on; empty when the amount is absent.
    std::wstring FormatReportAmount(const Amount& amount, const ConvertOptions& options,
                                    bool allowParentheses = true) const;
    // 1 portrait or 2 landscape, from an estimate of the table's width.
    std::int32_t ChooseOrientation(const StatementSet& set) const;
    // The number of the nine column switches that are on.
    int CountColumns() const;

    // Runs wkhtmltopdf on the HTML file. The PDF goes to "<pdfPath>.tmp" and
    // replaces pdfPath only when it is a PDF; on failure the old file stays.
    static bool RunWkhtmltopdf(const std::wstring& programPath, const std::wstring& htmlPath,
                               const std::wstring& pdfPath, const PdfOptions& options, bool landscape,
                               std::int32_t timeoutSeconds, std::wstring& error);

private:
    PdfOptions options_;
};

// A unique name "finXXXXXX.html" inside the given private folder (native
// path); the name is made by the system and left free. Empty on failure.
std::wstring MakeTempHtmlPath(const std::string& privateFolder);

}  // namespace fin
