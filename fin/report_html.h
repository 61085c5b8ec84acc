// The report document that wkhtmltopdf turns into the PDF: one HTML page with
// an inline style sheet, built from the statement set and the page options.
#pragma once

#include <cstdint>
#include <string>

#include "fin/writer.h"

namespace fin {

class ReportHtml {
public:
    explicit ReportHtml(const PdfOptions& options) : options_(options) {}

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

private:
    PdfOptions options_;
};

}  // namespace fin
