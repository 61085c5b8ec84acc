/*
 * Checks the bank list behind the identity block of a .qbo file: finding the list, loading it,
 * searching it and judging the values taken from it. Entries are loaded from tab-separated text,
 * searched by name or id, turned into an InstitutionBlock and then tested for values the file
 * format can hold. Most tests are tables of input and expected result, with error texts compared
 * word for word, so a changed message must be changed here too. The last test alters an
 * environment variable and creates files beside the test program, so it must not run at the same
 * time as another copy of itself.
 */
#include "fin/institution_directory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/file.h"
#include "platform/path.h"
#include "sets_support.h"

using sets_test::Narrow;

namespace {

const std::wstring kFixture = platform::FromNativePath(OSTRILLA_TEST_DATA "/sets/fi-directory.txt");

// Binary mode keeps the bytes as given, which the UTF-16 case and the CRLF line ends depend on.
std::wstring WriteFile(const platform::TempFolder& folder, const char* name, const std::string& bytes) {
    const std::string path = folder.path() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return platform::FromNativePath(path);
}

// Reduces a search result to its names, so that one comparison checks both the selection and the
// order.
std::vector<std::wstring> Names(const std::vector<fin::FiDirectoryEntry>& entries) {
    std::vector<std::wstring> names;
    for (const fin::FiDirectoryEntry& e : entries) names.push_back(e.name);
    return names;
}

TEST(LoadFiDirectory, ReadsTheFixture) {
    // Starts with an entry and an old error text, to show that loading keeps the first and clears
    // the second.
    std::vector<fin::FiDirectoryEntry> entries{{L"kept", L"K", L"1", L"", L""}};
    std::wstring error = L"stale";
    ASSERT_TRUE(fin::LoadFiDirectory(kFixture, entries, error));
    EXPECT_EQ(error, L"");
    const std::vector<fin::FiDirectoryEntry> want = {
        {L"kept", L"K", L"1", L"", L""},  // the list is appended to
        {L"First Harbor Bank", L"FHB", L"10101", L"10101", L"WEB CONNECT"},
        {L"Sparkasse K\u00f6ln-Bonn", L"SKB", L"37050198", L"", L"DE"},
        {L"Lakeside Credit Union", L"LCU", L"2202", L"2202", L"BETA"},
        // "Short Line Bank" lacks a FID; the line that begins with TAB lacks a name.
        {L"Harbor Savings", L"HSV", L"30303", L"", L""},
        {L"Mountain Trust", L"MTB", L"10101", L"5555", L""},
    };
    EXPECT_EQ(entries, want);
}

TEST(LoadFiDirectory, Utf16WithByteOrderMark) {
    platform::TempFolder folder;
    std::string bytes = "\xff\xfe";
    // Widens ASCII to little-endian UTF-16 by adding a zero byte, so B becomes 42 00. The braces
    // append two characters; a C string would end at the zero. The expected BID also shows that
    // the carriage return does not stay in the last field.
    for (char c : std::string("Bank\tORG\tFID\tBID\r\n")) bytes += {c, '\0'};
    std::vector<fin::FiDirectoryEntry> entries;
    std::wstring error;
    ASSERT_TRUE(fin::LoadFiDirectory(WriteFile(folder, "utf16.txt", bytes), entries, error)) << Narrow(error);
    EXPECT_EQ(entries, (std::vector<fin::FiDirectoryEntry>{{L"Bank", L"ORG", L"FID", L"BID", L""}}));
}

TEST(LoadFiDirectory, Failures) {
    platform::TempFolder folder;
    // The suffix counts only lines that hold data: nofid.txt has three lines, but the comment is
    // left out, giving 2 of 2. When only comments and blank lines, or nothing at all, were found,
    // there is no suffix.
    struct Case {
        const char* name;
        std::string bytes;
        const wchar_t* suffix;
    } cases[] = {
        {"comments.txt", "# only\r\n\r\n  # comments\n", L""},
        {"empty.txt", "", L""},
        {"nofid.txt", "Bank A\tORGA\nBank B\tORGB\t\tBID\n# note\n",
         L" (2 of 2 line(s) were missing a name, an ORG or a FID)"},
        {"noname.txt", "\tORG\tFID\tBID\nBank\t\tFID\n",
         L" (2 of 2 line(s) were missing a name, an ORG or a FID)"},
    };
    for (const Case& c : cases) {
        const std::wstring path = WriteFile(folder, c.name, c.bytes);
        std::vector<fin::FiDirectoryEntry> entries;
        std::wstring error;
        EXPECT_FALSE(fin::LoadFiDirectory(path, entries, error)) << c.name;
        EXPECT_EQ(error, L"No usable entries in the institution directory: " + path + c.suffix) << c.name;
        EXPECT_TRUE(entries.empty()) << c.name;
    }
    // A file that cannot be opened gets a message of its own, so the user can tell it from a file
    // without usable entries.
    const std::wstring missing = platform::FromNativePath(folder.path() + "/missing.txt");
    std::vector<fin::FiDirectoryEntry> entries;
    std::wstring error;
    EXPECT_FALSE(fin::LoadFiDirectory(missing, entries, error));
    EXPECT_EQ(error, L"Cannot open file: " + missing);
}

TEST(FindInstitution, MatchesWithBankIdFirst) {
    std::vector<fin::FiDirectoryEntry> entries;
    std::wstring error;
    ASSERT_TRUE(fin::LoadFiDirectory(kFixture, entries, error));
    // An empty query returns everything. Entries with an INTU.BID come first, and within both
    // groups the order of the file is kept: Sparkasse stands before Harbor Savings because it does
    // in the fixture, not by alphabet. Names match on any part after the query is trimmed, ids
    // only as a whole.
    struct Case {
        const wchar_t* query;
        std::vector<std::wstring> names;
    } cases[] = {
        {L"",
         {L"First Harbor Bank", L"Lakeside Credit Union", L"Mountain Trust", L"Sparkasse K\u00f6ln-Bonn",
          L"Harbor Savings"}},
        {L"  HARBOR ", {L"First Harbor Bank", L"Harbor Savings"}},
        {L"harbor savings", {L"Harbor Savings"}},
        {L"10101", {L"First Harbor Bank", L"Mountain Trust"}},  // by FID
        {L"5555", {L"Mountain Trust"}},                         // by INTU.BID
        {L"30303", {L"Harbor Savings"}},
        {L"303", {}},  // ids must match whole
        {L"k\u00f6ln", {L"Sparkasse K\u00f6ln-Bonn"}},
        {L"K\u00d6LN", {}},  // only ASCII letters fold
        {L"lcu", {}},        // the ORG is not searched
    };
    for (const Case& c : cases)
        EXPECT_EQ(Names(fin::FindInstitution(entries, c.query)), c.names) << Narrow(c.query);
}

TEST(FiDirectoryEntry, ToInstitutionBlock) {
    // The last column of the entry has no place in the block, and the block's fourth field stays
    // empty.
    EXPECT_EQ((fin::FiDirectoryEntry{L"Bank", L"ORG", L"1", L"2", L"X"}.ToInstitutionBlock()),
              (fin::InstitutionBlock{L"ORG", L"1", L"2", L"", L"Bank"}));
    // Without a name the ORG stands in for it, so the block still has something to show.
    EXPECT_EQ((fin::FiDirectoryEntry{L"", L"ORG", L"1", L"", L""}.ToInstitutionBlock()),
              (fin::InstitutionBlock{L"ORG", L"1", L"", L"", L"ORG"}));
}

TEST(CheckBankIdentity, Messages) {
    const std::wstring empty =
        L"The bank identification block is empty. A .qbo file must carry <FI><ORG>, <FI><FID> and <INTU.BID>; "
        L"QuickBooks checks them against Intuit's server and rejects the whole file when they are missing. Pick "
        L"your bank in the Lookup list or enter the three values yourself.";
    const std::wstring noOrg =
        L"<FI><ORG> is empty. It is the bank's OFX organisation name (for example the short code printed at the top "
        L"of a .qbo the bank issued itself) and QuickBooks requires it.";
    const std::wstring noFid =
        L"<FI><FID> is empty. It is the id QuickBooks uses to identify the bank, and the import fails without it.";
    const std::wstring noBid =
        L"<INTU.BID> is empty. QuickBooks uses it to route the import to the right bank and refuses a .qbo without "
        L"it. For most banks it is the same number as the FID, but confirm it rather than assume it.";
    // The message quotes the FID after trimming but keeps inner blanks: a value of blank, 1, tab,
    // 2, blank is shown as 1, tab, 2.
    auto badFid = [](const wchar_t* fid) {
        return L"<FI><FID> contains a space or a markup character: \"" + std::wstring(fid) +
               L"\". The FID is written into the file as-is, so it cannot hold spaces, tabs or angle brackets. Copy "
               L"just the value, without the \"FID:\" label around it.";
    };
    auto badBid = [](const wchar_t* bid) {
        return L"<INTU.BID> contains a space or a markup character: \"" + std::wstring(bid) +
               L"\". Copy just the value, without any label around it.";
    };
    // The rows also fix the order of the checks, since only the first problem is reported. ORG
    // comes before FID and FID before BID: with FID "1 2" and no BID the complaint is about the
    // FID. Blanks around a value, the no-break space among them, do not count, so three blank
    // values make the block empty even when the other two fields are filled.
    struct Case {
        fin::InstitutionBlock block;
        std::wstring error;
    } cases[] = {
        {{}, empty},
        {{L" \t", L" ", L"\u00a0", L"user", L"name"}, empty},
        {{L"", L"1", L"2", L"", L""}, noOrg},
        {{L"ORG", L"", L"", L"", L""}, noFid},
        {{L"ORG", L"1", L"", L"", L""}, noBid},
        {{L"ORG", L"1 2", L"", L"", L""}, badFid(L"1 2")},
        {{L"ORG", L" 1\t2 ", L"3", L"", L""}, badFid(L"1\t2")},
        {{L"ORG", L"<1>", L"3", L"", L""}, badFid(L"<1>")},
        {{L"ORG", L"1\x01", L"3", L"", L""}, badFid(L"1\x01")},
        {{L"ORG", L"  1  ", L"3", L"", L""}, L""},
        {{L"ORG", L"1", L"3 4", L"", L""}, badBid(L"3 4")},
        {{L"ORG", L"1", L"3>", L"", L""}, badBid(L"3>")},
        {{L"Some bank <b>", L"1", L"3", L"", L""}, L""},  // the ORG is only tested for being empty
        {{L"ORG", L"12\u00e9", L"3", L"", L""}, L""},
    };
    for (const Case& c : cases) {
        // The old text must be gone after a success as well, since the error is compared in every
        // row.
        std::wstring error = L"stale";
        EXPECT_EQ(fin::CheckBankIdentity(c.block, error), c.error.empty())
            << Narrow(c.block.org) << "|" << Narrow(c.block.fid) << "|" << Narrow(c.block.intuBid);
        EXPECT_EQ(error, c.error);
    }
}

// Refused are an empty text, angle brackets and everything up to and including the space, so 0x1F
// fails while 0x7F passes. The no-break space passes here, although CheckBankIdentity treats a
// value made only of it as blank.
TEST(IsCleanIdentifier, Table) {
    struct Case {
        const wchar_t* text;
        bool clean;
    } cases[] = {{L"", false},  {L"123", true}, {L"a b", false},    {L"\x7f", true},   {L"<", false},
                 {L">", false}, {L"\n", false}, {L"A-1_2.3", true}, {L"\u00a0", true}, {L"\x1f", false}};
    for (const Case& c : cases) EXPECT_EQ(fin::IsCleanIdentifier(c.text), c.clean) << Narrow(c.text);
}

// One test for every place, since the places beside the program are shared by
// all tests of this program.
TEST(FindFiDirectory, VariableThenPlacesBesideTheProgram) {
    const std::wstring program = platform::ProgramFolder();
    const std::wstring tools = program + L"/tools/fi-directory.txt";
    const std::wstring beside = program + L"/fi-directory.txt";
    // The third place lies two folders above the program, in a distrib folder beside the build's
    // own.
    const std::wstring distribRoot = platform::ParentFolder(platform::ParentFolder(program)) + L"/distrib";
    const std::wstring distrib = distribRoot + L"/tools/fi-directory.txt";
    // Has to come before the cleanup object exists: if one of the files is already there, the test
    // stops without deleting something it did not create.
    for (const std::wstring& place : {tools, beside, distrib})
        ASSERT_FALSE(platform::Exists(platform::ToNativePath(place))) << Narrow(place);
    // The destructor also runs when a later ASSERT returns early, so files left beside the program
    // cannot disturb the next run. It removes the whole tools and distrib folders, not just the
    // files in them.
    struct Cleanup {
        std::vector<std::string> paths;
        ~Cleanup() {
            for (const std::string& p : paths) platform::RemoveTree(p);
        }
    } cleanup{{platform::ToNativePath(program + L"/tools"), platform::ToNativePath(beside),
               platform::ToNativePath(distribRoot)}};

    platform::TempFolder folder;
    const std::wstring named = WriteFile(folder, "named.txt", "Bank\tORG\tFID\n");
    // An existing file whose path is longer than the variable may be.
    std::string deep = folder.path();
    // Six folder names of 200 characters with their slashes add 1206 characters. Each name alone
    // stays below the usual limit of 255, so the file system accepts the path.
    for (int i = 0; i < 6; ++i) deep += "/" + std::string(200, 'd');
    std::filesystem::create_directories(deep);
    std::ofstream(deep + "/fi-directory.txt") << "x";
    // Proves that the file is really there, so that passing it over below is due to its length and
    // not to its absence.
    ASSERT_TRUE(platform::IsRegularFile(deep + "/fi-directory.txt"));

    setenv("VORNAQ_FI_DIRECTORY", platform::ToNativePath(named).c_str(), 1);
    // The variable is tried before the other places and returned as given; the content of the file
    // plays no part.
    EXPECT_EQ(fin::FindFiDirectory(), named);
    // A folder, a missing file, an empty or an over-long value is passed over.
    for (const std::string& value :
         {folder.path(), folder.path() + "/missing.txt", std::string(), deep + "/fi-directory.txt"}) {
        setenv("VORNAQ_FI_DIRECTORY", value.c_str(), 1);
        // None of the three places holds a file yet, so each rejected value ends at the default,
        // the tools folder.
        EXPECT_EQ(fin::FindFiDirectory(), tools) << value;
    }
    unsetenv("VORNAQ_FI_DIRECTORY");
    EXPECT_EQ(fin::FindFiDirectory(), tools);  // nothing found: the tools folder

    // Lowest place first, so that each later step shadows the one before.
    std::filesystem::create_directories(platform::ToNativePath(platform::ParentFolder(distrib)));
    std::ofstream(platform::ToNativePath(distrib)) << "x";
    EXPECT_EQ(fin::FindFiDirectory(), distrib);
    std::ofstream(platform::ToNativePath(beside)) << "x";
    EXPECT_EQ(fin::FindFiDirectory(), beside);
    std::filesystem::create_directories(platform::ToNativePath(program + L"/tools"));
    std::ofstream(platform::ToNativePath(tools)) << "x";
    // The tools path is also the answer when nothing is found, so this check means something only
    // because the other two files exist by now and would be returned otherwise.
    EXPECT_EQ(fin::FindFiDirectory(), tools);
}

}  // namespace
