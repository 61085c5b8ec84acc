// Statements and small fake programs for the PDF report tests.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>

#include "fin/model.h"
#include "platform/file.h"
#include "platform/path.h"

namespace fin::pdftest {

inline DateTime Day(int y, int m, int d) {
    DateTime t;
    t.year = y;
    t.month = m;
    t.day = d;
    return t;
}

inline Transaction Txn(DateTime posted, std::int64_t cents, std::wstring payee, std::wstring memo = L"",
                       std::wstring check = L"") {
    Transaction t;
    t.dtPosted = posted;
    t.trnAmt = Amount::Of(cents * 10'000);
    t.payee = std::move(payee);
    t.memo = std::move(memo);
    t.checkNum = std::move(check);
    return t;
}

// One checking account with four transactions, a ledger balance and a memo.
inline StatementSet SampleSet() {
    Statement s;
    s.acctId = L"000123456789";
    s.accountType = 1;
    s.curDef = L"USD";
    s.dtStart = Day(2024, 1, 1);
    s.dtEnd = Day(2024, 1, 31);
    s.sourcePath = L"/data/january.ofx";
    s.transactions = {
        Txn(Day(2024, 1, 3), 250000, L"ACME PAYROLL", L"January salary"),
        Txn(Day(2024, 1, 5), -4599, L"CORNER GROCERY", L"", L"1042"),
        Txn(Day(2024, 1, 12), -123456, L"CITY RENT OFFICE", L"Rent"),
        Txn(Day(2024, 1, 20), 1250, L"SAVINGS INTEREST"),
    };
    s.ledgerBalance.amount = Amount::Of(987'654'000'000);
    StatementSet set;
    set.statements.push_back(s);
    return set;
}

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Writes an executable shell script.
inline std::string WriteScript(const std::string& folder, const std::string& name, const std::string& body) {
    const std::string path = folder + "/" + name;
    std::ofstream(path) << "#!/bin/sh\n" << body;
    chmod(path.c_str(), 0755);
    return path;
}

// Wide and native forms of a path.
inline std::wstring W(const std::string& s) { return platform::FromNativePath(s); }
inline std::string N(const std::wstring& s) { return platform::ToNativePath(s); }

// Points TMPDIR at a new private folder "<parent>/tmp" and returns it; the
// caller unsets TMPDIR when done.
inline std::string PrivateTmpdir(const std::string& parent) {
    const std::string tmp = parent + "/tmp";
    if (mkdir(tmp.c_str(), 0700) == 0) setenv("TMPDIR", tmp.c_str(), 1);
    return tmp;
}

// True when the process is gone or only a zombie waiting for its parent.
inline bool Gone(pid_t pid) {
    if (kill(pid, 0) != 0) return errno == ESRCH;
    const std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

// A test folder with TMPDIR pointed at its empty "tmp" folder for the test.
class PrivateTmpdirTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        tmp_ = PrivateTmpdir(dir_.path());
        ASSERT_TRUE(platform::IsDirectory(tmp_));
    }
    void TearDown() override { unsetenv("TMPDIR"); }

    platform::TempFolder dir_{"pdftest"};
    std::string tmp_;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace fin::pdftest
