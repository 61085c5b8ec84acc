// Locating and running the external HTML-to-PDF program (wkhtmltopdf).
// It is started from an argument vector, never through a shell; the quoting
// helpers below only show a command to a person.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "fin/writer.h"

namespace fin {

// The program's path, or empty text when it is nowhere: TESSALY_WKHTMLTOPDF
// (an executable file), the places beside the program, then PATH.
std::wstring FindWkhtmltopdf();
// The same search with the program's folder given.
std::wstring FindWkhtmltopdf(const std::wstring& programFolder);

// "text" with inner double quotes as \" (backslashes stay); "" for empty text.
std::wstring QuoteArgument(std::wstring_view text);
// The text as it is when it is empty or has no blank, tab or double quote;
// else quoted as QuoteArgument does.
std::wstring QuoteCommandLineArg(std::wstring_view text);

struct HtmlToPdfResult {
    std::int32_t exitCode = 0;
    bool timedOut = false;
    std::string errorOutput;
};

// Both runners have the program render into a private folder of the run and
// check what it made there; only a PDF replaces pdfPath, by the atomic rule of
// every output. On any failure the old file stays and the error says why.

// The page settings of the options and the chosen orientation.
bool RunWkhtmltopdf(const std::wstring& programPath, const std::wstring& htmlPath,
                    const std::wstring& pdfPath, const PdfOptions& options, bool landscape,
                    std::int32_t timeoutSeconds, std::wstring& error);
// The plain runner: no page settings, missing resources ignored, the
// program's error output collected.
bool RunHtmlToPdf(const std::wstring& programPath, const std::wstring& htmlPath, const std::wstring& pdfPath,
                  std::int32_t timeoutSeconds, HtmlToPdfResult& result, std::wstring& error);

}  // namespace fin
