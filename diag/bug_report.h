// The problem report: its form parts (program facts, the user's note and
// address, the log and up to four crash dumps), its upload, and the road from
// the dialog to the thank-you or failure message. The dialog itself and the
// message boxes are the window layer's, reached through IReportUi.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "diag/report_texts.h"
#include "net/multipart.h"

namespace diag {

inline constexpr std::size_t kReportLogLimit = 2097152;    // the log, 2 MiB
inline constexpr std::size_t kReportDumpLimit = 41943040;  // each dump and all together, 40 MiB
inline constexpr std::size_t kReportMaxDumps = 4;

// Reads a regular file whole; false (and no bytes) when it cannot be read,
// is empty or is larger than limit.
bool ReadWholeFile(const std::wstring& path, std::string& bytes, std::size_t limit);

// "<name> build <kernel release> (<machine>)" from os-release and uname;
// " (<machine>)" alone when os-release gives no name.
std::string GetOsVersionText(const std::string& osReleasePath = "/etc/os-release");

// A stable opaque machine text: a hash of the machine id, never the id itself.
std::string GetMachineHash();

struct ReportInput {
    std::wstring productName;  // the application's name; "Kestovan" when empty
    bool includeDiagnostics = true;
    std::vector<std::wstring> dumps;  // newest first
    std::wstring note;
    std::wstring email;
};

// The parts in their order: product, sku, version, os, hid, note, email,
// dumps_found, then the log and the chosen dumps when diagnostics are included.
std::vector<net::FormPart> ComposeReportParts(const ReportInput& input);

// Composes and posts the report to ReportEndpoint(); the server's answer is not used.
bool ComposeAndUploadReport(const ReportInput& input, std::wstring& error);

// A report of the note alone, without diagnostics or address.
bool SendNoteOnlyReport(const std::wstring& note, std::wstring& error);

// What the user entered when pressing Send.
struct ReportChoice {
    std::wstring note;
    std::wstring email;
    bool includeDiagnostics = true;
};

class IReportUi {
public:
    virtual ~IReportUi() = default;
    // Shows the dialog with the box ticked; nothing when it was cancelled.
    virtual std::optional<ReportChoice> RunDialog(const ReportDialogTexts& texts) = 0;
    // The wait cursor around the upload.
    virtual void SetBusy(bool busy) = 0;
    // An information box (the thanks) or a warning box (the failure).
    virtual void ShowMessage(const std::wstring& text, bool failure) = 0;
};

// The whole road: dialog, upload, message, and what happens to the dumps.
// Sent: every dump is deleted (sent or not). Cancelled after a crash: the
// dumps are deleted too, so the offer does not come again; cancelled from
// the menu: they stay. Failed: they stay, and the message names the log.
void SendBugReport(IReportUi& ui, bool afterCrash, const std::wstring& productName,
                   const locale::LocaleManagerBase& table);

}  // namespace diag
