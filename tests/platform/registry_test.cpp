/*
 * Checks the settings store that RegistryKey keeps in a text file, both through the key and by
 * reading the file's bytes. The Store fixture points the config folder at a temporary one and
 * works out the key file before each test. Values are staged in a key by the setters and reach the
 * file on Flush or when the key closes, merged with what others saved meanwhile. Many tests
 * therefore write with one key and read with a second one opened later, so that the values come
 * from the file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/file.h"
#include "platform/path.h"
#include "platform/registry.h"
#include "platform/utf.h"

namespace platform {
namespace {

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Spill(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// The value comes as UTF-16 in little-endian bytes: 41 00 becomes 0x0041, "A". Reading ends at the
// first NUL, and an odd last byte is dropped. A value above 4096 bytes gives "<missing>", just
// like an absent one.
std::wstring QueryString(const RegistryKey& key, std::wstring_view name) {
    std::vector<std::uint8_t> buf(4096);
    std::size_t size = buf.size();
    if (!key.QueryValue(name, buf.data(), size)) return L"<missing>";
    std::u16string units;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        const char16_t u = char16_t(buf[i] | (buf[i + 1] << 8));
        if (u == 0) break;
        units.push_back(u);
    }
    return Utf16ToWide(units);
}

std::uint32_t QueryDword(const RegistryKey& key, std::wstring_view name) {
    // This start value stays when the query fails, so a test that expects a real number fails
    // instead of reading zero.
    std::uint32_t v = 0xFFFFFFFF;
    std::size_t size = sizeof v;
    key.QueryValue(name, &v, size);
    return v;
}

// Every test works in a private config folder; the user's own is never touched.
class Store : public testing::Test {
protected:
    // The variables must be set before the key file is worked out from them. They are
    // process-wide, and each test sets them again.
    void SetUp() override {
        ASSERT_TRUE(home.ok());
        setenv("XDG_CONFIG_HOME", (home.path() + "/config").c_str(), 1);
        setenv("HOME", home.path().c_str(), 1);
        file = CurrentUserKeyFile(L"Software\\kestovan\\Ledvane");
    }
    TempFolder home{"registry"};
    std::string file;
};

TEST_F(Store, KeyFileFollowsTheConfigFolder) {
    EXPECT_EQ(file, home.path() + "/config/kestovan/Ledvane");
    // A relative folder is ignored and the path falls back to .config under HOME, as it does when
    // the variable is unset.
    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    EXPECT_EQ(CurrentUserKeyFile(L"Software\\kestovan\\Ledvane"), home.path() + "/.config/kestovan/Ledvane");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(CurrentUserKeyFile(L"Software\\a"), home.path() + "/.config/a");
    // Refused with an empty path: the parts "." and "..", an empty part, a slash within a part,
    // and a key with nothing below "Software".
    for (const wchar_t* bad :
         {L"Software\\..\\x", L"Software\\a\\\\b", L"Software", L"Software\\a/b", L"Software\\."})
        EXPECT_EQ(CurrentUserKeyFile(bad), "") << testing::PrintToString(std::wstring(bad));
}

TEST_F(Store, OpenDoesNotCreateAndCreateMakesPrivateFiles) {
    RegistryKey key;
    EXPECT_EQ(key.Open(file), RegistryKey::Status::NotFound);
    EXPECT_FALSE(Exists(file));
    ASSERT_EQ(key.Create(file), RegistryKey::Status::Ok);
    EXPECT_EQ(ModeOf(file), 0600u);
    EXPECT_EQ(ModeOf(home.path() + "/config/kestovan"), 0700u);
    key.SetString(L"Locale", L"English");
    ASSERT_TRUE(key.Flush());
    EXPECT_EQ(ModeOf(file), 0600u);  // the atomic replacement keeps the mode
    EXPECT_EQ(ModeOf(file + ".lock"), 0600u);
}

TEST_F(Store, ValuesRoundTripThroughTheFile) {
    // The backslash followed by a plain "n" must not come back as a line break, so the writer has
    // to escape backslashes too.
    const std::wstring tricky = L"tab\there\nnew\rline \\ back\\n \u00e9\u20ac \U0001F600 \x01 end";
    {
        RegistryKey key;
        ASSERT_EQ(key.Create(file), RegistryKey::Status::Ok);
        key.SetString(L"text", tricky);
        key.SetString(L"name\twith\nbreaks", L"x");
        key.SetString(L"flag", std::wstring(1, L'\0'));  // a NUL inside the text
        key.SetString(L"empty", L"");
        key.SetDword(L"number", 4000000000u);
        const std::uint8_t bytes[] = {0, 1, 0xAB, 0xFF};
        key.SetBinary(L"blob", bytes, sizeof bytes);
        key.SetBinary(L"noBytes", nullptr, 0);
        ASSERT_TRUE(key.Flush());
    }
    const std::string text = Slurp(file);
    // A raw line break from "text" or from the second name would raise this count above 8.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 8);  // the header and one line a value

    RegistryKey key;
    ASSERT_EQ(key.Open(file), RegistryKey::Status::Ok);
    EXPECT_EQ(QueryString(key, L"text"), tricky);
    EXPECT_EQ(QueryString(key, L"name\twith\nbreaks"), L"x");
    EXPECT_EQ(QueryDword(key, L"number"), 4000000000u);
    std::uint8_t flag[4] = {9, 9, 9, 9};
    std::size_t size = sizeof flag;
    ASSERT_TRUE(key.QueryValue(L"flag", flag, size));
    // The NUL character and the terminator take two bytes each; text cut at the first NUL would
    // give 2.
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(flag[0], 0);
    std::uint8_t blob[8] = {};
    size = sizeof blob;
    ASSERT_TRUE(key.QueryValue(L"blob", blob, size));
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(blob[2], 0xAB);
    size = sizeof blob;
    // A stored value without bytes succeeds with size 0, whereas an absent value makes the query
    // return false.
    ASSERT_TRUE(key.QueryValue(L"noBytes", blob, size));
    EXPECT_EQ(size, 0u);
    size = sizeof blob;
    ASSERT_TRUE(key.QueryValue(L"empty", blob, size));
    EXPECT_EQ(size, 2u);  // the terminator
}

TEST_F(Store, ReadsIgnoreTheTypeAndNamesIgnoreCase) {
    RegistryKey key;
    ASSERT_EQ(key.Create(file), RegistryKey::Status::Ok);
    // One unit 0x0001 and the terminator are the bytes 01 00 00 00, the same four that the number
    // 1 has, so each value can be read as the other type.
    key.SetString(L"Locale", L"\x01");
    key.SetDword(L"disableUpdates", 1);
    ASSERT_TRUE(key.Flush());
    EXPECT_EQ(QueryDword(key, L"LOCALE"), 1u);                // a 4-byte text read as a number
    EXPECT_EQ(QueryString(key, L"disableupdates"), L"\x01");  // a number read as text
    key.SetString(L"LOCALE", L"x");
    ASSERT_TRUE(key.Flush());
    EXPECT_NE(Slurp(file).find("Locale\tstring\tx\n"), std::string::npos);  // the first spelling stays
}

TEST_F(Store, TooLargeValueLeavesTheTargetAsItWas) {
    RegistryKey key;
    ASSERT_EQ(key.Create(file), RegistryKey::Status::Ok);
    key.SetString(L"Locale", std::wstring(50, L'x'));  // 102 bytes with the terminator
    key.SetBinary(L"eight", "12345678", 8);
    ASSERT_TRUE(key.Flush());
    char buf[100];
    std::fill(std::begin(buf), std::end(buf), '#');
    std::size_t size = sizeof buf;
    EXPECT_FALSE(key.QueryValue(L"Locale", buf, size));
    // The size stays at 100; the call does not report the 102 bytes it would need.
    EXPECT_EQ(size, sizeof buf);
    EXPECT_EQ(std::count(std::begin(buf), std::end(buf), '#'), 100);
    size = 7;
    EXPECT_FALSE(key.QueryValue(L"eight", buf, size));
    EXPECT_EQ(buf[0], '#');
    EXPECT_FALSE(key.QueryValue(L"missing", buf, size));
}

TEST_F(Store, CorruptFileIsKeptAsideAndReadAsEmpty) {
    const char* corrupt[] = {
        "Locale\tstring\n",        // no value field
        "Locale\tqword\t1\n",      // unknown type
        "n\tdword\t4294967296\n",  // above 32 bits
        "n\tdword\t-1\n",
        "n\tbinary\tabc\n",  // odd hex
        "n\tbinary\tzz\n",        "n\tstring\tbad \\q escape\n", "n\tstring\tcut \\u12\n", "just some text\n",
    };
    // Each pass starts from a created file, plants one bad line and expects the open to succeed
    // with no values and the bytes kept under ".bad". Removing that copy frees the name for the
    // next pass, which would otherwise get a numbered one.
    for (const char* text : corrupt) {
        RegistryKey create;
        ASSERT_EQ(create.Create(file), RegistryKey::Status::Ok);
        Spill(file, text);
        RegistryKey key;
        ASSERT_EQ(key.Open(file), RegistryKey::Status::Ok) << text;
        EXPECT_FALSE(key.HasValue(L"n") || key.HasValue(L"Locale")) << text;
        EXPECT_EQ(Slurp(file + ".bad"), text);
        std::remove((file + ".bad").c_str());
    }
    // A save over a corrupt file keeps it aside too and writes its own values.
    RegistryKey key;
    ASSERT_EQ(key.Create(file), RegistryKey::Status::Ok);
    // The file is spoiled after Create, so it is Flush that has to notice it when it reads the
    // file before saving.
    Spill(file, "garbage\n");
    key.SetDword(L"n", 7);
    ASSERT_TRUE(key.Flush());
    EXPECT_EQ(Slurp(file + ".bad"), "garbage\n");
    RegistryKey again;
    ASSERT_EQ(again.Open(file), RegistryKey::Status::Ok);
    EXPECT_EQ(QueryDword(again, L"n"), 7u);
}

// The reader takes a line that opens with "#" for a comment; the writer must
// not write one for a name that opens with it (nor lose any other first character).
TEST_F(Store, NamesAndValuesRoundTripWhateverTheirFirstCharacter) {
    const std::wstring names[] = {L"#hash", L"##", L"#", L"\\lead", L" space",
                                  L"\tTab", L"\r", L"",  L"\u00e9x"};
    {
        RegistryKey key;
        ASSERT_EQ(key.Create(file), RegistryKey::Status::Ok);
        // The value opens with "#" as well; it follows the name and type on its line and must not
        // count as a comment.
        for (const std::wstring& name : names) key.SetString(name, L"#" + name);
        ASSERT_TRUE(key.Flush());
    }
    RegistryKey key;
    ASSERT_EQ(key.Open(file), RegistryKey::Status::Ok);
    for (const std::wstring& name : names)
        EXPECT_EQ(QueryString(key, name), L"#" + name) << testing::PrintToString(name);
    EXPECT_FALSE(Exists(file + ".bad"));
}

// A save that the next open would refuse as corrupt is refused itself, and the
// store keeps what it held.
TEST_F(Store, SaveOverTheReadLimitIsRefusedAndTheStoreKept) {
    {
        RegistryKey key;
        ASSERT_EQ(key.Create(file), RegistryKey::Status::Ok);
        key.SetString(L"Locale", L"Deutsch");
        ASSERT_TRUE(key.Flush());
    }
    const std::string before = Slurp(file);
    {
        RegistryKey key;
        ASSERT_EQ(key.Open(file), RegistryKey::Status::Ok);
        // Hex doubles a binary value: half the limit is already too much.
        key.SetBinary(L"huge", std::string(RegistryKey::kMaxStoreBytes / 2, 'x').data(),
                      RegistryKey::kMaxStoreBytes / 2);
        // Half the limit in bytes becomes the whole limit in hex digits, and the name, type and
        // other lines push it over.
        EXPECT_FALSE(key.Flush());
        EXPECT_EQ(key.LastError(), RegistryKey::Error::TooLarge);
    }
    EXPECT_TRUE(Slurp(file) == before);  // not printed: the failing text is 16 MiB
    RegistryKey key;
    ASSERT_EQ(key.Open(file), RegistryKey::Status::Ok);
    EXPECT_EQ(QueryString(key, L"Locale"), L"Deutsch");
    // The refused key has closed by now, and closing writes what is staged, so this also covers
    // that second chance for the value to get in.
    EXPECT_FALSE(key.HasValue(L"huge"));
    EXPECT_FALSE(Exists(file + ".bad"));
    // Just under the limit still saves and opens again.
    const std::size_t room = RegistryKey::kMaxStoreBytes - before.size() - 64;
    // The 64 spare bytes cover the rest of the line: "big", "binary", two tabs and a line break
    // are 12, which leaves the file about 52 bytes under the limit.
    key.SetBinary(L"big", std::string(room / 2, 'y').data(), room / 2);
    ASSERT_TRUE(key.Flush());
    EXPECT_EQ(key.LastError(), RegistryKey::Error::None);
    RegistryKey again;
    ASSERT_EQ(again.Open(file), RegistryKey::Status::Ok);
    EXPECT_TRUE(again.HasValue(L"big"));
    EXPECT_EQ(QueryString(again, L"Locale"), L"Deutsch");
}

TEST_F(Store, WiderModeIsWrittenBackPrivate) {
    {
        RegistryKey key;
        ASSERT_EQ(key.Create(file), RegistryKey::Status::Ok);
    }
    ASSERT_EQ(chmod(file.c_str(), 0644), 0);
    RegistryKey key;
    ASSERT_EQ(key.Open(file), RegistryKey::Status::Ok);
    key.SetDword(L"n", 1);
    ASSERT_TRUE(key.Flush());
    // A save sets the private mode again and does not carry over the 0644 of the file it replaces.
    EXPECT_EQ(ModeOf(file), 0600u);
}

TEST_F(Store, EachCorruptStoreIsKeptUnderItsOwnName) {
    const std::string texts[] = {"first garbage\n", "second garbage\n", "third garbage\n"};
    for (const std::string& text : texts) {
        RegistryKey create;
        ASSERT_EQ(create.Create(file), RegistryKey::Status::Ok);
        Spill(file, text);
        RegistryKey key;
        ASSERT_EQ(key.Open(file), RegistryKey::Status::Ok);
    }
    // The copies stay in place here, so the second and third need a number and the first is not
    // overwritten.
    EXPECT_EQ(Slurp(file + ".bad"), texts[0]);
    EXPECT_EQ(Slurp(file + ".bad.1"), texts[1]);
    EXPECT_EQ(Slurp(file + ".bad.2"), texts[2]);
}

TEST_F(Store, CommentsBlankLinesAndCrLfAreAccepted) {
    RegistryKey create;
    ASSERT_EQ(create.Create(file), RegistryKey::Status::Ok);
    Spill(file, "# note\r\n\r\nn\tdword\t5\r\ns\tstring\t\xC3\xA9\\u0041\r\n");
    RegistryKey key;
    ASSERT_EQ(key.Open(file), RegistryKey::Status::Ok);
    EXPECT_EQ(QueryDword(key, L"n"), 5u);
    EXPECT_EQ(QueryString(key, L"s"), L"\u00e9A");
}

TEST_F(Store, SavesKeepValuesThatOthersWroteSinceOpening) {
    RegistryKey a, b;
    ASSERT_EQ(a.Create(file), RegistryKey::Status::Ok);
    ASSERT_EQ(b.Open(file), RegistryKey::Status::Ok);
    a.SetDword(L"fromA", 1);
    ASSERT_TRUE(a.Flush());
    b.SetDword(L"fromB", 2);
    EXPECT_EQ(QueryDword(b, L"fromB"), 2u);  // staged values read back before the flush
    ASSERT_TRUE(b.Flush());
    // This key was opened before the other one saved, so it can know "fromA" only because its own
    // flush read the file again and merged.
    EXPECT_EQ(QueryDword(b, L"fromA"), 1u);
    {
        RegistryKey c;
        ASSERT_EQ(c.Open(file), RegistryKey::Status::Ok);
        c.SetDword(L"fromC", 3);
    }  // closing the key writes what is staged
    RegistryKey d;
    ASSERT_EQ(d.Open(file), RegistryKey::Status::Ok);
    EXPECT_EQ(QueryDword(d, L"fromA"), 1u);
    EXPECT_EQ(QueryDword(d, L"fromB"), 2u);
    EXPECT_EQ(QueryDword(d, L"fromC"), 3u);
}

constexpr int kSaves = 200;

// Saves its own counter 200 times, each time in a fresh read-modify-write. It
// is the only writer of that value, so reading back anything but its last
// count means another writer's save lost it. Returns the number of losses.
int SaveMany(const std::string& file, const std::wstring& who) {
    int lost = 0;
    for (int i = 0; i < kSaves; ++i) {
        RegistryKey key;
        if (key.Open(file) != RegistryKey::Status::Ok) {
            // A round without a save also makes the next round's check fail, so one failed open
            // may count twice; the callers only compare the result with 0.
            ++lost;
            continue;
        }
        std::uint32_t last = 0;
        std::size_t size = sizeof last;
        const bool found = key.QueryValue(who, &last, size);
        // Round 0 must find nothing, and round 5 must find the 4 saved by round 4.
        if (i == 0 ? found : (!found || last != static_cast<std::uint32_t>(i - 1))) ++lost;
        key.SetDword(who, static_cast<std::uint32_t>(i));
        if (!key.Flush()) ++lost;
    }
    return lost;
}

TEST_F(Store, TwoProcessesAndTwoThreadsLoseNothing) {
    {
        // SaveMany just opens the file, so it has to exist before the writers start.
        RegistryKey key;
        ASSERT_EQ(key.Create(file), RegistryKey::Status::Ok);
    }
    // The child is forked while this process has one thread; it only saves.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // An exit status carries 8 bits, so 256 losses would look like 0; the count is reduced to 0 or
    // 1. _exit also keeps the child from running the remaining tests.
    if (child == 0) _exit(SaveMany(file, L"process") == 0 ? 0 : 1);
    int windowLost = 0, workerLost = 0;
    std::thread window([&] { windowLost = SaveMany(file, L"window"); });
    std::thread worker([&] { workerLost = SaveMany(file, L"worker"); });
    window.join();
    worker.join();
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child process lost values";
    EXPECT_EQ(windowLost, 0);
    EXPECT_EQ(workerLost, 0);

    RegistryKey key;
    ASSERT_EQ(key.Open(file), RegistryKey::Status::Ok);
    // Rounds count from 0 to 199, so the last save of each writer leaves 199.
    for (const wchar_t* who : {L"process", L"window", L"worker"})
        EXPECT_EQ(QueryDword(key, who), static_cast<std::uint32_t>(kSaves - 1))
            << testing::PrintToString(std::wstring(who));
    EXPECT_FALSE(Exists(file + ".bad"));
    EXPECT_FALSE(Exists(file + ".tmp"));
}

}  // namespace
}  // namespace platform
