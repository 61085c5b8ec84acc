// Launcher of the external PST writer, which builds a PST file from a JSON
// manifest and a seed PST. Nothing in the program calls it yet.
//
// The writer is started with an argument vector (never a shell) as
//   <writer> --manifest <manifest> --seed <seed> --out <target>.tmp
// and its output is read while it runs. Only when it succeeds is the ".tmp"
// renamed over the target, so a failed run leaves the user's file as it was.
#pragma once

#include <string>
#include <vector>

namespace diag {

struct PstWriterJob {
    std::wstring manifestPath;
    std::wstring seedPath;
    std::wstring outputPath;
    std::wstring writerPath;
};

// $KV_PST_WRITER_EXE when it names an existing file, else the first existing
// candidate beside the program; "" when none exists.
std::wstring FindPstWriterExe();
// $KV_PST_WRITER_SEED likewise, else the seed candidates beside the program.
std::wstring FindSeedPst();

// The places looked at after the environment variable, in order.
std::vector<std::wstring> PstWriterCandidates();
std::vector<std::wstring> SeedPstCandidates();

bool CheckPstWriterPrerequisites(const std::wstring& writerPath, const std::wstring& seedPath,
                                 std::string& error);

// Runs the job; a writer that fails with "IOException" in its output is run
// again after 200, 400 and 600 ms. Messages are UTF-8.
bool RunPstWriter(const PstWriterJob& job, std::string& output, std::string& error);

// Append mode: the writer reads the target as its seed and writes the
// temporary PST, which then replaces the target. Otherwise it reads the seed
// and writes the target.
bool RunPstWriterJob(const std::wstring& manifestPath, bool append, const std::wstring& targetPst,
                     const std::wstring& temporaryPst, const std::wstring& seedPst,
                     const std::wstring& writerPath, std::string& error);

}  // namespace diag
