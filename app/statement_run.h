// The statement conversion run: every listed statement file read, parsed and
// normalised, merged or not, written as reports into the destination, with
// progress and the user's questions and messages through the prompt. No
// window: the main window's Start calls it, tests call it directly.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/prompt.h"
#include "fin/reader.h"
#include "fin/writer.h"

namespace locale {
class LocaleManagerBase;
}

namespace app {

// ".qfx" or ".ofx" at the end, in any case.
bool IsStatementFile(const std::wstring& path);

// The file name with its extension.
std::wstring GetFileNamePart(const std::wstring& path);
// The input's name without folder and extension, forbidden characters as "_",
// "output" when nothing is left, then the extension.
std::wstring MakeOutputBaseName(const std::wstring& inputPath, const std::wstring& extension);
// The name, or stem_2, stem_3 ... when a planned name equals it without
// regard to case; the result joins the planned names.
std::wstring MakeUniqueOutputName(std::vector<std::wstring>& planned, const std::wstring& name);
// An output that equals an input (without regard to case) gets "_out" before
// its extension, or at its end.
std::wstring AvoidInputCollision(const std::vector<std::wstring>& inputs, const std::wstring& outputPath);
// Makes the folder and every missing folder above it; true when it exists.
bool CreateFolderPath(const std::wstring& path);

// The output paths of a separate run, one per kept input, all fixed before
// anything is written: unique names first, then the input collision.
std::vector<std::wstring> PlanSeparateOutputs(const std::vector<std::wstring>& keptInputs,
                                              const std::vector<std::wstring>& allInputs,
                                              const std::wstring& destination, const std::wstring& extension);

struct StatementRunRequest {
    std::vector<std::wstring> inputs;  // in list order
    std::wstring destination;          // the destination box's text
    fin::ParseOptions parseOptions;
    fin::ConvertOptions convertOptions;
    fin::PdfOptions pdfOptions;
    int outputFormat = 1;  // 0 CSV, 1 PDF report, 2 QBO
    bool merge = false;
};

struct StatementRunResult {
    enum class Outcome { Done, Refused, ReadFailed, NoData, Declined, WriteFailed, OutOfMemory };
    Outcome outcome = Outcome::Refused;
    std::uint64_t transactions = 0;
    int filesWritten = 0;
    int skipped = 0;
    std::vector<std::wstring> outputs;  // written, in order
};

// Called with the bar's position (0..100) before each read and after each write.
using RunProgress = std::function<void(int percent)>;

// The whole run. Texts come from `texts`; every box and question goes through
// `prompt`. Running out of memory ends the run with an error box.
StatementRunResult RunStatementConversion(const StatementRunRequest& request, const RunProgress& progress,
                                          IPrompt& prompt, const locale::LocaleManagerBase& texts);

}  // namespace app
