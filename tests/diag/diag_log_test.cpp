/*
 * Checks the diagnostic log through the file it leaves on disk. The writing tests call
 * WriteDiagLog or WriteDiagLogF, read the file back, split it with Lines and match the result
 * against kStamp. The LocateDiagLogTest cases instead ask LocateDiagLog for a place under
 * different program folders and environment variables. The environment belongs to the whole
 * process, so the tests that change it set it back before they end.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <regex>
#include <set>
#include <thread>
#include <vector>

#include "diag/diag_log.h"
#include "platform/utf.h"
#include "test_env_support.h"

namespace diag {
namespace {

using test::PrivateFolderTest;

// Ends just before the tag, so a test appends its own pattern for the tag and the text. It holds
// the name and version of the test program, so renaming that program breaks the match.
const std::string kStamp = R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} \| diag_tests 1\.0 \| )";

// An unfinished last line is kept and marked, so that it cannot pass for a whole one: "a\nb" gives
// "a" and "b<no newline>", while "a\n" gives only "a".
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        out.push_back(text.substr(start, nl - start));
    if (start < text.size()) out.push_back(text.substr(start) + "<no newline>");
    return out;
}

using DiagLogTest = PrivateFolderTest;

TEST_F(DiagLogTest, WritesOneLinePerCallInTheLogFormat) {
    // A null tag or text leaves its field empty, but the line and its separators are still
    // written. The wide text arrives as UTF-8: the euro sign becomes the three bytes E2 82 AC.
    struct Case {
        const wchar_t* tag;
        const wchar_t* text;
        std::string expected;  // what follows the stamp
    } cases[] = {
        {L"app.start", L"version=1.0 args=0", "app.start | version=1.0 args=0"},
        {L"ui.font", L"asked=Caf\u00e9 \u20ac", "ui.font | asked=Caf\xC3\xA9 \xE2\x82\xAC"},
        {nullptr, L"no tag", " | no tag"},
        {L"crash.offer", nullptr, "crash.offer | "},
        {nullptr, nullptr, " | "},
    };
    for (const Case& c : cases) WriteDiagLog(c.tag, c.text);

    const std::vector<std::string> lines = Lines(Slurp(LogFile()));
    ASSERT_EQ(lines.size(), std::size(cases));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_TRUE(std::regex_match(lines[i], std::regex(kStamp + ".*"))) << lines[i];
        // Skips two separators: the one after the time at 20 and the one after the program at 37,
        // so the tag starts at 39. The search cannot be fooled by a bar in the text, as it stops
        // at the second one.
        const std::size_t tagAt = lines[i].find("| ", lines[i].find("| ") + 2) + 2;
        EXPECT_EQ(lines[i].substr(tagAt), cases[i].expected);
    }
    EXPECT_EQ(Mode(LogFile()), 0600u);
}

TEST_F(DiagLogTest, FormattedLinesAreCutAt1023Characters) {
    WriteDiagLogF(L"ui.dpi", L"gdi=%dx%d scale=%.2f name=%ls", 96, 120, 1.25, L"screen");
    // The limit holds for the formatted text alone; the stamp and the tag come on top of it.
    WriteDiagLogF(L"long", L"%ls", std::wstring(5000, L'w').c_str());
    // A null format writes no line at all, hence two lines for three calls.
    WriteDiagLogF(L"none", nullptr);

    const std::vector<std::string> lines = Lines(Slurp(LogFile()));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(
        std::regex_match(lines[0], std::regex(kStamp + R"(ui\.dpi \| gdi=96x120 scale=1\.25 name=screen)")))
        << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(kStamp + "long \\| w{1023}"))) << lines[1].size();
}

TEST_F(DiagLogTest, LinesFromManyThreadsStayWhole) {
    constexpr int kThreads = 8, kLines = 250;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            // Each thread has its own letter and length, from 100 times a for thread 0 to 170
            // times h for thread 7, so a piece of another thread's line shows up in the comparison
            // below.
            const std::wstring padding(100 + 10 * t, L'a' + t);
            for (int i = 0; i < kLines; ++i)
                WriteDiagLogF(L"worker", L"thread=%d line=%d %ls", t, i, padding.c_str());
        });
    }
    for (auto& th : threads) th.join();

    const std::vector<std::string> lines = Lines(Slurp(LogFile()));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
    const std::regex shape(kStamp + R"(worker \| thread=(\d) line=(\d+) ([a-h]+))");
    std::set<std::pair<int, int>> seen;
    for (const std::string& line : lines) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, shape)) << line;
        const int t = std::stoi(m[1]);
        EXPECT_EQ(m[3].str(), std::string(100 + 10 * t, static_cast<char>('a' + t)));
        seen.insert({t, std::stoi(m[2])});
    }
    // The count was checked above, so equal sizes mean that no line was written twice in the place
    // of a lost one.
    EXPECT_EQ(seen.size(), lines.size());
}

TEST_F(DiagLogTest, RotatesOnceTheLogIsLargerThanOneMebibyte) {
    const std::string old = LogFile() + ".1";
    Spit(old, "an older generation\n");
    // Exactly the limit, which is not yet too large. The size is judged before a line is added, so
    // the first call still appends and takes the file over the limit, and the second call moves it
    // away.
    Spit(LogFile(), std::string(kDiagLogRotationSize, 'x'));

    WriteDiagLog(L"first", L"exactly 1 MiB before: not moved");
    EXPECT_EQ(Slurp(old), "an older generation\n");
    const std::string grown = Slurp(LogFile());
    EXPECT_GT(grown.size(), static_cast<std::size_t>(kDiagLogRotationSize));

    WriteDiagLog(L"second", L"starts the new file");
    // The grown file takes the place of the older generation, whose text is gone.
    EXPECT_EQ(Slurp(old), grown);
    const std::vector<std::string> lines = Lines(Slurp(LogFile()));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(kStamp + "second \\| starts the new file")))
        << lines[0];
}

TEST_F(DiagLogTest, AnUnwritableLogIsSilent) {
    struct Case {
        const char* name;
        void (*prepare)(const std::string& folder);
    } cases[] = {
        {"missing folder", [](const std::string&) {}},
        {"log name is a folder",
         [](const std::string& f) { mkdir(f.c_str(), 0700), mkdir((f + "/kestovan.log").c_str(), 0700); }},
        {"log name is a link",
         [](const std::string& f) {
             mkdir(f.c_str(), 0700);
             // The target exists and is empty beforehand, so a writer that followed the link would
             // leave text in it.
             Spit(f + "/target", "");
             symlink((f + "/target").c_str(), (f + "/kestovan.log").c_str());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = tmp_.path() + "/" + c.name;
        c.prepare(folder);
        SetDiagLogFolderForTest(platform::FromNativePath(folder));
        // With no usable log the calls just have to return; the checks below look for traces on
        // the disk.
        WriteDiagLog(L"tag", L"lost");
        WriteDiagLogF(L"tag", L"%d", 1);
        if (Exists(folder + "/target")) { EXPECT_EQ(Slurp(folder + "/target"), ""); }
        if (!Exists(folder)) { EXPECT_FALSE(Exists(folder + "/kestovan.log")); }
    }
}

class LocateDiagLogTest : public PrivateFolderTest {
protected:
    std::wstring Wide(const std::string& s) { return platform::FromNativePath(s); }
};

TEST_F(LocateDiagLogTest, PrefersAWritableProgramFolderAndCreatesTheFile) {
    const std::string program = tmp_.path() + "/program";
    mkdir(program.c_str(), 0755);
    EXPECT_EQ(LocateDiagLog(Wide(program), L"ostrilla"), Wide(program + "/kestovan.log"));
    // Finding the place already creates the log, still empty and readable by its owner alone.
    EXPECT_EQ(Slurp(program + "/kestovan.log"), "");
    EXPECT_EQ(Mode(program + "/kestovan.log"), 0600u);
    // The fallback folder must not be made when the program folder will do.
    EXPECT_FALSE(Exists(data_));
}

TEST_F(LocateDiagLogTest, FallsBackToTheUsersDataFolder) {
    const std::string unusable = tmp_.path() + "/unusable";
    mkdir(unusable.c_str(), 0755);
    // A folder under the log's name makes opening it fail even for root, whom permission bits
    // would not stop.
    mkdir((unusable + "/kestovan.log").c_str(), 0755);
    // Both the last name (4000 characters) and the whole path go beyond the Linux limits of 255
    // and 4096.
    const std::string tooLong = tmp_.path() + "/" + std::string(200, 'd') + "/" + std::string(4000, 'e');

    struct Case {
        const char* name;
        std::string programFolder;
        const char* xdgDataHome;  // null: unset
        std::wstring app;
        std::string expected;  // "" : no place
    } cases[] = {
        {"log cannot be opened", unusable, data_.c_str(), L"ostrilla",
         data_ + "/Kestovan/ostrilla/kestovan.log"},
        {"missing program folder", tmp_.path() + "/missing", data_.c_str(), L"ostrilla",
         data_ + "/Kestovan/ostrilla/kestovan.log"},
        {"program path too long", tooLong, data_.c_str(), L"ostrilla",
         data_ + "/Kestovan/ostrilla/kestovan.log"},
        {"no XDG_DATA_HOME", unusable, nullptr, L"ostrilla",
         home_ + "/.local/share/Kestovan/ostrilla/kestovan.log"},
        {"relative XDG_DATA_HOME", unusable, "relative/data", L"ostrilla",
         home_ + "/.local/share/Kestovan/ostrilla/kestovan.log"},
        {"no application name", unusable, data_.c_str(), L"", data_ + "/Kestovan/Product/kestovan.log"},
    };
    // Folders stay from one case to the next, so the second and third cases find the one made by
    // the first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.xdgDataHome)
            setenv("XDG_DATA_HOME", c.xdgDataHome, 1);
        else
            unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(LocateDiagLog(Wide(c.programFolder), c.app), Wide(c.expected));
        const std::string folder = c.expected.substr(0, c.expected.rfind('/'));
        struct stat st {};
        // The folders on the way to the log have been created, not just named.
        EXPECT_EQ(stat(folder.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
    }
    setenv("XDG_DATA_HOME", data_.c_str(), 1);
}

TEST_F(LocateDiagLogTest, NoHomeAndNoDataFolderMeansNoLog) {
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    // An empty program folder offers no place either, so nothing is left to try.
    EXPECT_EQ(LocateDiagLog(L"", L"ostrilla"), L"");
    setenv("HOME", home_.c_str(), 1);
    setenv("XDG_DATA_HOME", data_.c_str(), 1);
}

TEST_F(DiagLogTest, NamesTheProgramAndTheFolder) {
    EXPECT_EQ(GetExeBaseName(), L"diag_tests");
    EXPECT_EQ(GetProgramVersion(), L"1.0");
    EXPECT_EQ(GetDiagLogPath(), platform::FromNativePath(LogFile()));
    // The folder ends in a slash, so a file name can be appended directly.
    EXPECT_EQ(GetDiagLogFolder(), platform::FromNativePath(log_ + "/"));
}

}  // namespace
}  // namespace diag
