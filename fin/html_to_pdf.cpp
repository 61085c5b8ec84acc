#include "fin/html_to_pdf.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "fin/fixed_text.h"
#include "fin/pdf_table_writer.h"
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
    while (!getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE || buf.size() > (1u << 20)) return native;
        buf.resize(buf.size() * 2);
    }
    std::string cwd = buf.data();
    if (cwd.empty() || cwd.back() != '/') cwd.push_back('/');
    return cwd + native;
}

std::string FolderOf(const std::string& nativePath) {
    const std::size_t slash = nativePath.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return nativePath.substr(0, slash);
}

std::chrono::milliseconds TimeoutOf(std::int32_t seconds) {
    return std::chrono::milliseconds(seconds > 0 ? std::int64_t(seconds) * 1000 : 0);
}

// Qt makes a runtime folder (XDG_RUNTIME_DIR, or "runtime-<user>" in the
// temporary folder) and leaves it behind; the child's goes inside the private
// folder of its input and is removed with the run. Qt wants it 0700.
class RuntimeFolder {
public:
    explicit RuntimeFolder(const std::string& htmlPath) : path_(FolderOf(htmlPath) + "/xdg-runtime") {
        if (mkdir(path_.c_str(), 0700) != 0 || chmod(path_.c_str(), 0700) != 0) path_.clear();
    }
    ~RuntimeFolder() {
        if (!path_.empty()) platform::RemoveTree(path_);
    }
    RuntimeFolder(const RuntimeFolder&) = delete;
    RuntimeFolder& operator=(const RuntimeFolder&) = delete;

    void AddTo(platform::ProcessSpec& launch) const {
        if (!path_.empty()) launch.extraEnv.push_back("XDG_RUNTIME_DIR=" + path_);
    }

private:
    std::string path_;
};

// The report is self-contained (inline style sheet, no pictures, no script):
// the program may read nothing but the folder of its input.
void AppendSandboxArgs(std::vector<std::string>& args, const std::string& htmlPath) {
    args.insert(args.end(),
                {"--disable-local-file-access", "--allow", FolderOf(htmlPath), "--disable-javascript"});
}

// The program writes "<target>.tmp". It is removed before a run (a file left
// by an earlier run must not count as this run's output) and after a failure.
void RemovePending(const std::string& pending) {
    struct stat st {};
    if (lstat(pending.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) unlink(pending.c_str());
}

// Size of the pending output when it is a regular file that begins with
// "%PDF-"; -1 otherwise.
std::int64_t PendingPdfSize(const std::string& pending) {
    const int fd = open(pending.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st {};
    char head[5] = {};
    const bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                    read(fd, head, sizeof head) == sizeof head &&
                    std::string_view(head, sizeof head) == "%PDF-";
    close(fd);
    return ok ? static_cast<std::int64_t>(st.st_size) : -1;
}

// Moves the pending PDF over the target. Like every output of the engine, a
// target that is not a regular file writable by its mode bits is refused, and
// a replaced target keeps its permission bits.
bool CommitPending(const std::string& pending, const std::string& target, const std::wstring& shownTarget,
                   std::wstring& error) {
    struct stat st {};
    bool ok = true;
    if (lstat(target.c_str(), &st) == 0) {
        const bool writable = (st.st_uid == geteuid())   ? (st.st_mode & S_IWUSR)
                              : (st.st_gid == getegid()) ? (st.st_mode & S_IWGRP)
                                                         : (st.st_mode & S_IWOTH);
        ok = S_ISREG(st.st_mode) && writable;
        if (ok) chmod(pending.c_str(), st.st_mode & 07777);
    }
    if (ok) ok = rename(pending.c_str(), target.c_str()) == 0;
    if (!ok) {
        RemovePending(pending);
        error = L"Cannot replace the output file: " + shownTarget;
    }
    return ok;
}

std::wstring UnsignedText(std::int32_t code) {
    return Int64ToText(static_cast<std::int64_t>(static_cast<std::uint32_t>(code)));
}

}  // namespace

std::wstring FindWkhtmltopdf() { return FindWkhtmltopdf(platform::ProgramFolder()); }

std::wstring FindWkhtmltopdf(const std::wstring& programFolder) {
    if (const char* env = std::getenv("TESSALY_WKHTMLTOPDF"); env && *env && platform::IsExecutableFile(env))
        return platform::FromNativePath(env);
    if (!programFolder.empty()) {
        static const wchar_t* const kBeside[] = {
            L"/tools/wkhtmltopdf",
            L"/third_party/wkhtmltopdf/wkhtmltopdf",
            L"/../../../../distrib/third_party/wkhtmltopdf/wkhtmltopdf",
            L"/../../distrib/third_party/wkhtmltopdf/wkhtmltopdf",
        };
        for (const wchar_t* tail : kBeside) {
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

bool PdfTableWriter::RunWkhtmltopdf(const std::wstring& programPath, const std::wstring& htmlPath,
                                    const std::wstring& pdfPath, const PdfOptions& options, bool landscape,
                                    std::int32_t timeoutSeconds, std::wstring& error) {
    error.clear();
    const std::string html = AbsoluteNative(htmlPath);
    const std::string target = AbsoluteNative(pdfPath);
    const std::string pending = target + ".tmp";

    platform::ProcessSpec launch;
    launch.program = platform::ToNativePath(programPath);
    auto& a = launch.args;
    a.push_back("--quiet");
    AppendSandboxArgs(a, html);
    a.insert(a.end(), {"--page-size", options.paper != 0 ? "Letter" : "A4"});
    a.insert(a.end(), {"--orientation", landscape ? "Landscape" : "Portrait"});
    a.insert(a.end(), {"--margin-top", FormatFixed(options.marginTop, 1) + "mm"});
    a.insert(a.end(), {"--margin-bottom", FormatFixed(options.marginBottom, 1) + "mm"});
    a.insert(a.end(), {"--margin-left", FormatFixed(options.marginLeft, 1) + "mm"});
    a.insert(a.end(), {"--margin-right", FormatFixed(options.marginRight, 1) + "mm"});
    if (options.pageNumbers)
        a.insert(a.end(), {"--footer-font-size", "7", "--footer-center", "[page] / [topage]"});
    a.insert(a.end(), {html, pending});
    launch.extraEnv.push_back(kHeadlessEnv);
    const RuntimeFolder runtime(html);
    runtime.AddTo(launch);

    RemovePending(pending);
    const platform::ProcessResult r = platform::RunProcess(launch, TimeoutOf(timeoutSeconds));
    if (!r.started) {
        error = L"Cannot start wkhtmltopdf: " + programPath;
        return false;
    }
    if (r.timedOut) {
        RemovePending(pending);
        error = L"wkhtmltopdf did not finish within " + Int64ToText(timeoutSeconds) + L" seconds.";
        return false;
    }
    // The exit code does not decide: the program reports blocked or missing
    // resources with a non-zero code although the PDF is complete.
    const std::int32_t code = r.exited ? r.exitCode : 1;
    if (PendingPdfSize(pending) < 0) {
        RemovePending(pending);
        error = L"wkhtmltopdf finished with code " + UnsignedText(code) + L" and produced no PDF.";
        return false;
    }
    return CommitPending(pending, target, pdfPath, error);
}

bool RunHtmlToPdf(const std::wstring& programPath, const std::wstring& htmlPath, const std::wstring& pdfPath,
                  std::int32_t timeoutSeconds, HtmlToPdfResult& result, std::string& error) {
    result = HtmlToPdfResult{};
    error.clear();
    const std::string program = platform::ToNativePath(programPath);
    const std::string html = AbsoluteNative(htmlPath);
    const std::string target = AbsoluteNative(pdfPath);
    const std::string pending = target + ".tmp";
    if (!platform::Exists(program)) {
        error = "wkhtmltopdf not found.";
        return false;
    }
    if (!platform::Exists(html)) {
        error = "HTML input not found.";
        return false;
    }

    platform::ProcessSpec launch;
    launch.program = program;
    launch.args.push_back("--quiet");
    AppendSandboxArgs(launch.args, html);
    launch.args.insert(launch.args.end(), {"--load-error-handling", "ignore", "--load-media-error-handling",
                                           "ignore", html, pending});
    launch.extraEnv.push_back(kHeadlessEnv);
    const RuntimeFolder runtime(html);
    runtime.AddTo(launch);
    launch.workingDir = FolderOf(html);
    launch.captureOutput = true;

    RemovePending(pending);
    platform::ProcessResult r = platform::RunProcess(launch, TimeoutOf(timeoutSeconds));
    if (!r.started) {
        error = "CreateProcess failed for wkhtmltopdf.";
        return false;
    }
    result.errorOutput = std::move(r.output);
    if (r.timedOut) {
        RemovePending(pending);
        result.timedOut = true;
        error = "wkhtmltopdf timed out.";
        return false;
    }
    result.exitCode = r.exited ? r.exitCode : 1;
    const std::int64_t size = PendingPdfSize(pending);
    bool produced = false;
    if (size > 512) {
        result.exitCode = 0;
        produced = true;
    } else if (size >= 0) {
        produced = result.exitCode == 0;
    }
    if (produced) {
        std::wstring replaceError;
        if (CommitPending(pending, target, pdfPath, replaceError)) return true;
        error = platform::WideToUtf8(replaceError);
        return false;
    }
    RemovePending(pending);
    if (result.exitCode == 0) {
        error = "PDF output was not created.";
    } else {
        error = "wkhtmltopdf exited with code " + std::to_string(result.exitCode) + ".";
        if (!result.errorOutput.empty()) error += " Stderr: " + result.errorOutput;
    }
    return false;
}

}  // namespace fin
