// The output side of the engine: one writer interface, its option records and
// the factories of the writers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "fin/model.h"

namespace fin {

struct ConvertOptions {
    bool writeBom = true;
    bool crlf = true;
    std::int32_t dateStyle = 1;
    wchar_t decimalChar = L'.';
    bool reservedFlag1 = true;
    bool reservedFlag2 = true;
    std::int32_t reservedNumber = 1;
    InstitutionBlock bankIdentity;
    std::wstring trnUidBase;
    std::wstring language = L"ENG";
    std::wstring sourceName;
};

struct PdfOptions {
    std::int32_t orientation = 0;  // 0 automatic, 1 portrait, 2 landscape
    std::int32_t paper = 0;        // 0 A4, other Letter
    bool colDate = true;
    bool colNumber = true;
    bool colType = false;
    bool colPayee = true;
    bool colMemo = true;
    bool colCategory = false;
    bool colAmount = true;
    bool colRunningTotal = false;
    bool colId = false;
    bool zebraRows = true;
    bool negativesRed = true;
    bool negativesInParentheses = true;
    bool splitRows = true;
    bool pageNumbers = true;
    bool runFooter = true;
    double fontSize = 8.5;
    double marginTop = 10;
    double marginBottom = 14;
    double marginLeft = 10;
    double marginRight = 10;
    std::wstring wkhtmltopdfPath;
    std::int32_t timeoutSeconds = 120;
    bool useSecondRunner = false;
    bool keepHtml = false;
};

class IFinWriter {
public:
    virtual ~IFinWriter() = default;
    virtual std::wstring DisplayName() const = 0;
    virtual std::int32_t FormatCode() const = 0;
    // Empties the error text first; true when the output file exists at the path.
    virtual bool Write(const StatementSet& set, const ConvertOptions& options, const std::wstring& outputPath,
                       std::wstring& error, std::uint32_t* transactionCount) = 0;
    virtual std::wstring Render(const StatementSet& set, const ConvertOptions& options) = 0;
};

std::unique_ptr<IFinWriter> MakePdfTableWriter(const PdfOptions& options);
std::unique_ptr<IFinWriter> MakeDefaultPdfTableWriter();
std::unique_ptr<IFinWriter> MakeQboWriter();
std::unique_ptr<IFinWriter> MakeCsvWriter();

}  // namespace fin
