// Every writer of the engine on a device that fails half-way: the write
// reports the failure and the earlier target is left byte for byte.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "../support/failing_device.h"
#include "fin/writer.h"
#include "pdf_test_support.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/utf.h"

namespace fin {
namespace {

constexpr rlim_t kLimit = 64 * 1024;
const std::string kOld = "the earlier output, which must survive\n";

// A statement whose QBO, CSV and HTML forms are far beyond the limit.
StatementSet LargeSet() {
    StatementSet set = pdftest::SampleSet();
    auto& list = set.statements[0].transactions;
    const auto first = list;
    for (int i = 0; i < 3000; ++i)
        for (Transaction t : first) {
            t.fitId = L"F" + std::to_wstring(list.size());
            list.push_back(std::move(t));
        }
    return set;
}

// The QBO writer needs a bank identity.
ConvertOptions WithIdentity() {
    ConvertOptions o;
    o.bankIdentity = InstitutionBlock{L"FIRSTBANK", L"1234", L"1234", L"", L"FIRSTBANK"};
    return o;
}

class FailingDevice : public pdftest::PrivateTmpdirTest {
protected:
    // Writes the set with the writer under the limit over an earlier target.
    void ExpectFailureKeepsTarget(const char* name, IFinWriter& writer, const StatementSet& set,
                                  const ConvertOptions& options) {
        SCOPED_TRACE(name);
        const std::string target = dir_.path() + "/" + name;
        pdftest::WriteFile(target, kOld);
        const failing_device::Outcome r = failing_device::RunWithFileSizeLimit(kLimit, [&] {
            std::wstring error;
            const bool ok = writer.Write(set, options, platform::FromNativePath(target), error, nullptr);
            return std::make_pair(ok, platform::WideToUtf8(error));
        });
        ASSERT_TRUE(r.childEnded);
        EXPECT_FALSE(r.reportedOk);
        EXPECT_FALSE(r.error.empty());
        std::cout << "[ " << name << " ] " << r.error << "\n";
        EXPECT_EQ(pdftest::ReadText(target), kOld);
        EXPECT_FALSE(platform::Exists(target + ".tmp"));
        EXPECT_TRUE(std::filesystem::is_empty(tmp_)) << "no private folder is left";
    }
};

TEST_F(FailingDevice, QboAndCsvWritersKeepTheOldTarget) {
    const StatementSet set = LargeSet();
    ExpectFailureKeepsTarget("out.qbo", *MakeQboWriter(), set, WithIdentity());
    ExpectFailureKeepsTarget("out.csv", *MakeCsvWriter(), set, ConvertOptions{});
}

// The HTML is too large for the device, or the program's PDF is (the fake
// lifts its own limit, so that the copy over the target is what fails).
TEST_F(FailingDevice, PdfWriterKeepsTheOldTarget) {
    PdfOptions o;
    o.wkhtmltopdfPath = platform::FromNativePath(pdftest::WriteScript(
        dir_.path(), "wk",
        "ulimit -f unlimited\neval last=\\${$#}\n{ printf '%%PDF-1.4\\n'; head -c 1048576 /dev/zero; } > "
        "\"$last\"\n"));
    ExpectFailureKeepsTarget("large.pdf", *MakePdfTableWriter(o), LargeSet(), ConvertOptions{});
    ExpectFailureKeepsTarget("copy.pdf", *MakePdfTableWriter(o), pdftest::SampleSet(), ConvertOptions{});
    o.useSecondRunner = true;
    ExpectFailureKeepsTarget("second.pdf", *MakePdfTableWriter(o), pdftest::SampleSet(), ConvertOptions{});
}

}  // namespace
}  // namespace fin
