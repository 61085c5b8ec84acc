/*
 * Runs wkhtmltopdf on an HTML file and replaces the target with the PDF it makes. Both runners
 * check the target, make a private folder, build the argument list, run the program under a time
 * limit, look for the PDF signature in the result and only then copy it to the target. The first
 * step that fails ends the run with a message in error. The RenderFolder object holds the rendered
 * file, so it has to live until the copy is done.
 */
#include "fin/html_to_pdf.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "fin/file_io.h"
#include "fin/fixed_text.h"
#include "fin/text.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/process.h"
#include "platform/utf.h"

namespace fin {
namespace {

// Debian's build needs no X server when Qt draws offscreen.
constexpr const char* kHeadlessEnv = "QT_QPA_PLATFORM=offscreen";

// An absolute native path, so that no path can be taken for an option and the
// working folder does not matter.
std::string AbsoluteNative(const std::wstring& path) {
    std::string native = platform::ToNativePath(path);
    if (!native.empty() && native[0] == '/') return native;
    std::vector<char> buf(4096);
    // getcwd fails with ERANGE when the buffer is too small, so the buffer doubles from 4096 bytes
    // up to 2 MiB. Past that, or on another error, the relative path is returned unchanged.
    while (!getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE || buf.size() > (1u << 20)) return native;
        buf.resize(buf.size() * 2);
    }
    std::string cwd = buf.data();
    // The root folder already ends in a slash; without this test the result would begin with two.
    if (cwd.empty() || cwd.back() != '/') cwd.push_back('/');
    return cwd + native;
}

std::string FolderOf(const std::string& nativePath) {
    // "r.pdf" gives ".", "/r.pdf" gives "/" and "/tmp/r.pdf" gives "/tmp". The root needs its own
    // case because cutting at position 0 would leave empty text.
    const std::size_t slash = nativePath.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return nativePath.substr(0, slash);
}

std::chrono::milliseconds TimeoutOf(std::int32_t seconds) {
    // Widened to 64 bits before the multiplication: from 2147484 seconds on, the milliseconds no
    // longer fit 32 bits. Zero and negative limits both become 0.
    return std::chrono::milliseconds(seconds > 0 ? std::int64_t(seconds) * 1000 : 0);
}

// The report is self-contained (inline style sheet, no pictures, no script):
// the program may read nothing but the folder of its input.
void AppendSandboxArgs(std::vector<std::string>& args, const std::string& htmlPath) {
    args.insert(args.end(),
                {"--disable-local-file-access", "--allow", FolderOf(htmlPath), "--disable-javascript"});
}

// Size of the rendered file when it is a regular file that begins with
// "%PDF-"; -1 otherwise.
std::int64_t PdfSize(const std::string& path) {
    // O_NOFOLLOW makes a symbolic link fail to open, and O_NONBLOCK keeps the call from waiting on
    // a FIFO that has no writer.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st {};
    char head[5] = {};
    // The order matters: nothing is read until fstat has shown a regular file. A file of fewer
    // than five bytes gives a short read and so counts as no PDF.
    const bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                    read(fd, head, sizeof head) == sizeof head &&
                    std::string_view(head, sizeof head) == "%PDF-";
    close(fd);
    return ok ? static_cast<std::int64_t>(st.st_size) : -1;
}

// The run's private folder: the program writes "report.pdf" here and its
// runtime folder lives here, so nothing it makes lands beside the target or
// stays in the temporary folder.
class RenderFolder {
public:
    // ReportTempRoot runs before the folder is made, so leftovers of killed runs are swept first.
    RenderFolder() : folder_(platform::ProcessTempPrefix(kReportRenderPrefix), ReportTempRoot()) {
        if (!folder_.ok()) return;
        // An empty runtime_ is the sign of failure that ok() tests. It stays empty when the
        // temporary folder is missing and is cleared when mkdir or chmod fails. The chmod is there
        // because the umask can take bits from the mode given to mkdir.
        runtime_ = folder_.path() + "/run";
        // Qt wants its runtime folder 0700.
        if (mkdir(runtime_.c_str(), 0700) != 0 || chmod(runtime_.c_str(), 0700) != 0) runtime_.clear();
        pdf_ = folder_.path() + "/report.pdf";
    }

    bool ok() const { return !runtime_.empty(); }
    const std::string& Pdf() const { return pdf_; }

    // The program, its sandbox and the environment it runs in.
    platform::ProcessCommand Launch(const std::wstring& programPath, const std::string& html) const {
        platform::ProcessCommand launch;
        launch.program = platform::ToNativePath(programPath);
        // Options come first. The callers append their own and end with the input and output
        // paths, the order that wkhtmltopdf expects.
        launch.args.push_back("--quiet");
        AppendSandboxArgs(launch.args, html);
        launch.extraEnv = {kHeadlessEnv, "XDG_RUNTIME_DIR=" + runtime_};
        launch.dieWithParent = true;
        return launch;
    }

private:
    platform::TempFolder folder_;
    std::string runtime_, pdf_;
};

std::wstring UnsignedText(std::int32_t code) {
    // The cast through uint32_t shows a negative code as its unsigned value: -1 becomes
    // 4294967295.
    return Int64ToText(static_cast<std::int64_t>(static_cast<std::uint32_t>(code)));
}

}  // namespace

std::string ReportTempRoot() {
    std::string root = platform::TempRoot();
    if (!platform::IsValidUtf8(root)) root = "/tmp";
    for (const char* prefix : {kReportHtmlPrefix, kReportRenderPrefix})
        platform::SweepStaleTempFolders(root, prefix);
    return root;
}

bool CheckPdfTarget(const std::wstring& pdfPath, std::wstring& error) {
    const std::string target = platform::ToNativePath(pdfPath);
    const std::string folder = FolderOf(target);
    // Tested on the native path, since an empty path or one ending in a slash names no file that
    // could be replaced.
    if (target.empty() || target.back() == '/' || platform::IsDirectory(target)) {
        error = L"Cannot replace the output file: " + pdfPath;
        return false;
    }
    // For a bare file name FolderOf gives ".", so the current folder is the one tested.
    if (!platform::IsDirectory(folder)) {
        error = L"The folder of the output file does not exist: " + platform::FromNativePath(folder);
        return false;
    }
    platform::RemoveStalePending(target);  // one that stays makes the copy fail with its own error
    return true;
}

std::wstring FindWkhtmltopdf() { return FindWkhtmltopdf(platform::ProgramFolder()); }

std::wstring FindWkhtmltopdf(const std::wstring& programFolder) {
    // A variable that is set but names no executable file is passed over without a message, and
    // the search goes on.
    if (const char* env = std::getenv("TESSALY_WKHTMLTOPDF"); env && *env && platform::IsExecutableFile(env))
        return platform::FromNativePath(env);
    if (!programFolder.empty()) {
        // The order is the priority: the first executable file found wins.
        static const wchar_t* const kBeside[] = {
            L"/tools/wkhtmltopdf",
            L"/third_party/wkhtmltopdf/wkhtmltopdf",
            L"/../../../../distrib/third_party/wkhtmltopdf/wkhtmltopdf",
            L"/../../distrib/third_party/wkhtmltopdf/wkhtmltopdf",
        };
        for (const wchar_t* tail : kBeside) {
            // The ".." parts are folded by text alone. With the program in /a/b/c/d/e the third
            // entry becomes /a/distrib/third_party/wkhtmltopdf/wkhtmltopdf.
            const std::filesystem::path candidate =
                std::filesystem::path(platform::ToNativePath(programFolder + tail)).lexically_normal();
            if (platform::IsExecutableFile(candidate.native()))
                return platform::FromNativePath(candidate.native());
        }
    }
    return platform::FromNativePath(platform::FindOnPath("wkhtmltopdf"));
}

std::wstring QuoteArgument(std::wstring_view text) {
    std::wstring out;
    out.reserve(text.size() + 2);
    out.push_back(L'"');
    for (wchar_t c : text) {
        if (c == L'"') out.push_back(L'\\');
        out.push_back(c);
    }
    out.push_back(L'"');
    return out;
}

std::wstring QuoteCommandLineArg(std::wstring_view text) {
    if (text.empty() || text.find_first_of(L" \t\"") == std::wstring_view::npos) return std::wstring(text);
    return QuoteArgument(text);
}

bool RunWkhtmltopdf(const std::wstring& programPath, const std::wstring& htmlPath,
                    const std::wstring& pdfPath, const PdfOptions& options, bool landscape,
                    std::int32_t timeoutSeconds, std::wstring& error) {
    error.clear();
    if (!CheckPdfTarget(pdfPath, error)) return false;
    const RenderFolder folder;
    if (!folder.ok()) {
        error = L"Cannot create a temporary folder for the report.";
        return false;
    }
    const std::string html = AbsoluteNative(htmlPath);
    platform::ProcessCommand launch = folder.Launch(programPath, html);
    auto& a = launch.args;
    // Paper 0 is A4; every other value gives Letter.
    a.insert(a.end(), {"--page-size", options.paper != 0 ? "Letter" : "A4"});
    a.insert(a.end(), {"--orientation", landscape ? "Landscape" : "Portrait"});
    // One decimal and a unit, so a margin of 10 is passed as "10.0mm" under every locale.
    a.insert(a.end(), {"--margin-top", FormatFixed(options.marginTop, 1) + "mm"});
    a.insert(a.end(), {"--margin-bottom", FormatFixed(options.marginBottom, 1) + "mm"});
    a.insert(a.end(), {"--margin-left", FormatFixed(options.marginLeft, 1) + "mm"});
    a.insert(a.end(), {"--margin-right", FormatFixed(options.marginRight, 1) + "mm"});
    if (options.pageNumbers)
        a.insert(a.end(), {"--footer-font-size", "7", "--footer-center", "[page] / [topage]"});
    a.insert(a.end(), {html, folder.Pdf()});

    const platform::ProcessResult r = platform::RunProcess(launch, TimeoutOf(timeoutSeconds));
    // Tested first, because the other fields of the result describe a process that ran.
    if (!r.started) {
        error = L"Cannot start wkhtmltopdf: " + programPath;
        return false;
    }
    // Decided before the file is looked at: a program stopped in the middle may leave a partial
    // file that already begins with "%PDF-".
    if (r.timedOut) {
        error = L"wkhtmltopdf did not finish within " + Int64ToText(timeoutSeconds) + L" seconds.";
        return false;
    }
    // The exit code does not decide: the program reports blocked or missing
    // resources with a non-zero code although the PDF is complete.
    if (PdfSize(folder.Pdf()) < 0) {
        // A process that did not exit by itself has no exit code of its own, so 1 is shown.
        error = L"wkhtmltopdf finished with code " + UnsignedText(r.exited ? r.exitCode : 1) +
                L" and produced no PDF.";
        return false;
    }
    return CopyFileAtomic(platform::FromNativePath(folder.Pdf()), pdfPath, error);
}

bool RunHtmlToPdf(const std::wstring& programPath, const std::wstring& htmlPath, const std::wstring& pdfPath,
                  std::int32_t timeoutSeconds, HtmlToPdfResult& result, std::wstring& error) {
    // Reset first, so that a result object used twice does not carry an old code or old output
    // into an early return.
    result = HtmlToPdfResult{};
    error.clear();
    const std::string html = AbsoluteNative(htmlPath);
    if (!platform::Exists(platform::ToNativePath(programPath))) {
        error = L"wkhtmltopdf not found.";
        return false;
    }
    if (!platform::Exists(html)) {
        error = L"HTML input not found.";
        return false;
    }
    if (!CheckPdfTarget(pdfPath, error)) return false;
    const RenderFolder folder;
    if (!folder.ok()) {
        error = L"Cannot create a temporary folder for the report.";
        return false;
    }
    platform::ProcessCommand launch = folder.Launch(programPath, html);
    launch.args.insert(launch.args.end(), {"--load-error-handling", "ignore", "--load-media-error-handling",
                                           "ignore", html, folder.Pdf()});
    // The input path was made absolute above, so it still resolves from this working folder.
    launch.workingDir = FolderOf(html);
    launch.captureOutput = true;

    platform::ProcessResult r = platform::RunProcess(launch, TimeoutOf(timeoutSeconds));
    if (!r.started) {
        error = L"Cannot start wkhtmltopdf: " + programPath;
        return false;
    }
    // Taken before the time-out test, so the caller gets the output of a stopped run too. r.output
    // must not be read after this move.
    result.errorOutput = std::move(r.output);
    if (r.timedOut) {
        result.timedOut = true;
        error = L"wkhtmltopdf timed out.";
        return false;
    }
    // Without an exit code the run counts as failed with 1, and a small PDF from it is then
    // refused.
    result.exitCode = r.exited ? r.exitCode : 1;
    // A PDF of some size is complete whatever the code says; a small one only with code 0.
    const std::int64_t size = PdfSize(folder.Pdf());
    // Code 1 with a PDF of 20000 bytes becomes 0 and is copied; code 1 with 400 bytes stays 1 and
    // fails; code 0 with 400 bytes is copied. PdfSize gives -1 for no PDF, which passes neither
    // test.
    if (size > 512) result.exitCode = 0;
    if (size >= 0 && result.exitCode == 0)
        return CopyFileAtomic(platform::FromNativePath(folder.Pdf()), pdfPath, error);
    // Code 0 gets here only when PdfSize found no PDF.
    if (result.exitCode == 0) {
        error = L"PDF output was not created.";
    } else {
        error = L"wkhtmltopdf exited with code " + Int64ToText(result.exitCode) + L".";
        if (!result.errorOutput.empty()) error += L" Stderr: " + platform::Utf8ToWide(result.errorOutput);
    }
    return false;
}

}  // namespace fin
