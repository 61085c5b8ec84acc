// Reading a large OFX 1.02 statement: whole-file input and Parse, with the
// throughput, the growth from a file four times smaller (linearity), and the
// peak memory of one read and parse in a child process.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fin/codepage.h"
#include "fin/file_io.h"
#include "fin/reader.h"
#include "statement_file.h"

namespace {

using bench::kLarge;
using bench::kSmall;
using bench::MakeStatement;

// The two statement files in a private folder, removed at exit.
struct Files {
    // The folder name stays in the narrow form mkdtemp made, for the C file calls and the child's
    // argument; the wide names below are what fin::ReadWholeFile takes.
    std::string folder;
    std::wstring large, small;
    std::size_t largeBytes = 0, smallBytes = 0;

    // Aborts when the folder cannot be made, since no benchmark here can run without its input.
    Files() {
        const char* tmp = std::getenv("TMPDIR");
        // An empty TMPDIR counts as unset. The string is not const because mkdtemp replaces the
        // six X's in place.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/ofxbench.XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        folder = pattern;
        largeBytes = Write(folder + "/large.ofx", kLarge);
        smallBytes = Write(folder + "/small.ofx", kSmall);
        // Each char is widened on its own, which gives the right path as long as the folder name
        // is ASCII.
        large = std::wstring(folder.begin(), folder.end()) + L"/large.ofx";
        small = std::wstring(folder.begin(), folder.end()) + L"/small.ofx";
    }
    // rmdir removes only an empty folder, so both files have to go first.
    ~Files() {
        std::remove((folder + "/large.ofx").c_str());
        std::remove((folder + "/small.ofx").c_str());
        rmdir(folder.c_str());
    }
    // Binary mode keeps the CRLF line ends as generated. The temporary stream closes at the end of
    // its statement, so the data has been handed to the file before the size is returned.
    static std::size_t Write(const std::string& path, int n) {
        const std::string bytes = MakeStatement(n);
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return bytes.size();
    }
};

// The files are written on the first call and deleted at normal exit. The peak-memory child never
// calls this, so it neither creates a second folder nor removes its parent's.
Files& TheFiles() {
    static Files files;
    return files;
}

// Aborts on failure, so that no figure is taken from an unread file.
std::string Read(const std::wstring& path) {
    std::string bytes;
    std::wstring error;
    if (!fin::ReadWholeFile(path, bytes, error)) std::abort();
    return bytes;
}

// Makes a new parser for each call, so its creation is part of every time measured through here.
// Callers judge the outcome by what is in the set, as BM_Parse does with its transaction count.
void Parse(const std::string& bytes, fin::StatementSet& set) {
    std::wstring error;
    fin::MakeSgmlOfxParser()->Parse(bytes, L"large.ofx", fin::ParseOptions{}, set, error);
}

void BM_ReadWholeFile(benchmark::State& state) {
    const Files& f = TheFiles();
    // Without DoNotOptimize the compiler could drop work whose result nobody uses.
    for (auto _ : state) benchmark::DoNotOptimize(Read(f.large));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(f.largeBytes));
}
BENCHMARK(BM_ReadWholeFile)->Unit(benchmark::kMillisecond);

void BM_Parse(benchmark::State& state) {
    const Files& f = TheFiles();
    // The argument is both the choice of file and the transaction count expected from it, so it
    // must be kSmall or kLarge.
    const bool large = state.range(0) == kLarge;
    // Read ahead of the loop, so the file access stays out of the parse time.
    const std::string bytes = Read(large ? f.large : f.small);
    for (auto _ : state) {
        // Held by pointer so that it can be freed while the timer is paused; a plain local would
        // be destroyed inside the timed part.
        auto set = std::make_unique<fin::StatementSet>();
        Parse(bytes, *set);
        // A parser that dropped records would look fast, so a wrong count marks the run as an
        // error.
        if (set->CountTransactions() != std::uint32_t(state.range(0)))
            state.SkipWithError("lost transactions");
        benchmark::DoNotOptimize(*set);
        state.PauseTiming();  // freeing the model is the caller's cost, not the reader's
        set.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
    state.counters["transactions"] = double(state.range(0));
}
BENCHMARK(BM_Parse)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);

// The decoding step alone: the header names windows-1252, the bytes are ASCII.
void BM_DecodeText(benchmark::State& state) {
    const std::string bytes = Read(TheFiles().large);
    for (auto _ : state) {
        std::wstring name;
        // Takes the whole file, header block included, so the byte count below matches the input.
        std::wstring text = fin::DecodeText(bytes, L"", L"1252", &name);
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}
BENCHMARK(BM_DecodeText)->Unit(benchmark::kMillisecond);

void BM_ReadAndParse(benchmark::State& state) {
    const Files& f = TheFiles();
    for (auto _ : state) {
        fin::StatementSet set;
        // The byte string is a temporary that lives until Parse returns, so file bytes and model
        // are in memory together. Freeing both falls within the timed round here, unlike in
        // BM_Parse.
        Parse(Read(f.large), set);
        benchmark::DoNotOptimize(set);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(f.largeBytes));
}
BENCHMARK(BM_ReadAndParse)->Unit(benchmark::kMillisecond);

// Hostile shapes of about `bytes` bytes each; Parse must stay linear on all of them.
const char* const kShapes[] = {"ampersands", "stray closes at full depth", "unclosed transactions",
                               "less-than signs", "distinct tags"};

// The shape number is an index into kShapes, so the cases must keep the order of the names. The
// fixed opening comes on top of the filler in case 0; the loops stop at the first piece that
// reaches the size.
std::string MakeShape(int shape, std::size_t bytes) {
    std::string out = "<OFX><BANKTRANLIST>";
    switch (shape) {
        case 0:
            out += "<MEMO>";
            out.append(bytes, '&');
            break;
        case 1:
            // 300 opened elements, then closing tags that name none of them, so each one has a
            // deep stack of open names to be compared with.
            for (int i = 0; i < 300; ++i) out += "<A>";
            while (out.size() < bytes) out += "</B>";
            break;
        // Every record opens a new STMTTRN while the one before it has no closing tag.
        case 2:
            while (out.size() < bytes) out += "<STMTTRN><TRNAMT>1.00<NAME>x";
            break;
        case 3:
            // Each '<' is followed by a space or '=', so it begins no tag name and belongs to the
            // memo text.
            out += "<MEMO>";
            while (out.size() < bytes) out += "a < b <= c ";
            break;
        default:
            // The counter makes every tag name new: <T0>v<T1>v<T2>v and so on.
            for (int i = 0; out.size() < bytes; ++i) out += "<T" + std::to_string(i) + ">v";
            break;
    }
    return out;
}

void BM_HostileShape(benchmark::State& state) {
    const std::string bytes = MakeShape(int(state.range(0)), std::size_t(state.range(1)));
    for (auto _ : state) {
        fin::StatementSet set;
        Parse(bytes, set);
        benchmark::DoNotOptimize(set);
    }
    // Prints the shape's name beside its bare number in the results.
    state.SetLabel(kShapes[state.range(0)]);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}
// Five shapes by two sizes, 1 MiB and 4 MiB, make ten runs.
BENCHMARK(BM_HostileShape)->ArgsProduct({{0, 1, 2, 3, 4}, {1 << 20, 4 << 20}})->Unit(benchmark::kMillisecond);

// Keeps the shortest round, because other load on the machine can only add time. The start value
// is larger than any real time, so the first round replaces it.
double BestSeconds(const std::function<void()>& run, int rounds) {
    double best = 1e30;
    for (int i = 0; i < rounds; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

void ReportLinearity() {
    const Files& f = TheFiles();
    const std::string small = Read(f.small), large = Read(f.large);
    // The returned closure holds a reference to the string, so the string must outlive it, as the
    // locals here do.
    const auto parse = [](const std::string& bytes) {
        return [&bytes] {
            fin::StatementSet set;
            Parse(bytes, set);
        };
    };
    const double ts = BestSeconds(parse(small), 7), tl = BestSeconds(parse(large), 5);
    std::printf(
        "linearity: %d transactions %.1f ms, %d transactions %.1f ms, time ratio %.2f for size ratio %.2f\n",
        kSmall, ts * 1e3, kLarge, tl * 1e3, tl / ts, double(large.size()) / double(small.size()));
    // A new name in kShapes also needs its own case in MakeShape, or it would get the default
    // shape.
    for (int shape = 0; shape < int(std::size(kShapes)); ++shape) {
        // For four times the input, linear work gives a time ratio near 4 and quadratic work one
        // near 16.
        const std::string a = MakeShape(shape, 1 << 20), b = MakeShape(shape, 4 << 20);
        const double ta = BestSeconds(parse(a), 5), tb = BestSeconds(parse(b), 5);
        std::printf("linearity, %s: 1 MiB %.1f ms, 4 MiB %.1f ms, time ratio %.2f\n", kShapes[shape],
                    ta * 1e3, tb * 1e3, tb / ta);
    }
}

// Peak resident memory of reading and parsing the large file once, measured in
// a fresh run of this program so that nothing else it did counts.
long PeakChild(const char* path) {
    const std::string p(path);
    {
        // The value read below is a high-water mark, so freeing the set and the bytes at the end
        // of this block does not lower it.
        fin::StatementSet set;
        Parse(Read(std::wstring(p.begin(), p.end())), set);
    }
    // VmHWM belongs to this process image alone; ru_maxrss would carry the
    // spawning process's peak across exec.
    std::ifstream status("/proc/self/status");
    // Reads word by word: the number follows its key. Without that key the result stays 0.
    std::string key;
    long kib = 0;
    while (status >> key) {
        if (key == "VmHWM:") {
            status >> kib;
            break;
        }
    }
    return kib;
}

void ReportPeakMemory() {
    const Files& f = TheFiles();
    const std::string path = f.folder + "/large.ofx";
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout becomes the write end of the pipe, so the number it prints arrives here.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    char self[] = "/proc/self/exe";
    char flag[] = "--peak-memory-child";
    // argv wants writable, null-terminated strings, hence the arrays and this copy of the path.
    std::vector<char> arg(path.begin(), path.end());
    arg.push_back('\0');
    char* argv[] = {self, flag, arg.data(), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its own write end; otherwise read would wait forever if the child
    // ended without printing.
    close(fds[1]);
    char buf[64] = {};
    // One byte less than the zeroed buffer is read, so the text stays terminated for atof.
    const ssize_t got = spawned == 0 ? read(fds[0], buf, sizeof buf - 1) : -1;
    close(fds[0]);
    // Only a successful spawn leaves a child to wait for.
    if (spawned == 0) waitpid(child, nullptr, 0);
    if (got <= 0) return;
    // The child reports KiB and the file size is in decimal megabytes: 97,656 KiB * 1024 / 1e6
    // gives 100.0 MB.
    const double fileMb = double(f.largeBytes) / 1e6, peakMb = std::atof(buf) * 1024 / 1e6;
    std::printf("peak memory of one read and parse: %.1f MB for a %.1f MB file (%.1fx)\n", peakMb, fileMb,
                peakMb / fileMb);
}

}  // namespace

int main(int argc, char** argv) {
    // Comes before Initialize and TheFiles, so the child prints its number alone and does no other
    // work that could raise the peak.
    if (argc == 3 && std::string(argv[1]) == "--peak-memory-child") {
        std::printf("%ld\n", PeakChild(argv[2]));
        return 0;
    }
    // Initialize removes the flags it knows from argv; whatever is left over ends the program.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The first use of TheFiles, so the files are made before any timing starts.
    std::printf("statement files: %zu bytes (%d transactions), %zu bytes (%d transactions)\n",
                TheFiles().largeBytes, kLarge, TheFiles().smallBytes, kSmall);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ReportLinearity();
    ReportPeakMemory();
    return 0;
}
