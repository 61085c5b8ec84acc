/*
 * Checks the diagnostic lines of the UI metrics probe by writing them to a real log file and
 * counting fixed fragments in it. LogOf points the log at a temporary folder, runs the given calls
 * and returns the text written. ProbeUiMetrics works once per process, so the second log test
 * calls WriteUiMetricsLines directly.
 */
#include "ui/main/ui_metrics_probe.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "diag/diag_log.h"
#include "platform/path.h"

namespace ui {
namespace {

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    // The search resumes one character after each match, so overlapping matches count too: "aa" is
    // found twice in "aaa". An empty `what` would match at each position.
    for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
    return n;
}

TEST(UiMetricsProbe, ScaleTextIgnoresTheLocale) {
    EXPECT_EQ(ScaleText(1.0), L"1.00");
    EXPECT_EQ(ScaleText(1.25), L"1.25");
}

// What `write` puts into a log of its own.
template <class F>
std::string LogOf(F write) {
    platform::TempFolder folder("probe");
    diag::SetDiagLogFolderForTest(platform::FromNativePath(folder.path()));
    write();
    std::ifstream in(folder.path() + "/kestovan.log");
    std::stringstream text;
    text << in.rdbuf();
    // Moves the log away from the folder before `folder` goes out of scope.
    diag::SetDiagLogFolderForTest(L"");
    return text.str();
}

// The probe writes once per process: this test holds its only calls.
TEST(UiMetricsProbe, WritesItsFourLinesOnceWithoutAThemeFontOnlyThree) {
    const std::string log = LogOf([] {
        ProbeUiMetrics(wxNullFont);
        ProbeUiMetrics();  // a second call writes nothing
    });
    EXPECT_EQ(Count(log, "| ui.dpi | gdi="), 1) << log;
    EXPECT_EQ(Count(log, "| ui.sysfont | menu="), 1) << log;
    EXPECT_EQ(Count(log, "| ui.font | theme font not ready"), 1) << log;
    EXPECT_EQ(Count(log, "ui.probe"), 0) << log;
    EXPECT_NE(log.find(" monitors=1 "), std::string::npos) << log;
}

TEST(UiMetricsProbe, WithAThemeFontTheFontAndProbeLinesFollow) {
    const std::string log =
        LogOf([] { WriteUiMetricsLines(wxFont(wxFontInfo(10).FaceName("DejaVu Sans"))); });
    EXPECT_EQ(Count(log, "| ui.font | asked=DejaVu Sans actual="), 1) << log;
    EXPECT_EQ(Count(log, "| ui.probe | native="), 1) << log;
    EXPECT_NE(log.find("win32plain=0"), std::string::npos) << log;
}

}  // namespace
}  // namespace ui
