/*
 * Checks the SHA-1 code in three ways: against fixed digests, against itself when one buffer is
 * fed in pieces, and against the system's sha1sum run on files of pseudo-random bytes. Digests
 * that meet text are turned to lowercase hex first, while the piecewise test compares the raw
 * hashes.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>

#include "diag/sha1.h"
#include "platform/path.h"
#include "platform/process.h"

namespace diag {
namespace {

// The high half of a byte comes first, so 0xDA gives "da", the form that sha1sum prints.
std::string Hex(const Sha1Hash& hash) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : hash) out += {digits[b >> 4], digits[b & 15]};
    return out;
}

TEST(Sha1, MatchesThePublishedVectors) {
    const struct {
        std::string input;
        const char* digest;
    } cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Hex(Sha1Digest(c.input.data(), c.input.size())), c.digest) << c.input.size();
}

TEST(Sha1, PiecewiseUpdatesGiveTheWholeDigest) {
    std::string data(300, '\0');
    // The step of 7 is odd, so the byte values repeat only after 256 positions and neighbouring
    // 64-byte blocks differ.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + 3);
    const Sha1Hash whole = Sha1Digest(data.data(), data.size());
    for (std::size_t cut = 0; cut <= data.size(); ++cut) {
        Sha1Context context;
        Sha1Init(context);
        Sha1Update(context, data.data(), cut);
        // An empty update must leave the context as it was, however full its block is at this cut.
        Sha1Update(context, data.data() + cut, 0);
        Sha1Update(context, data.data() + cut, data.size() - cut);
        ASSERT_EQ(Sha1Final(context), whole) << "cut at " << cut;
    }
}

// Lengths around the padding boundaries, checked against the system's sha1sum.
TEST(Sha1, AgreesWithSha1sum) {
    const std::string tool = platform::FindOnPath("sha1sum");
    if (tool.empty()) GTEST_SKIP() << "sha1sum is not installed";
    platform::TempFolder tmp("diag-sha1");
    ASSERT_TRUE(tmp.ok());
    std::mt19937 random(42);
    // A block of 64 bytes must also hold a 0x80 byte and an 8-byte length, so 55 bytes fit in one
    // block and 56 need a second; 119 and 120 repeat this one block later.
    const std::size_t sizes[] = {1, 55, 56, 57, 63, 64, 65, 119, 120, 128, 1000, 65537, 1 << 20};
    platform::ProcessCommand launch;
    launch.program = tool;
    launch.captureOutput = true;
    std::vector<std::string> expected;
    for (std::size_t size : sizes) {
        std::string bytes(size, '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        const std::string path = tmp.path() + "/" + std::to_string(size);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // sha1sum reads it.
        std::ofstream(path, std::ios::binary) << bytes;
        launch.args.push_back(path);
        expected.push_back(Hex(Sha1Digest(bytes.data(), bytes.size())) + "  " + path + "\n");
    }
    const platform::ProcessResult run = platform::RunProcess(launch, std::chrono::seconds(20));
    ASSERT_TRUE(run.exited && run.exitCode == 0) << run.output;
    std::string joined;
    for (const std::string& line : expected) joined += line;
    EXPECT_EQ(run.output, joined);
}

}  // namespace
}  // namespace diag
