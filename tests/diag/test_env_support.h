// A private folder for one test, with HOME and XDG_DATA_HOME pointed into it
// and the log folder fixed inside it, so that no test writes beside the real
// program or into the user's data folder.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "diag/diag_log.h"
#include "platform/path.h"

namespace diag::test {

class PrivateFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.ok());
        home_ = tmp_.path() + "/home";
        data_ = tmp_.path() + "/data";
        log_ = tmp_.path() + "/log";
        mkdir(home_.c_str(), 0700);
        mkdir(log_.c_str(), 0700);
        setenv("HOME", home_.c_str(), 1);
        setenv("XDG_DATA_HOME", data_.c_str(), 1);
        SetDiagLogFolderForTest(platform::FromNativePath(log_));
    }
    void TearDown() override {
        // A stray write after the test fails silently instead of finding a place.
        SetDiagLogFolderForTest(platform::FromNativePath(tmp_.path() + "/gone/none"));
    }

    std::string LogFile() const { return log_ + "/kestovan.log"; }

    static std::string Slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void Spit(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static bool Exists(const std::string& path) {
        struct stat st {};
        return lstat(path.c_str(), &st) == 0;
    }
    static unsigned Mode(const std::string& path) {
        struct stat st {};
        return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }

    platform::TempFolder tmp_{"diag-test"};
    std::string home_, data_, log_;
};

}  // namespace diag::test
