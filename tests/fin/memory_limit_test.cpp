// Running out of memory while reading or writing a statement file: each case
// runs in a forked child whose address space is capped just above what it
// already uses, so the allocation really fails and the child must still end
// with a clear error, an unchanged set and no output file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>

#include "fin/file_io.h"
#include "fin/reader.h"
#include "fin/writer.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/utf.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define OSTRILLA_TEST_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define OSTRILLA_TEST_SANITIZED 1
#endif

namespace fin {
namespace {

// The process's address space now, in bytes.
std::size_t AddressSpace() {
    std::ifstream status("/proc/self/status");
    std::string key;
    std::size_t kib = 0;
    while (status >> key)
        if (key == "VmSize:") {
            status >> kib;
            break;
        }
    return kib * 1024;
}

void LimitAddressSpaceTo(std::size_t extra) {
    const rlim_t limit = AddressSpace() + extra;
    const rlimit lim{limit, limit};
    setrlimit(RLIMIT_AS, &lim);
}

// Runs the check in a forked child; it returns "" when all held, else what failed.
void InChild(const std::function<std::string()>& check) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        std::string failure;
        try {
            failure = check();
        } catch (const std::exception& e) {  // never back into the test framework
            failure = std::string("uncaught ") + e.what();
        }
        if (!failure.empty()) (void)!write(fds[1], failure.data(), failure.size());
        _exit(failure.empty() ? 0 : 1);
    }
    close(fds[1]);
    std::string failure;
    char buf[512];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) failure.append(buf, std::size_t(n));
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << failure;
}

// Bare transactions: 9 bytes of input each, many hundred bytes of model.
std::string BareTransactions(std::size_t bytes) {
    std::string out;
    out.reserve(bytes);
    while (out.size() + 9 <= bytes) out += "<STMTTRN>";
    return out;
}

class MemoryLimit : public testing::Test {
protected:
    void SetUp() override {
#ifdef OSTRILLA_TEST_SANITIZED
        GTEST_SKIP() << "the sanitizers reserve more address space than any cap allows";
#endif
        ASSERT_TRUE(tmp_.ok());
    }
    std::wstring Path(const char* name) const { return platform::FromNativePath(tmp_.path() + "/" + name); }

    platform::TempFolder tmp_{"memlimit"};
};

TEST_F(MemoryLimit, ReadingAFileThatDoesNotFitIsAnError) {
    const std::wstring path = Path("bare.ofx");
    ASSERT_EQ(platform::WriteFileAtomic(platform::ToNativePath(path), BareTransactions(64u << 20)),
              platform::WriteResult::Ok);
    InChild([&]() -> std::string {
        LimitAddressSpaceTo(16u << 20);
        std::string bytes;
        std::wstring error;
        if (ReadWholeFile(path, bytes, error)) return "the read succeeded";
        if (error != L"not enough memory to read " + path) return "error: " + platform::WideToUtf8(error);
        return bytes.empty() ? "" : "bytes were left";
    });
}

// 64 MiB of bare transactions need gigabytes of model: the read fails cleanly
// and the set keeps what it held before.
TEST_F(MemoryLimit, ParsingAFileThatDoesNotFitLeavesTheSetAsItWas) {
    InChild([]() -> std::string {
        const std::string bytes = BareTransactions(64u << 20);
        StatementSet set;
        set.statements.emplace_back().acctId = L"kept";
        set.AddNote(NoteLevel::Info, L"earlier note", L"earlier.ofx", 0);
        set.format = 4;
        const StatementSet before = set;
        LimitAddressSpaceTo(std::size_t(1) << 30);
        std::wstring error;
        if (MakeSgmlOfxParser()->Parse(bytes, L"/tmp/bare.ofx", ParseOptions{}, set, error))
            return "the parse succeeded";
        if (error != L"not enough memory to read /tmp/bare.ofx")
            return "error: " + platform::WideToUtf8(error);
        return set == before ? "" : "the set was changed";
    });
}

// A set that fits, and a cap that leaves no room for its document.
TEST_F(MemoryLimit, WritingWithoutMemoryLeavesNoOutput) {
    StatementSet set;
    Statement& st = set.statements.emplace_back();
    st.acctId = L"000123";
    st.bankId = L"021000021";
    st.accountType = 1;
    st.transactions.resize(100000);
    for (Transaction& t : st.transactions) {
        t.dtPosted = DateTime{2024, 1, 5};
        t.trnAmt = Amount::Of(-12'340'000);
        t.payee = L"A payee with a longer name than most";
        t.memo = L"A memo that takes its room too";
    }
    ConvertOptions options;
    options.bankIdentity.org = L"FIRSTBANK";
    options.bankIdentity.fid = L"1234";
    options.bankIdentity.intuBid = L"1234";
    const struct {
        const char* name;
        std::unique_ptr<IFinWriter> writer;
    } writers[] = {{"out.csv", MakeCsvWriter()}, {"out.qbo", MakeQboWriter()}};
    for (const auto& w : writers) {
        SCOPED_TRACE(w.name);
        const std::wstring path = Path(w.name);
        InChild([&]() -> std::string {
            LimitAddressSpaceTo(16u << 20);
            std::wstring error;
            if (w.writer->Write(set, options, path, error, nullptr)) return "the write succeeded";
            if (error != L"not enough memory to write " + path)
                return "error: " + platform::WideToUtf8(error);
            return "";
        });
        EXPECT_FALSE(platform::Exists(platform::ToNativePath(path)));
        EXPECT_FALSE(platform::Exists(platform::ToNativePath(path) + ".tmp"));
        // With the memory it needs, the same write works.
        std::wstring error;
        EXPECT_TRUE(w.writer->Write(set, options, path, error, nullptr)) << platform::WideToUtf8(error);
    }
}

}  // namespace
}  // namespace fin
