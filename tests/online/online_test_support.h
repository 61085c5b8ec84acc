// A private world for the online tests: HOME and the config and cache
// folders inside a temporary folder, an options record and a text table of
// their own, a local server, and a clock that the test sets.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/app_options.h"
#include "locale/locale_manager.h"
#include "online/browser.h"
#include "online/services.h"
#include "platform/path.h"
#include "tests/support/http_test_server.h"

namespace online::test {

class RecordingBrowser : public IBrowser {
public:
    void Open(const std::string& url) override {
        std::lock_guard<std::mutex> lock(mutex_);
        opened_.push_back(url);
    }
    std::vector<std::string> Opened() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return opened_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> opened_;
};

class OnlineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.ok());
        ASSERT_NE(server_.port(), 0);
        home_ = tmp_.path() + "/home";
        mkdir(home_.c_str(), 0700);
        setenv("HOME", home_.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (tmp_.path() + "/config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (tmp_.path() + "/cache").c_str(), 1);
        options_ = std::make_unique<app::AppOptions>();
        options_->Load();
        table_ = std::make_unique<locale::LocaleManager>(platform::FromNativePath(tmp_.path() + "/lan"));
        services_.options = options_.get();
        services_.table = table_.get();
        services_.site = "https://www.kestovan.com";
        services_.promoSite = server_.Url("");
        services_.versionUrl = server_.Url("/ver.html");
        services_.cacheFolder = tmp_.path() + "/cache/kestovan";
        services_.now = [this] { return now_.load(); };
        // A stalled test server gives up within a fraction of a second.
        services_.textLimits.stall = services_.pictureLimits.stall = std::chrono::milliseconds(200);
    }

    void WriteLanguage(const std::string& code, const std::string& lines) {
        mkdir((tmp_.path() + "/lan").c_str(), 0700);
        std::ofstream(tmp_.path() + "/lan/" + code + ".lan", std::ios::binary) << "\xEF\xBB\xBF" << lines;
        table_ = std::make_unique<locale::LocaleManager>(platform::FromNativePath(tmp_.path() + "/lan"));
        table_->SetLanguage(platform::FromNativePath(code));
        services_.table = table_.get();
    }

    platform::TempFolder tmp_{"online-test"};
    std::string home_;
    ::test::HttpTestServer server_;
    std::unique_ptr<app::AppOptions> options_;
    std::unique_ptr<locale::LocaleManager> table_;
    std::atomic<std::int64_t> now_{1767225600};  // 2026-01-01
    OnlineServices services_;
};

}  // namespace online::test
