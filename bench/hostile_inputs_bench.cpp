// Inputs that cost more than their size: tag names that collide under an
// unkeyed FNV-1a hash (tests/fin/colliding_names.h), one merge of 40,000 statements, and a file of bare
// "<STMTTRN>" tags, with the time of each and the peak memory of the last; and
// CDATA sections that never end, whose time must grow with the file, not its square.
//
//   hostile_inputs_bench [--names=N] [--bare-mib=M]
//
// Peak memory is measured in a fresh run of this program per case (VmHWM of
// that process image alone).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "fin/model.h"
#include "fin/reader.h"
#include "fin/validate.h"
#include "peak_memory.h"
#include "platform/process.h"
#include "platform/utf.h"
#include "tests/fin/colliding_names.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

bool Parse(const std::string& bytes, fin::StatementSet& set, std::wstring& error) {
    return fin::MakeSgmlOfxParser()->Parse(bytes, L"/tmp/hostile.ofx", fin::ParseOptions{}, set, error);
}

std::string CollisionFile(std::size_t names) {
    std::string out = "\xEF\xBB\xBF<OFX>";
    for (const std::wstring& name : fin::testing::CollidingTagNames(names)) {
        out += '<';
        out += platform::WideToUtf8(name);
        out += "/>";
    }
    return out + "</OFX>";
}

std::string BareFile(std::size_t bytes) {
    std::string out;
    out.reserve(bytes + 16);
    while (out.size() + 9 <= bytes) out += "<STMTTRN>";
    return out;
}

fin::StatementSet ManyAccounts(int count) {
    fin::StatementSet set;
    set.statements.resize(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        set.statements[std::size_t(i)].acctId = L"ACCT" + std::to_wstring(i);
        set.statements[std::size_t(i)].bankId = L"071902878";
        set.statements[std::size_t(i)].transactions.resize(1);
    }
    return set;
}

using bench::PeakKib;

// Child: parses (and validates) a bare file of the given size, then prints its
// peak memory, the outcome and the time.
int BareChild(std::size_t bytes, bool validate) {
    const std::string file = BareFile(bytes);
    const auto t0 = std::chrono::steady_clock::now();
    fin::StatementSet set;
    std::wstring error;
    const bool ok = Parse(file, set, error);
    if (ok && validate) fin::Validate(set);
    const double s = Seconds(t0);
    std::printf("%ld %d %u %zu %.3f\n", PeakKib(), ok ? 1 : 0, set.CountTransactions(), set.notes.size(), s);
    return 0;
}

std::string RunChild(const std::vector<std::string>& args, long limitMib) {
    platform::ProcessCommand child;
    child.program = "/proc/self/exe";
    child.args = args;
    if (limitMib > 0) child.args.push_back("--limit-mib=" + std::to_string(limitMib));
    child.captureOutput = true;
    const platform::ProcessResult r = platform::RunProcess(child, std::chrono::milliseconds(0));
    if (r.started && !r.exited && r.termSignal != 0)
        return "killed by signal " + std::to_string(r.termSignal);
    return r.output;
}

void ReportBare(std::size_t mib, bool validate, long limitMib) {
    const std::string out = RunChild({"--bare-child", std::to_string(mib), validate ? "1" : "0"}, limitMib);
    long kib = 0;
    int ok = 0;
    unsigned txns = 0;
    std::size_t notes = 0;
    double s = 0;
    if (std::sscanf(out.c_str(), "%ld %d %u %zu %lf", &kib, &ok, &txns, &notes, &s) != 5) {
        std::printf("bare transactions, %zu MiB%s%s: %s\n", mib, validate ? " + validate" : "",
                    limitMib ? " (address space limited)" : "", out.c_str());
        return;
    }
    const double peakMb = double(kib) * 1024 / 1e6, fileMb = double(mib) * 1048576 / 1e6;
    std::printf(
        "bare transactions, %zu MiB%s%s: %s, %u transactions, %zu notes, %.2f s, peak %.0f MB (%.0fx the file, "
        "%.0f bytes a transaction)\n",
        mib, validate ? " + validate" : "", limitMib ? " (address space limited)" : "",
        ok ? "read" : "refused", txns, notes, s, peakMb, peakMb / fileMb,
        txns ? double(kib) * 1024 / txns : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t names = 160000, bareMib = 8;
    long limitMib = 0;
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--names=", 0) == 0)
            names = std::strtoul(a.c_str() + 8, nullptr, 10);
        else if (a.rfind("--bare-mib=", 0) == 0)
            bareMib = std::strtoul(a.c_str() + 11, nullptr, 10);
        else if (a.rfind("--limit-mib=", 0) == 0)
            limitMib = std::strtol(a.c_str() + 12, nullptr, 10);
        else
            rest.push_back(a);
    }
    if (limitMib > 0) {
        const rlimit lim{rlim_t(limitMib) << 20, rlim_t(limitMib) << 20};
        setrlimit(RLIMIT_AS, &lim);
    }
    if (rest.size() == 3 && rest[0] == "--bare-child")
        return BareChild(std::strtoul(rest[1].c_str(), nullptr, 10) << 20, rest[2] == "1");

    {
        const std::string file = CollisionFile(names);
        const auto t0 = std::chrono::steady_clock::now();
        fin::StatementSet set;
        std::wstring error;
        Parse(file, set, error);
        std::printf("colliding tag names: %zu names, %.2f MB, parse %.3f s\n", names,
                    double(file.size()) / 1e6, Seconds(t0));
    }
    {
        const fin::StatementSet accounts = ManyAccounts(40000);
        double best = 1e30;
        for (int round = 0; round < 3; ++round) {
            fin::StatementSet merged;
            const auto t0 = std::chrono::steady_clock::now();
            merged.Merge(accounts);
            merged.Merge(accounts);
            best = std::min(best, Seconds(t0));
            if (merged.statements.size() != accounts.statements.size()) std::printf("merge lost accounts\n");
        }
        std::printf("merge of 40000 statements of distinct accounts, then the same again: %.3f s\n", best);
    }
    for (const std::size_t sections : {100000, 400000}) {
        std::string file = "<OFX><NAME>";
        for (std::size_t i = 0; i < sections; ++i) file += "<![CDATA[x";
        const auto t0 = std::chrono::steady_clock::now();
        fin::StatementSet set;
        std::wstring error;
        Parse(file, set, error);
        std::printf("unterminated CDATA sections: %zu, %.2f MB, parse %.3f s\n", sections,
                    double(file.size()) / 1e6, Seconds(t0));
    }
    ReportBare(bareMib, false, 0);
    ReportBare(bareMib, true, 0);
    // A file near a tenth of the input limit under a 2 GiB address space: it
    // needs far more than that, so the read must end in a clear refusal.
    ReportBare(64, true, 2048);
    return 0;
}
