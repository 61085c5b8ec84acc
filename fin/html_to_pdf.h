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

// Where the report's private folders go: TMPDIR (else /tmp) when its path is
// UTF-8, which wkhtmltopdf needs of its arguments, else /tmp. Folders that a
// killed run left there are removed first.
std::string ReportTempRoot();
// The private folder prefixes of the HTML and of the rendering.
inline constexpr const char* kReportHtmlPrefix = "ostrilla-html";
inline constexpr const char* kReportRenderPrefix = "ostrilla-pdf";

// False, with the error, when the target cannot be written: its folder does
// not exist, or it is a folder itself. Checked before anything is rendered;
// a "<target>.tmp" that a killed run left is removed.
bool CheckPdfTarget(const std::wstring& pdfPath, std::wstring& error);

// Both runners have the program render into a private folder of the run and
// check what it made there; only a PDF replaces pdfPath, by the atomic rule of
// every output. On any failure the old file stays and the error says why. The
// program dies with the thread that runs it, so a killed run leaves no child.

// The page settings of the options and the chosen orientation.
bool RunWkhtmltopdf(const std::wstring& programPath, const std::wstring& htmlPath,
                    const std::wstring& pdfPath, const PdfOptions& options, bool landscape,
                    std::int32_t timeoutSeconds, std::wstring& error);
// The plain runner: no page settings, missing resources ignored, the
// program's error output collected.
bool RunHtmlToPdf(const std::wstring& programPath, const std::wstring& htmlPath, const std::wstring& pdfPath,
                  std::int32_t timeoutSeconds, HtmlToPdfResult& result, std::wstring& error);

}  // namespace fin
