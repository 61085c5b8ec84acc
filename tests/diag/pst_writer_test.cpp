/*
 * Runs the PST writer launcher against small shell scripts that play the external program. SetUp
 * lays out a manifest and a seed, Writer creates a script, and Job gathers the paths for
 * RunPstWriter. The tests then compare the returned output and error, the target file and the
 * script's own records: args holds the arguments of the latest run and runs has a line for each
 * start. Output goes to a temporary file first and takes the target's name only on success, so
 * many checks look at both names.
 */
#include <sys/stat.h>

#include <cstdlib>

#include "diag/pst_writer.h"
#include "test_env_support.h"

namespace diag {
namespace {

// Every path holds a blank, so an argument that a shell or a joined command
// line would split shows up at once.
class PstWriterTest : public test::PrivateFolderTest {
protected:
    void SetUp() override {
        PrivateFolderTest::SetUp();
        dir_ = tmp_.path() + "/with space";
        mkdir(dir_.c_str(), 0700);
        Spit(dir_ + "/manifest.json", "{}");
        Spit(dir_ + "/seed.pst", "SEED");
        // The folder "out dir" is not created here, so a successful run shows that the launcher
        // makes it.
        target_ = dir_ + "/out dir/target.pst";
        // A value from the surrounding shell would otherwise steer the search for the writer and
        // the seed.
        unsetenv("KV_PST_WRITER_EXE");
        unsetenv("KV_PST_WRITER_SEED");
    }

    // A fake writer: records its arguments and each run, then runs `body`
    // ($4 is the seed, $6 the output).
    std::string Writer(const std::string& body) {
        // The script finds its folder from its own path, so the working directory does not matter,
        // and the body can use $dir too. It counts the run before the body starts, so failed runs
        // count as well.
        const std::string path = dir_ + "/fake writer";
        Spit(
            path,
            "#!/bin/sh\ndir=$(dirname \"$0\")\nprintf '%s\\n' \"$@\" > \"$dir/args\"\necho run >> \"$dir/runs\"\n" +
                body + "\n");
        // The script is started as a program, which needs the execute bit.
        chmod(path.c_str(), 0755);
        return path;
    }

    PstWriterJob Job(const std::string& writer) {
        return {W(dir_ + "/manifest.json"), W(dir_ + "/seed.pst"), W(target_), W(writer)};
    }

    std::size_t Runs() {
        const std::string runs = Slurp(dir_ + "/runs");
        return static_cast<std::size_t>(std::count(runs.begin(), runs.end(), '\n'));
    }

    static std::wstring W(const std::string& s) { return platform::FromNativePath(s); }

    std::string dir_, target_;
};

TEST_F(PstWriterTest, ReadsALargeOutputWhileTheWriterRunsAndRenamesOnSuccess) {
    // The output is far larger than a Linux pipe holds by default (64 KiB), so the script would
    // block for good if its output were read only after it had ended.
    const std::string writer = Writer(
        "head -c 1200000 /dev/zero | tr '\\0' x; printf '\\r\\n'; cat \"$4\" > \"$6\"; echo written >> \"$6\"");
    std::string output, error;
    ASSERT_TRUE(RunPstWriter(Job(writer), output, error)) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(output, std::string(1200000, 'x'));  // trailing CR LF dropped
    EXPECT_EQ(Slurp(target_), "SEEDwritten\n");
    EXPECT_FALSE(Exists(target_ + ".tmp"));
    // Each argument is recorded on a line of its own, so a path split at its blank would show as
    // two lines.
    EXPECT_EQ(Slurp(dir_ + "/args"), "--manifest\n" + dir_ + "/manifest.json\n--seed\n" + dir_ +
                                         "/seed.pst\n--out\n" + target_ + ".tmp\n");
    EXPECT_EQ(Runs(), 1u);
}

TEST_F(PstWriterTest, AFailedRunLeavesTheTargetAsItWas) {
    // The exception's name in the output is what makes a failed run worth repeating; the other
    // failures below are run once.
    const std::string ioFailure =
        "echo 'Unhandled exception. System.IO.IOException: the file is in use'; exit 1";
    // Code 137 is 128 + 9, the way a shell reports a process killed by signal 9. Four runs are the
    // first try and three repeats.
    const struct {
        const char* name;
        std::string body;
        std::string error;
        std::size_t runs;
    } cases[] = {
        {"exit code", "echo partial > \"$6\"; echo 'disk full' >&2; exit 2",
         "pst_writer exited with code 2: disk full", 1},
        {"silent exit code", "exit 5", "pst_writer exited with code 5", 1},
        {"killed", "echo partial > \"$6\"; kill -9 $$", "pst_writer exited with code 137", 1},
        {"no output file", "exit 0", "pst_writer reported success but did not create the output PST.", 1},
        {"IOException every time", ioFailure,
         "pst_writer exited with code 1: Unhandled exception. System.IO.IOException: the file is in use", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mkdir((dir_ + "/out dir").c_str(), 0700);
        Spit(target_, "old");
        // The script appends to this file, so it has to go before each case or the counts would
        // add up.
        unlink((dir_ + "/runs").c_str());
        std::string output, error;
        EXPECT_FALSE(RunPstWriter(Job(Writer(c.body)), output, error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(Runs(), c.runs);
        EXPECT_EQ(Slurp(target_), "old");
        EXPECT_FALSE(Exists(target_ + ".tmp"));
    }
}

TEST_F(PstWriterTest, RetriesAfterAnIOException) {
    // The run is counted before this test, so it sees 1, 2 and then 3: two runs fail and the third
    // one copies the seed.
    const std::string writer = Writer(
        "if [ \"$(wc -l < \"$dir/runs\")\" -lt 3 ]; then echo 'System.IO.IOException: locked, try later'; exit 1; fi\n"
        "cat \"$4\" > \"$6\"");
    std::string output, error;
    EXPECT_TRUE(RunPstWriter(Job(writer), output, error)) << error;
    EXPECT_EQ(Runs(), 3u);
    EXPECT_EQ(Slurp(target_), "SEED");
}

TEST_F(PstWriterTest, ChecksItsInputsFirst) {
    const std::string writer = Writer("cat \"$4\" > \"$6\"");
    const std::string hint = ". If the file was there before, check the antivirus quarantine.";
    // A plain file where a folder is needed, so creating the output folder below it must fail.
    Spit(tmp_.path() + "/a file", "");
    const struct {
        const char* name;
        PstWriterJob job;
        std::string error;
    } cases[] = {
        {"no writer",
         {W(dir_ + "/manifest.json"), W(dir_ + "/seed.pst"), W(target_), L""},
         "pst_writer not found. Looked in: "},
        {"missing writer",
         {W(dir_ + "/manifest.json"), W(dir_ + "/seed.pst"), W(target_), W(dir_ + "/nothing")},
         "pst_writer not found: " + dir_ + "/nothing" + hint},
        {"no seed",
         {W(dir_ + "/manifest.json"), L"", W(target_), W(writer)},
         "Seed PST not found. Looked in: "},
        {"missing seed",
         {W(dir_ + "/manifest.json"), W(dir_ + "/no.pst"), W(target_), W(writer)},
         "Seed PST not found: " + dir_ + "/no.pst."},
        {"missing manifest",
         {W(dir_ + "/no.json"), W(dir_ + "/seed.pst"), W(target_), W(writer)},
         "Manifest JSON not found."},
        {"no output",
         {W(dir_ + "/manifest.json"), W(dir_ + "/seed.pst"), L"", W(writer)},
         "Output PST path is empty."},
        {"output folder blocked by a file",
         {W(dir_ + "/manifest.json"), W(dir_ + "/seed.pst"), W(tmp_.path() + "/a file/x.pst"), W(writer)},
         "Unable to create output directory for PST."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string output, error;
        EXPECT_FALSE(RunPstWriter(c.job, output, error));
        // Only the start is compared, since some messages go on with the places searched, which
        // depend on where the test program lies.
        EXPECT_EQ(error.substr(0, c.error.size()), c.error);
    }
    // No case got as far as starting the script, although several of them name a working one.
    EXPECT_FALSE(Exists(dir_ + "/runs"));

    std::string error;
    EXPECT_FALSE(CheckPstWriterPrerequisites(L"", W(dir_ + "/seed.pst"), error));
    // The antivirus hint closes the message for a missing writer, also when a list of candidates
    // stands before it. The message for a missing seed ends in a plain full stop.
    EXPECT_EQ(error.substr(error.size() - hint.size()), hint);
    EXPECT_NE(error.find("/tools/pst_writer | "), std::string::npos) << error;
    EXPECT_FALSE(CheckPstWriterPrerequisites(W(writer), L"", error));
    EXPECT_NE(error.find("/tools/seed_empty.pst | "), std::string::npos) << error;
    EXPECT_EQ(error.back(), '.');
}

TEST_F(PstWriterTest, FindsTheWriterAndSeedThroughTheEnvironment) {
    const std::string writer = Writer("exit 0");
    setenv("KV_PST_WRITER_EXE", writer.c_str(), 1);
    setenv("KV_PST_WRITER_SEED", (dir_ + "/seed.pst").c_str(), 1);
    EXPECT_EQ(FindPstWriterExe(), W(writer));
    EXPECT_EQ(FindSeedPst(), W(dir_ + "/seed.pst"));

    // A variable naming nothing falls back to the candidates beside the
    // program, where the test binary has none.
    setenv("KV_PST_WRITER_EXE", (dir_ + "/gone").c_str(), 1);
    setenv("KV_PST_WRITER_SEED", (dir_ + "/gone.pst").c_str(), 1);
    EXPECT_EQ(FindPstWriterExe(), L"");
    EXPECT_EQ(FindSeedPst(), L"");
    // The variables belong to the process and would outlive this test.
    unsetenv("KV_PST_WRITER_EXE");
    unsetenv("KV_PST_WRITER_SEED");
}

TEST_F(PstWriterTest, AppendJobsReadTheTargetAndReplaceItFromTheTemporaryFile) {
    const std::string writer = Writer("cat \"$4\" > \"$6\"; echo appended >> \"$6\"");
    mkdir((dir_ + "/out dir").c_str(), 0700);
    Spit(target_, "old\n");
    // Lies in the target's folder, so the final rename stays within one file system.
    const std::string temporary = dir_ + "/out dir/chunk.pst";
    std::string error;
    // With true the target itself is passed as the seed, so the script starts from "old" and
    // seed.pst is left out.
    ASSERT_TRUE(RunPstWriterJob(W(dir_ + "/manifest.json"), true, W(target_), W(temporary),
                                W(dir_ + "/seed.pst"), W(writer), error))
        << error;
    EXPECT_EQ(Slurp(target_), "old\nappended\n");
    EXPECT_FALSE(Exists(temporary));
    EXPECT_NE(Slurp(dir_ + "/args").find("--seed\n" + target_ + "\n"), std::string::npos);

    // With false the same target is rebuilt from seed.pst and its earlier lines are lost. SEED has
    // no newline, so the script's line joins it directly.
    ASSERT_TRUE(RunPstWriterJob(W(dir_ + "/manifest.json"), false, W(target_), W(temporary),
                                W(dir_ + "/seed.pst"), W(writer), error))
        << error;
    EXPECT_EQ(Slurp(target_), "SEEDappended\n");
}

}  // namespace
}  // namespace diag
