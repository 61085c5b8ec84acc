// A user's conversion as it runs: a fresh process reads, parses, normalises
// and validates the 200,000-transaction statement, or writes it as CSV or QBO.
// Each figure is the best of several runs, each run a child process of its
// own, so that no warm memory of an earlier run counts. Beside them: Python's
// csv module writing the same rows, the 4x linearity ratio, and a batch of
// small files read one after another against the same files in threads.
//
//   statement_run_bench [--runs=N]
//   statement_run_bench --make-statement <path> <transactions>   (a file for hyperfine)
//   statement_run_bench --read-child <path>                      (one run)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "fin/file_io.h"
#include "fin/reader.h"
#include "fin/validate.h"
#include "fin/writer.h"
#include "peak_memory.h"
#include "platform/process.h"
#include "statement_file.h"

namespace {

// Times whole conversions by starting this same program again in child modes and reading the line
// of figures each child prints. main writes the statement files to a temporary folder, then Best
// runs a child several times through Run, parses three fields from its output and keeps the best
// times and the highest second field. The child functions and the Python script share that
// three-field format, so a change to it has to be made in all of them and in Best. The CSV child
// must run before Python, which reads the file it wrote.
constexpr int kBatchFiles = 100;
constexpr int kBatchTransactions = 2000;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Widens char by char, which is right for ASCII paths.
std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

using bench::PeakKib;

// What a conversion does before it writes.
bool ReadStatement(const std::string& path, fin::StatementSet& set) {
    std::string bytes;
    std::wstring error;
    if (!fin::ReadWholeFile(Wide(path), bytes, error)) return false;
    if (!fin::MakeSgmlOfxParser()->Parse(bytes, Wide(path), fin::ParseOptions{}, set, error)) return false;
    // Validation sees the set after normalising, as the timed conversion does; both count towards
    // the read time.
    set.Normalize();
    fin::Validate(set);
    return true;
}

// Children print one line of figures on stdout.
int ReadChild(const std::string& path) {
    // The clock starts inside the process, so program start-up shows only in the wall time that
    // Run measures.
    const auto t0 = Clock::now();
    fin::StatementSet set;
    const bool ok = ReadStatement(path, set);
    const double s = Seconds(t0);
    // The set is still alive here. A failed read also gives exit code 1, which makes Run return
    // nothing and Best report no figures.
    std::printf("%.6f %ld %u\n", s, PeakKib(), ok ? set.CountTransactions() : 0u);
    return ok ? 0 : 1;
}

int WriteChild(const std::string& path, const std::string& format, const std::string& out) {
    fin::StatementSet set;
    // Reading is finished before the clock starts, so the time is that of Write alone; the peak
    // covers both.
    if (!ReadStatement(path, set)) return 1;
    // Any format other than "csv" selects the QBO writer.
    const auto writer = format == "csv" ? fin::MakeCsvWriter() : fin::MakeQboWriter();
    const auto t0 = Clock::now();
    std::wstring error;
    std::uint32_t count = 0;
    fin::ConvertOptions options;
    // The same bank name and FID that MakeStatement puts into the file.
    options.bankIdentity = fin::InstitutionBlock{L"TALLOWCREEK", L"4417", L"4417", L"", L"Tallow Creek Bank"};
    const bool ok = writer->Write(set, options, Wide(out), error, &count);
    const double s = Seconds(t0);
    std::printf("%.6f %ld %u\n", s, PeakKib(), ok ? count : 0u);
    return ok ? 0 : 1;
}

int BatchChild(const std::string& folder, bool threads) {
    std::vector<std::string> paths;
    // The names must match those main gives the batch files.
    for (int i = 0; i < kBatchFiles; ++i) paths.push_back(folder + "/batch" + std::to_string(i) + ".ofx");
    std::atomic<unsigned> total{0};
    std::atomic<int> next{0};
    std::atomic<long> perFileNs{0};
    const auto work = [&] {
        // fetch_add hands each index to exactly one worker, and a worker stops once its index is
        // past the last file. Run directly, the same loop simply goes through the files in order.
        for (int i; (i = next.fetch_add(1)) < kBatchFiles;) {
            const auto t = Clock::now();
            {
                // The inner block frees the set before the file's time is taken, so freeing counts
                // as part of the file.
                fin::StatementSet set;
                if (ReadStatement(paths[std::size_t(i)], set)) total += set.CountTransactions();
            }
            perFileNs += long(Seconds(t) * 1e9);
        }
    };
    const auto t0 = Clock::now();
    if (threads) {
        std::vector<std::thread> pool;
        // hardware_concurrency may return 0 when the number is unknown; the lower bound keeps at
        // least two threads.
        const unsigned n = std::max(2u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < n; ++i) pool.emplace_back(work);
        for (std::thread& t : pool) t.join();
    } else {
        work();
    }
    // Taken after all threads have joined, so this is the wall time of the whole batch. The second
    // field printed below is in microseconds, which main turns into milliseconds or seconds.
    const double s = Seconds(t0);
    // The summed time of the files stands in for the peak memory field.
    std::printf("%.6f %ld %u\n", s, perFileNs.load() / 1000, total.load());
    return 0;
}

// Runs a program with the given arguments; its stdout, and the wall time from
// spawn to exit.
std::string Run(const std::vector<std::string>& args, double* wall) {
    if (args.empty()) return {};
    platform::ProcessCommand child;
    // A bare name such as python3 is looked up on PATH; anything with a slash is used as it is.
    child.program = args[0].find('/') == std::string::npos ? platform::FindOnPath(args[0]) : args[0];
    child.args.assign(args.begin() + 1, args.end());
    child.captureOutput = true;
    const auto t0 = Clock::now();
    const platform::ProcessResult r = platform::RunProcess(child, std::chrono::milliseconds(0));
    if (wall) *wall = Seconds(t0);
    // Empty output stands for any failure, and Best cannot parse three fields from it.
    if (!r.exited || r.exitCode != 0) return {};
    return r.output;
}

// The start values of 1e30 are replaced by the first run, so the times mean something only when ok
// is true.
struct Figures {
    double seconds = 1e30;  // inside the child, best run
    double wall = 1e30;     // spawn to exit, best run
    long peakKib = 0;       // highest over the runs
    long bestRunField = 0;  // the second field of the best run
    unsigned count = 0;
    bool ok = false;
};

// seconds and wall are minimised separately and may come from different runs; count is that of the
// last run.
Figures Best(const std::vector<std::string>& args, int runs) {
    Figures best;
    for (int i = 0; i < runs; ++i) {
        double wall = 0;
        const std::string out = Run(args, &wall);
        double s = 0;
        long kib = 0;
        unsigned count = 0;
        // One failed run discards the results of all the others, so ok means that every run
        // succeeded.
        if (std::sscanf(out.c_str(), "%lf %ld %u", &s, &kib, &count) != 3) return Figures{};
        best.ok = true;
        // Has to come before seconds is updated, as afterwards s could never be the smaller. With
        // runs of 0.30 and 0.25 s the field is taken from the second.
        if (s < best.seconds) best.bestRunField = kib;
        best.seconds = std::min(best.seconds, s);
        best.wall = std::min(best.wall, wall);
        best.peakKib = std::max(best.peakKib, kib);
        best.count = count;
    }
    return best;
}

// Python's csv module reading our CSV file and writing the same rows; prints
// the seconds of the writing alone.
const char kPythonCsv[] = R"(import csv, sys, time
with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:
    rows = list(csv.reader(f))
t0 = time.perf_counter()
with open(sys.argv[2], 'w', newline='', encoding='utf-8-sig') as f:
    csv.writer(f).writerows(rows)
print('%.6f 0 %d' % (time.perf_counter() - t0, len(rows)))
)";

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

std::size_t FileBytes(const std::string& path) {
    // Opened at its end, so the read position is the file size; a file that cannot be opened
    // counts as 0 bytes.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return in ? std::size_t(in.tellg()) : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> a(argv + 1, argv + argc);
    // Child modes are handled first and return at once, so a child never makes a temporary folder
    // or starts children of its own.
    if (a.size() == 2 && a[0] == "--read-child") return ReadChild(a[1]);
    if (a.size() == 4 && a[0] == "--write-child") return WriteChild(a[1], a[2], a[3]);
    if (a.size() == 3 && a[0] == "--make-statement") {
        WriteFile(a[1], bench::MakeStatement(std::atoi(a[2].c_str())));
        return 0;
    }
    if (a.size() == 3 && a[0] == "--batch-child") return BatchChild(a[1], a[2] == "threads");
    // At least one run is made: --runs=0 or text that is no number gives 1.
    int runs = 5;
    for (const std::string& arg : a)
        if (arg.rfind("--runs=", 0) == 0) runs = std::max(1, std::atoi(arg.c_str() + 7));

    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/runbench.XXXXXX";
    if (!mkdtemp(folder.data())) return 1;
    const std::string large = folder + "/large.ofx", small = folder + "/small.ofx";
    WriteFile(large, bench::MakeStatement(bench::kLarge));
    WriteFile(small, bench::MakeStatement(bench::kSmall));
    for (int i = 0; i < kBatchFiles; ++i)
        WriteFile(folder + "/batch" + std::to_string(i) + ".ofx", bench::MakeStatement(kBatchTransactions));
    // The kernel resolves this link to the running program itself, whatever name or folder it was
    // started from.
    const std::string self = "/proc/self/exe";
    const double fileMb = double(FileBytes(large)) / 1e6;
    std::printf("statement file: %.1f MB, %d transactions; best of %d fresh processes each\n", fileMb,
                bench::kLarge, runs);

    const Figures read = Best({self, "--read-child", large}, runs);
    const Figures readSmall = Best({self, "--read-child", small}, runs);
    if (read.ok && readSmall.ok) {
        // KiB to decimal megabytes, the unit of fileMb, so that the two can be divided.
        const double peakMb = double(read.peakKib) * 1024 / 1e6;
        std::printf(
            "fresh process, read+parse+normalise+validate: %.1f ms in the process (%.0f MB/s), %.1f ms spawn to "
            "exit (%.0f MB/s), peak %.1f MB (%.1fx the file), %u transactions\n",
            read.seconds * 1e3, fileMb / read.seconds, read.wall * 1e3, fileMb / read.wall, peakMb,
            peakMb / fileMb, read.count);
        std::printf(
            "fresh process, linearity: %d transactions %.1f ms, %d transactions %.1f ms, ratio %.2f\n",
            bench::kSmall, readSmall.seconds * 1e3, bench::kLarge, read.seconds * 1e3,
            read.seconds / readSmall.seconds);
    } else {
        std::printf("fresh process read failed\n");
    }

    const std::string csv = folder + "/out.csv", qbo = folder + "/out.qbo", py = folder + "/out.py.csv";
    const Figures csvWrite = Best({self, "--write-child", large, "csv", csv}, runs);
    const Figures qboWrite = Best({self, "--write-child", large, "qbo", qbo}, runs);
    // After -c and the script, sys.argv[1] is the CSV file just written and sys.argv[2] the file
    // Python writes. The script prints 0 as its second field to fit the format Best expects.
    const Figures python = Best({"python3", "-c", kPythonCsv, csv, py}, runs);
    if (csvWrite.ok)
        std::printf("fresh process, CSV write: %.1f ms, %.1f MB written\n", csvWrite.seconds * 1e3,
                    double(FileBytes(csv)) / 1e6);
    // The string built inside the call lives until printf returns, so its c_str() stays valid.
    // Cutting to four characters turns 1.873000 into 1.87.
    if (qboWrite.ok)
        std::printf("fresh process, QBO write: %.1f ms, %.1f MB written%s\n", qboWrite.seconds * 1e3,
                    double(FileBytes(qbo)) / 1e6,
                    csvWrite.ok ? (", " + std::to_string(qboWrite.seconds / csvWrite.seconds).substr(0, 4) +
                                   "x the CSV write")
                                      .c_str()
                                : "");
    // Python's time over ours: 0.40 s against 0.10 s prints 4.00x as fast.
    if (python.ok)
        std::printf("python3 csv writing the same %u rows: %.1f ms%s\n", python.count, python.seconds * 1e3,
                    csvWrite.ok
                        ? (", ours is " + std::to_string(python.seconds / csvWrite.seconds).substr(0, 4) +
                           "x as fast")
                              .c_str()
                        : "");
    else
        std::printf("python3 csv: not run\n");

    const Figures seq = Best({self, "--batch-child", folder, "sequential"}, runs);
    const Figures par = Best({self, "--batch-child", folder, "threads"}, runs);
    // Say the sequential run takes 1.0 s and the threads 0.25 s of wall time: the first ratio is
    // 4.00. If the threads' file times add up to 2,000,000 microseconds, that prints as 2000.0 ms
    // with ratio 0.50, meaning each file took twice as long as it did alone.
    if (seq.ok && par.ok)
        std::printf(
            "batch of %d files of %d transactions: one after another %.1f ms; in %u threads %.1f ms wall (ratio "
            "%.2f), %.1f ms summed over the files (ratio %.2f)\n",
            kBatchFiles, kBatchTransactions, seq.seconds * 1e3,
            std::max(2u, std::thread::hardware_concurrency()), par.seconds * 1e3, seq.seconds / par.seconds,
            double(par.bestRunField) / 1e3, seq.seconds / (double(par.bestRunField) / 1e6));

    // Every file has to go before rmdir, which removes only an empty folder. Removing an output
    // that a failed child never wrote does nothing.
    for (const std::string& f : {large, small, csv, qbo, py}) std::remove(f.c_str());
    for (int i = 0; i < kBatchFiles; ++i)
        std::remove((folder + "/batch" + std::to_string(i) + ".ofx").c_str());
    rmdir(folder.c_str());
    return 0;
}
