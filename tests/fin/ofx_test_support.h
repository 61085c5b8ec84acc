// Shared helpers of the OFX reader tests: fixture bytes and one-call parsing.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "fin/model.h"
#include "fin/reader.h"

namespace fin::testing {

inline std::string OfxFixture(const std::string& name) {
    std::ifstream in(std::string(OSTRILLA_TEST_DATA) + "/ofx/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Parses the bytes into the set as the statement run does; with memory to spare Parse never fails.
inline void ParseInto(StatementSet& set, const std::string& bytes, const std::wstring& path,
                      const ParseOptions& options = {}) {
    std::wstring error = L"not cleared";
    EXPECT_TRUE(MakeSgmlOfxParser()->Parse(bytes, path, options, set, error));
    EXPECT_EQ(error, L"");
}

inline StatementSet ParseBytes(const std::string& bytes, const std::wstring& path,
                               const ParseOptions& options = {}) {
    StatementSet set;
    ParseInto(set, bytes, path, options);
    return set;
}

inline StatementSet ParseFixture(const std::string& name, const ParseOptions& options = {}) {
    return ParseBytes(OfxFixture(name), std::wstring(name.begin(), name.end()), options);
}

inline Amount Money(std::int64_t millionths) { return Amount::Of(millionths); }

}  // namespace fin::testing
