/*
 * Gathers facts about the program and the machine, the user's note and, if agreed to, the log and
 * some crash dumps, and posts them as one multipart form. SendBugReport drives the whole exchange:
 * it lists the dumps, runs the dialog, fills a ReportInput from the answer and hands it to
 * ComposeAndUploadReport, which builds the parts and sends them. The result decides which message
 * is shown and whether the dumps are deleted. SendNoteOnlyReport takes the same upload path
 * without a dialog. Files that cannot be read are left out of the report and do not stop it.
 */
#include "diag/bug_report.h"

#include <sys/utsname.h>

#include "diag/crash_dumps.h"
#include "diag/diag_log.h"
#include "diag/report_upload.h"
#include "diag/sha1.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/utf.h"

namespace diag {
namespace {

std::string Utf8(const std::wstring& text) { return platform::WideToUtf8(text); }

std::string FirstLine(std::string text) {
    const std::size_t end = text.find_first_of("\r\n");
    if (end != std::string::npos) text.resize(end);
    return text;
}

// The value of KEY=value in an os-release file, quotes and escapes removed.
std::string OsReleaseValue(const std::string& path, std::string_view key) {
    std::string bytes;
    if (platform::ReadFile(path, bytes, 65536) != platform::ReadResult::Ok) return {};
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t end = bytes.find('\n', at);
        if (end == std::string::npos) end = bytes.size();
        std::string_view line(bytes.data() + at, end - at);
        // Passes the newline; after a last line without one this lands beyond the end and stops
        // the loop.
        at = end + 1;
        // The key must start the line and be followed at once by "=", so NAME matches neither
        // PRETTY_NAME=x nor NAME_X=x. The length test comes first so that line[key.size()] exists.
        if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != '=')
            continue;
        std::string_view value = line.substr(key.size() + 1);
        // Needs two characters, so that a lone quote is not taken as both the opening and the
        // closing one.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        std::string out;
        for (std::size_t i = 0; i < value.size(); ++i) {
            // Drops the backslash and keeps the character after it, so a\$b becomes a$b; a
            // backslash at the very end stays.
            if (value[i] == '\\' && i + 1 < value.size()) ++i;
            out.push_back(value[i]);
        }
        return out;
    }
    return {};
}

// With five or more dumps: the newest and the three oldest; else all.
std::vector<std::wstring> ChooseDumps(const std::vector<std::wstring>& dumps) {
    if (dumps.size() < 5) return dumps;
    // The list is newest first, so the oldest are at its end: of 7 dumps, those at 0, 4, 5 and 6
    // are taken.
    return {dumps.front(), dumps[dumps.size() - 3], dumps[dumps.size() - 2], dumps.back()};
}

std::wstring BaseName(const std::wstring& path) {
    const std::size_t slash = path.rfind(L'/');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool ReadWholeFile(const std::wstring& path, std::string& bytes, std::size_t limit) {
    bytes.clear();
    if (platform::ReadFile(platform::ToNativePath(path), bytes, limit) == platform::ReadResult::Ok &&
        !bytes.empty())
        return true;
    // Drops whatever a failed read may have left, so that false goes with no bytes.
    bytes.clear();
    return false;
}

std::string GetOsVersionText(const std::string& osReleasePath) {
    std::string name = OsReleaseValue(osReleasePath, "PRETTY_NAME");
    // NAME is the fallback when PRETTY_NAME is absent or empty.
    if (name.empty()) name = OsReleaseValue(osReleasePath, "NAME");
    utsname u{};
    const bool haveUname = uname(&u) == 0;
    std::string text;
    if (!name.empty()) text = name + " build " + (haveUname ? u.release : "");
    return text + " (" + (haveUname ? u.machine : "unknown") + ")";
}

std::string GetMachineHash() {
    std::string id;
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        // The second path is tried when the first cannot be read or its first line is empty;
        // clearing id keeps a failed try from being used as the id.
        if (platform::ReadFile(path, id, 4096) == platform::ReadResult::Ok && !FirstLine(id).empty()) break;
        id.clear();
    }
    id = FirstLine(id);
    if (id.empty()) return "unknown";
    // Keyed by the program, so that the text cannot be matched with other uses of the id.
    const std::string keyed = "kestovan-report:" + id;
    const Sha1Hash hash = Sha1Digest(keyed.data(), keyed.size());
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    // Two lower-case digits per byte, high half first: 0xa7 gives "a7". A SHA-1 digest of 20 bytes
    // thus makes 40 characters.
    for (std::uint8_t b : hash) {
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 0x0F]);
    }
    return out;
}

std::vector<net::FormPart> ComposeReportParts(const ReportInput& input) {
    using net::FormPart;
    std::string log;
    // The result is not checked: a failed read leaves log empty, and then the log part is left out
    // below.
    if (input.includeDiagnostics) ReadWholeFile(GetDiagLogPath(), log, kReportLogLimit);

    std::vector<FormPart> parts;
    parts.push_back(
        FormPart::Value("product", input.productName.empty() ? "Kestovan" : Utf8(input.productName)));
    parts.push_back(FormPart::Value("sku", Utf8(GetExeBaseName())));
    parts.push_back(FormPart::Value("version", Utf8(GetProgramVersion())));
    parts.push_back(FormPart::Value("os", GetOsVersionText()));
    parts.push_back(FormPart::Value("hid", GetMachineHash()));
    parts.push_back(FormPart::Value("note", Utf8(input.note)));
    parts.push_back(FormPart::Value("email", Utf8(input.email)));
    // Counts the dumps passed in, not those attached, so the two can differ when some are left out
    // below.
    parts.push_back(FormPart::Value("dumps_found", std::to_string(input.dumps.size())));
    if (!log.empty()) parts.push_back(FormPart::File("log", "kestovan.log", "text/plain", std::move(log)));
    if (!input.includeDiagnostics) return parts;

    std::size_t attached = 0, total = 0;
    for (const std::wstring& path : ChooseDumps(input.dumps)) {
        if (attached >= kReportMaxDumps) break;
        std::string bytes;
        // A dump that is unreadable, empty or over the limit by itself is skipped without using up
        // any of the total.
        if (!ReadWholeFile(path, bytes, kReportDumpLimit)) continue;
        total += bytes.size();
        // The first dump that takes the sum over the limit ends the loop, and later, smaller ones
        // are not tried. With 25, 10 and 8 MiB the sum reaches 43, so two are attached.
        if (total > kReportDumpLimit) break;
        ++attached;
        // Numbered by what was attached, so skipped dumps leave no gap: dump, dump2, dump3.
        const std::string name = attached == 1 ? "dump" : "dump" + std::to_string(attached);
        parts.push_back(
            FormPart::File(name, Utf8(BaseName(path)), "application/octet-stream", std::move(bytes)));
    }
    return parts;
}

bool ComposeAndUploadReport(const ReportInput& input, std::wstring& error) {
    std::string response;
    return PostMultipartForm(ReportEndpoint(), ComposeReportParts(input), response, error, ReportUserAgent());
}

bool SendNoteOnlyReport(const std::wstring& note, std::wstring& error) {
    ReportInput input;
    // Must be set, since the default of true would attach the log.
    input.includeDiagnostics = false;
    input.note = note;
    return ComposeAndUploadReport(input, error);
}

void SendBugReport(IReportUi& ui, bool afterCrash, const std::wstring& productName,
                   const locale::LocaleManagerBase& table) {
    const std::wstring logPath = GetDiagLogPath();
    const std::vector<std::wstring> dumps = ListCrashDumps();
    const std::optional<ReportChoice> choice =
        ui.RunDialog(MakeReportDialogTexts(table, afterCrash, !dumps.empty()));
    if (!choice) {
        // The user declined the offer after a crash: it is not made again.
        if (afterCrash && !dumps.empty()) DeleteCrashDumps();
        return;
    }
    ReportInput input;
    input.productName = productName;
    input.includeDiagnostics = choice->includeDiagnostics;
    // Without diagnostics the list stays empty, so dumps_found reports 0 even when dumps exist.
    if (choice->includeDiagnostics) input.dumps = dumps;
    input.note = choice->note;
    input.email = choice->email;

    ui.SetBusy(true);
    std::wstring error;
    const bool sent = ComposeAndUploadReport(input, error);
    ui.SetBusy(false);
    if (sent) {
        // Scans the folder afresh, so a dump written since the list was taken goes too.
        DeleteCrashDumps();
        ui.ShowMessage(ReportThanksText(table), false);
    } else {
        ui.ShowMessage(ReportFailedText(table, error, logPath), true);
    }
}

}  // namespace diag
