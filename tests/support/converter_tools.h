// Tools of the tests that run the report writers: a stand-in wkhtmltopdf
// that the locator finds through TESSALY_WKHTMLTOPDF, and the text of a PDF.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/process.h"

namespace test_tools {

// A script body that writes a small PDF to its last argument after `seconds`.
inline std::string WritesPdfAfter(const std::string& seconds) {
    return "sleep " + seconds + "\nfor a; do out=$a; done\nprintf '%%PDF-1.4 fake' > \"$out\"";
}

// Writes "<folder>/fake-wk" with the body and makes it the converter.
inline void InstallFakeWkhtmltopdf(const std::string& folder, const std::string& body) {
    const std::string path = folder + "/fake-wk";
    std::ofstream(path, std::ios::binary) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0755);
    setenv("TESSALY_WKHTMLTOPDF", path.c_str(), 1);
}

// The text of a PDF as pdftotext reads it ("" when it cannot).
inline std::string PdfText(const std::string& pdf) {
    platform::ProcessCommand command;
    command.program = platform::FindOnPath("pdftotext");
    command.args = {pdf, "-"};
    command.captureOutput = true;
    return platform::RunProcess(command, std::chrono::seconds(30)).output;
}

}  // namespace test_tools
