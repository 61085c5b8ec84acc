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
    for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
    return n;
}

TEST(UiMetricsProbe, ScaleTextIgnoresTheLocale) {
    EXPECT_EQ(ScaleText(1.0), L"1.00");
    EXPECT_EQ(ScaleText(1.25), L"1.25");
}

// The probe runs once per process: this is its only call with a font.
TEST(UiMetricsProbe, WritesItsFourLinesOnceWithoutAThemeFontOnlyThree) {
    platform::TempFolder folder("probe");
    diag::SetDiagLogFolderForTest(platform::FromNativePath(folder.path()));
    ProbeUiMetrics(wxNullFont);
    ProbeUiMetrics();  // a second call writes nothing
    std::ifstream in(folder.path() + "/kestovan.log");
    std::stringstream text;
    text << in.rdbuf();
    const std::string log = text.str();
    diag::SetDiagLogFolderForTest(L"");
    EXPECT_EQ(Count(log, "| ui.dpi | gdi="), 1) << log;
    EXPECT_EQ(Count(log, "| ui.sysfont | menu="), 1) << log;
    EXPECT_EQ(Count(log, "| ui.font | theme font not ready"), 1) << log;
    EXPECT_EQ(Count(log, "ui.probe"), 0) << log;
    EXPECT_NE(log.find(" monitors=1 "), std::string::npos) << log;
}

TEST(UiMetricsProbe, WithAThemeFontTheFontAndProbeLinesFollow) {
    platform::TempFolder folder("probe");
    diag::SetDiagLogFolderForTest(platform::FromNativePath(folder.path()));
    WriteUiMetricsLines(wxFont(wxFontInfo(10).FaceName("DejaVu Sans")));
    std::ifstream in(folder.path() + "/kestovan.log");
    std::stringstream text;
    text << in.rdbuf();
    const std::string log = text.str();
    diag::SetDiagLogFolderForTest(L"");
    EXPECT_EQ(Count(log, "| ui.font | asked=DejaVu Sans actual="), 1) << log;
    EXPECT_EQ(Count(log, "| ui.probe | native="), 1) << log;
    EXPECT_NE(log.find("win32plain=0"), std::string::npos) << log;
}

}  // namespace
}  // namespace ui
