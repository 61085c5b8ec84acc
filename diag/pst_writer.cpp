/*
 * Finds the external writer and its seed, runs the writer as a child process and puts its result
 * in place. RunPstWriterJob maps append or create mode to a PstWriterJob, and RunPstWriter checks
 * the inputs, lets the writer fill a ".tmp" file beside the output and renames that file once the
 * run has succeeded. In append mode a second replacement, MoveReplacing, brings the finished
 * temporary PST over the target. Paths are wide strings at the interface and become native strings
 * for file and process calls.
 */
#include "diag/pst_writer.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/file.h"
#include "platform/path.h"
#include "platform/process.h"
#include "platform/utf.h"

namespace diag {
namespace {

namespace fs = std::filesystem;

// Begins with a full stop because it is appended to messages that end in a path.
constexpr char kQuarantineHint[] = ". If the file was there before, check the antivirus quarantine.";

std::string Utf8(const std::wstring& path) { return platform::WideToUtf8(path); }

// Makes the path absolute against the current directory and folds ".." by text alone, without
// following symbolic links: "/opt/kv/bin/../../distrib/tools" becomes "/opt/distrib/tools". If the
// absolute path cannot be formed, the input comes back unchanged.
std::wstring FullPath(const std::wstring& path) {
    std::error_code ec;
    const fs::path full = fs::absolute(fs::path(platform::ToNativePath(path)), ec);
    return ec ? path : platform::FromNativePath(full.lexically_normal().string());
}

bool FileExists(const std::wstring& path) {
    return !path.empty() && platform::IsRegularFile(platform::ToNativePath(path));
}

// A variable that is unset, empty or names no regular file is passed over silently and the
// candidates are tried in their order. The result is a full path, or empty when nothing was found.
std::wstring FindFile(const char* variable, const std::vector<std::wstring>& candidates) {
    if (const char* value = std::getenv(variable); value && *value) {
        const std::wstring full = FullPath(platform::FromNativePath(value));
        if (FileExists(full)) return full;
    }
    for (const std::wstring& candidate : candidates) {
        const std::wstring full = FullPath(candidate);
        if (FileExists(full)) return full;
    }
    return {};
}

std::vector<std::wstring> BesideProgram(std::initializer_list<const wchar_t*> names) {
    std::vector<std::wstring> out;
    const std::wstring folder = platform::ProgramFolder();
    if (folder.empty()) return out;  // never fall back to paths under "/"
    for (const wchar_t* name : names) out.push_back(platform::JoinPath(folder, name));
    return out;
}

std::string Joined(const std::vector<std::wstring>& paths) {
    std::string out;
    for (const std::wstring& p : paths) {
        if (!out.empty()) out += " | ";
        out += Utf8(p);
    }
    return out;
}

// Replaces the target by the source; across file systems by a copy beside the
// target that is renamed over it.
bool MoveReplacing(const std::string& source, const std::string& target) {
    // Within one file system rename swaps the target in a single step, so a reader sees either the
    // old file or the new one.
    if (std::rename(source.c_str(), target.c_str()) == 0) return true;
    // Only EXDEV, a rename across file systems, is worth a copy; other errors would not be cured
    // by one.
    if (errno != EXDEV) return false;
    // The copy lies beside the target, so the last step is again a rename within one file system
    // and a broken copy never touches the target.
    const std::string staging = target + ".tmp";
    std::error_code ec;
    fs::copy_file(source, staging, fs::copy_options::overwrite_existing, ec);
    if (ec || std::rename(staging.c_str(), target.c_str()) != 0) {
        fs::remove(staging, ec);
        return false;
    }
    // A source that cannot be deleted does not count as a failure, since the target is already
    // replaced.
    fs::remove(source, ec);
    return true;
}

// The word has 11 letters, so an output of 10 bytes or fewer cannot hold it; leaving early also
// keeps the unsigned size() - 10 from wrapping.
bool MentionsIoException(const std::string& output) {
    if (output.size() <= 10) return false;
    const auto at = output.find("IOException");
    return at != std::string::npos && at < output.size() - 10;
}

}  // namespace

std::vector<std::wstring> PstWriterCandidates() {
    return BesideProgram({L"tools/pst_writer", L"../../distrib/tools/pst_writer"});
}

std::vector<std::wstring> SeedPstCandidates() {
    return BesideProgram({L"tools/seed_empty.pst", L"tools/seed.pst", L"tools/seed_fixture.pst"});
}

std::wstring FindPstWriterExe() { return FindFile("KV_PST_WRITER_EXE", PstWriterCandidates()); }
std::wstring FindSeedPst() { return FindFile("KV_PST_WRITER_SEED", SeedPstCandidates()); }

bool CheckPstWriterPrerequisites(const std::wstring& writerPath, const std::wstring& seedPath,
                                 std::string& error) {
    // An empty path means that the search found nothing, so the message lists the places searched;
    // a path that was given but does not exist is named by itself.
    if (writerPath.empty()) {
        error = "pst_writer not found. Looked in: " + Joined(PstWriterCandidates()) + kQuarantineHint;
        return false;
    }
    if (!FileExists(writerPath)) {
        error = "pst_writer not found: " + Utf8(writerPath) + kQuarantineHint;
        return false;
    }
    if (seedPath.empty()) {
        error = "Seed PST not found. Looked in: " + Joined(SeedPstCandidates()) + ".";
        return false;
    }
    if (!FileExists(seedPath)) {
        error = "Seed PST not found: " + Utf8(seedPath) + ".";
        return false;
    }
    return true;
}

bool RunPstWriter(const PstWriterJob& job, std::string& output, std::string& error) {
    output.clear();
    error.clear();
    if (!CheckPstWriterPrerequisites(job.writerPath, job.seedPath, error)) return false;
    if (!FileExists(job.manifestPath)) {
        error = "Manifest JSON not found.";
        return false;
    }
    if (job.outputPath.empty()) {
        error = "Output PST path is empty.";
        return false;
    }
    const std::string target = platform::ToNativePath(job.outputPath);
    const fs::path folder = fs::path(target).parent_path();
    std::error_code ec;
    // An output path without a folder part skips this step, and the file lands in the current
    // directory.
    if (!folder.empty() && !fs::is_directory(folder, ec) && (!fs::create_directories(folder, ec) || ec)) {
        error = "Unable to create output directory for PST.";
        return false;
    }
    const std::string staging = target + ".tmp";

    platform::ProcessCommand launch;
    launch.program = platform::ToNativePath(job.writerPath);
    launch.args = {"--manifest", platform::ToNativePath(job.manifestPath),
                   "--seed",     platform::ToNativePath(job.seedPath),
                   "--out",      staging};
    launch.captureOutput = true;

    // The wait doubles as the attempt counter: failures at 200, 400 and 600 sleep that long and
    // run again, while at 800 the failure is final. That makes at most four runs and 1200 ms of
    // waiting.
    for (int waitMs = 200;; waitMs += 200) {
        // Cleared for each run, so the caller gets the output of the last attempt only.
        output.clear();
        // A file left by an earlier run must go first, or the existence check after a zero exit
        // code could take it for this run's result.
        fs::remove(staging, ec);
        // No time-out: the writer runs until it ends.
        const platform::ProcessResult run = platform::RunProcess(launch, std::chrono::milliseconds(0));
        // A failed start is final and is not tried again.
        if (!run.started) {
            error = run.startError.rfind("pipe", 0) == 0 ? "Cannot make a pipe for pst_writer."
                                                         : "Cannot start pst_writer.";
            return false;
        }
        output = run.output;
        while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
        // A writer ended by a signal gets the shell's convention: signal 9 gives 137. It is
        // therefore never 0 and takes the failure path.
        const int code = run.exited ? run.exitCode : 128 + run.termSignal;
        if (code == 0) {
            if (!platform::IsRegularFile(staging)) {
                error = "pst_writer reported success but did not create the output PST.";
                return false;
            }
            if (std::rename(staging.c_str(), target.c_str()) != 0) {
                fs::remove(staging, ec);
                error = "Cannot finalize output PST chunk.";
                return false;
            }
            return true;
        }
        fs::remove(staging, ec);
        if (MentionsIoException(output) && waitMs < 800) {
            std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
            continue;
        }
        error = "pst_writer exited with code " + std::to_string(code);
        if (!output.empty()) error += ": " + output;
        return false;
    }
}

bool RunPstWriterJob(const std::wstring& manifestPath, bool append, const std::wstring& targetPst,
                     const std::wstring& temporaryPst, const std::wstring& seedPst,
                     const std::wstring& writerPath, std::string& error) {
    PstWriterJob job;
    job.manifestPath = manifestPath;
    job.writerPath = writerPath;
    // Appending reads the target as the seed and writes elsewhere, so the target stays whole until
    // the new PST is complete; the seedPst argument is unused then.
    job.seedPath = append ? targetPst : seedPst;
    job.outputPath = append ? temporaryPst : targetPst;
    std::string output;
    if (!RunPstWriter(job, output, error)) return false;
    // If this fails, the target keeps its old content and the temporary PST is left where it is.
    if (append && !MoveReplacing(platform::ToNativePath(temporaryPst), platform::ToNativePath(targetPst))) {
        error = "Cannot finalize output PST chunk.";
        return false;
    }
    return true;
}

}  // namespace diag
