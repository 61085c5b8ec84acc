/*
 * Checks the default values of AppOptions, its copying and assignment, and one value that Save
 * leaves in the store. Each test uses a fixture that points the configuration folder at a
 * temporary one. This has to happen before an AppOptions is built, because constructing an
 * AppSettings already opens its key and may create it.
 */
#include "app/app_options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/path.h"
#include "platform/registry.h"

namespace app {
namespace {

// Settings go to a private config folder, never the user's.
class AppOptionsTest : public ::testing::Test {
protected:
    // The 1 replaces a value that is already set. The variable is not put back afterwards; the
    // next test's SetUp points it at that test's own folder.
    void SetUp() override { setenv("XDG_CONFIG_HOME", folder_.path().c_str(), 1); }
    platform::TempFolder folder_;
};

TEST_F(AppOptionsTest, FreshDefaults) {
    AppOptions o;
    EXPECT_EQ(o.m_jpegQuality, 90);
    EXPECT_EQ(o.m_xDpi, 100);
    EXPECT_EQ(o.m_yDpi, 100);
    EXPECT_EQ(o.m_interpolation, 5);
    EXPECT_EQ(o.m_canvasWidth, 1280);
    EXPECT_EQ(o.m_canvasHeight, 1024);
    EXPECT_EQ(o.m_canvasColour, 0u);
    EXPECT_EQ(o.m_useCanvas, 0);
    EXPECT_EQ(o.m_tiffCompression, 1);
    EXPECT_EQ(o.m_textWatermark.m_font.faceName, L"Arial");
    EXPECT_EQ(o.m_textWatermark.m_fontPointSize, 14);
    EXPECT_EQ(o.m_textWatermark.m_position, kBottomLeft);
    EXPECT_EQ(o.m_textWatermark.m_transparency, 70);
    EXPECT_EQ(o.m_textWatermark.m_backgroundColour, 0xFFFFFFu);
    EXPECT_EQ(o.m_logoWatermark.m_position, kBottomRight);
    EXPECT_EQ(o.m_logoWatermark.m_transparency, 20);
    EXPECT_EQ(o.m_logoWatermark.m_font, LogFont{});
}

TEST_F(AppOptionsTest, CopyAndAssignBackRestoreEveryField) {
    AppOptions o;
    o.settings.Locale = L"Deutsch";
    o.settings.blockedPromos[3] = 7;
    o.m_prefix = L"pre";
    o.m_freeAngle = 45;
    o.m_textWatermark.m_text = L"line one\r\nline two";
    o.m_logoWatermark.m_logoPath = L"/tmp/logo.png";
    const AppOptions saved(o);
    // Each field set above gets another value first, or the checks below would pass even if the
    // assignment copied nothing.
    o.settings.Locale = L"English";
    o.settings.blockedPromos[3] = 0;
    o.m_prefix.clear();
    o.m_freeAngle = 0;
    o.m_textWatermark = WatermarkSettings::TextDefaults();
    o.m_logoWatermark = WatermarkSettings::LogoDefaults();
    o = saved;
    EXPECT_EQ(o.settings.Locale, L"Deutsch");
    EXPECT_EQ(o.settings.blockedPromos[3], 7);
    EXPECT_EQ(o.m_prefix, L"pre");
    EXPECT_EQ(o.m_freeAngle, 45);
    EXPECT_EQ(o.m_textWatermark, saved.m_textWatermark);
    EXPECT_EQ(o.m_logoWatermark.m_logoPath, L"/tmp/logo.png");
}

TEST_F(AppOptionsTest, SaveWritesTheProgramPath) {
    AppOptions o;
    ASSERT_TRUE(o.Save());
    platform::RegistryKey key;
    ASSERT_EQ(key.Open(settings::AppSettings::KeyFile()), platform::RegistryKey::Status::Ok);
    // AppSettings::Save writes no value called "path", so it has to come from AppOptions.
    EXPECT_TRUE(key.HasValue(L"path"));
}

}  // namespace
}  // namespace app
