// The diagnostic log on a device that fails half-way: the line is reported
// lost and the log is left byte for byte, without half a line at its end.
#include <gtest/gtest.h>

#include <string>

#include "../support/failing_device.h"
#include "diag/diag_log.h"
#include "test_env_support.h"

namespace diag {
namespace {

class FailingDevice : public test::PrivateFolderTest {};

TEST_F(FailingDevice, LogKeepsItsLinesWhole) {
    ASSERT_TRUE(WriteDiagLog(L"start", L"the first line"));
    const std::string before = Slurp(LogFile());
    ASSERT_FALSE(before.empty());
    const std::wstring text(2000, L'x');
    const failing_device::Outcome r = failing_device::RunWithFileSizeLimit(before.size() + 100, [&] {
        const bool ok = WriteDiagLog(L"long", text.c_str());
        return std::make_pair(ok, std::string(ok ? "" : "line not written"));
    });
    ASSERT_TRUE(r.childEnded);
    EXPECT_FALSE(r.reportedOk);
    EXPECT_EQ(Slurp(LogFile()), before);
    ASSERT_TRUE(WriteDiagLog(L"after", L"a later line"));
    EXPECT_NE(Slurp(LogFile()).find("| after | a later line\n"), std::string::npos);
}

}  // namespace
}  // namespace diag
