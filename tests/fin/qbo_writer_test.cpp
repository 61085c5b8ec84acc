/*
 * Checks the QBO text built from small statements held in memory. The helpers fill in
 * transactions, statements and a bank identity; most tests then call Render and pick single fields
 * out of the text with Values, which returns them in document order. Tests that care about bytes,
 * the count or a refusal call Write on a temporary folder instead. Nothing is shared between
 * tests, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "fin/file_io.h"
#include "fin/qbo_writer.h"
#include "fin/writer.h"
#include "platform/path.h"

namespace fin {
namespace {

// Write refuses to save without an INTU.BID, so tests about other matters start from these
// complete values.
ConvertOptions WithIdentity() {
    ConvertOptions o;
    o.bankIdentity.org = L"FIRSTBANK";
    o.bankIdentity.fid = L"1234";
    o.bankIdentity.intuBid = L"1234";
    return o;
}

// Amounts are in millionths: -12'340'000 is written as -12.34. With an empty fitId, the writer has
// to make up an id of its own.
Transaction Txn(DateTime date, std::int64_t millionths, std::wstring payee, std::wstring fitId = L"") {
    Transaction t;
    t.dtPosted = date;
    t.trnAmt = Amount::Of(millionths);
    t.payee = std::move(payee);
    t.fitId = std::move(fitId);
    return t;
}

// Period, balances and currency stay unset, so whatever the document shows for them comes from the
// writer's fallbacks.
Statement Bank(std::vector<Transaction> txns) {
    Statement s;
    s.acctId = L"000123";
    s.bankId = L"021000021";
    s.accountType = 1;
    s.transactions = std::move(txns);
    return s;
}

// Works for tags whose value runs to the end of the line without a closing tag. The search text
// includes both angle brackets, so a longer tag name does not match.
std::vector<std::wstring> Values(const std::wstring& doc, const std::wstring& tag) {
    std::vector<std::wstring> out;
    const std::wstring open = L"<" + tag + L">";
    for (std::size_t pos = doc.find(open); pos != std::wstring::npos; pos = doc.find(open, pos + 1)) {
        // On a last line without a line break, end is npos; the length is then huge and substr
        // cuts it at the end of the text.
        std::size_t start = pos + open.size(), end = doc.find_first_of(L"\r\n", start);
        out.push_back(doc.substr(start, end - start));
    }
    return out;
}

TEST(QboWriter, HeaderBytesWithoutMark) {
    platform::TempFolder tmp("qbo");
    const std::wstring path = platform::FromNativePath(tmp.path()) + L"/out.qbo";
    StatementSet set;
    set.statements = {
        Bank({Txn({2024, 1, 5}, -12'340'000, L"Caf\u00e9 \u20ac \u0429\u0443\u043a\u0430 \u65e5")})};
    std::wstring error;
    std::uint32_t count = 0;
    ASSERT_TRUE(MakeQboWriter()->Write(set, WithIdentity(), path, error, &count)) << error;
    EXPECT_EQ(count, 1u);
    // The file is read back as raw bytes because Render returns wide text, which cannot show the
    // encoding.
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes, error));
    const std::string header =
        "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\nCHARSET:1252\r\n"
        "COMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n<OFX>\r\n";
    // The header is compared from byte 0, so a byte order mark in front of it would fail here.
    EXPECT_EQ(bytes.substr(0, header.size()), header);
    // é stays one Windows-1252 byte, € is 0x80, Cyrillic is spelled out, CJK becomes a reference.
    EXPECT_NE(bytes.find("<NAME>Caf\xE9 \x80 Shchuka &#26085;\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("<TRNAMT>-12.34\r\n"), std::string::npos);
}

TEST(QboWriter, Cp1252Text) {
    struct {
        std::wstring in;
        std::wstring out;
    } cases[] = {
        {L"Caf\u00e9", L"Caf\u00e9"},
        {L"\u0100", L"&#256;"},
        {L"\u0429\u0443\u043a\u0430", L"Shchuka"},
        {L"\u043e\u0431\u044a\u0435\u043a\u0442", L"obekt"},
        {L"\U0001F600", L"?"},
        {std::wstring(1, wchar_t(0xD800)), L"?"},
        {L"\u2116 5 \u0401\u0451\u0407\u0491", L"No. 5 YoyoYig"},
        {L"\u20ac\u2019", L"\u20ac\u2019"},
    };
    // The cases cover the fallbacks: a character of the code page stays, Cyrillic is romanized
    // with the hard sign dropped, U+0100 becomes its decimal reference &#256;, and an emoji or a
    // lone surrogate becomes a question mark.
    for (const auto& c : cases) EXPECT_EQ(ToCp1252Text(c.in), c.out);
}

TEST(QboWriter, EscapingHappensOnceBeforeReferences) {
    StatementSet set;
    // Order matters here: if the reference were made before escaping, its ampersand would be
    // escaped too and the name would end in &amp;#256;.
    set.statements = {Bank({Txn({2024, 1, 5}, 1'000'000, L"A & B <x> \u0100")})};
    const std::wstring doc = MakeQboWriter()->Render(set, WithIdentity());
    EXPECT_EQ(Values(doc, L"NAME"), std::vector<std::wstring>{L"A &amp; B &lt;x&gt; &#256;"});
}

TEST(QboWriter, FitidsAreMadeStableAndUnique) {
    // Used twice below without an id, so both copies get the same generated id and the second
    // needs a suffix.
    Transaction noId = Txn({2024, 1, 5}, -5'000'000, L"Coffee");
    Transaction noDate = Txn({}, -1'000'000, L"Mystery");
    Statement first =
        Bank({noId, noId, Txn({2024, 1, 6}, 1, L"X", L"DUP"), Txn({2024, 1, 7}, 2, L"Y", L"DUP"), noDate});
    first.dtEnd = {2024, 1, 31};
    // Repeats an id of the first statement, to show that ids need to be unique within one
    // statement and not across the file.
    Statement second = Bank({Txn({2024, 2, 1}, 3, L"Z", L"DUP")});
    StatementSet set;
    set.statements = {first, second};
    const std::wstring doc = MakeQboWriter()->Render(set, WithIdentity());
    const auto fitids = Values(doc, L"FITID");
    ASSERT_EQ(fitids.size(), 6u);
    EXPECT_EQ(fitids[0].substr(0, 8), L"20240105");
    // A generated id is the posting date in eight digits followed by eight more characters;
    // without a date the first eight are zeros.
    EXPECT_EQ(fitids[0].size(), 16u);
    EXPECT_EQ(fitids[1], fitids[0] + L"-2");
    EXPECT_EQ(fitids[2], L"DUP");
    EXPECT_EQ(fitids[3], L"DUP-2");
    EXPECT_EQ(fitids[4].substr(0, 8), L"00000000");
    EXPECT_EQ(fitids[5], L"DUP");  // another statement
    // The transaction without a date is posted at the period end.
    EXPECT_EQ(Values(doc, L"DTPOSTED")[4], L"20240131000000");
    // The same input gives the same FITID on every run.
    EXPECT_EQ(Values(MakeQboWriter()->Render(set, WithIdentity()), L"FITID"), fitids);
}

TEST(QboWriter, SuffixesSkipFitidsTheFileAlreadyUses) {
    // "A-2" comes from the file, so the second "A" becomes "A-3"; a thousand
    // more copies count on from there.
    std::vector<Transaction> txns = {Txn({2024, 1, 1}, 1, L"x", L"A-2"), Txn({2024, 1, 1}, 1, L"x", L"A"),
                                     Txn({2024, 1, 1}, 1, L"x", L"A")};
    // With these there are 1002 transactions that carry the id "A", at indexes 1 to 1002.
    for (int i = 0; i < 1000; ++i) txns.push_back(Txn({2024, 1, 1}, 1, L"x", L"A"));
    // This id also comes from the file, but by then the second "A" has already taken it.
    txns.push_back(Txn({2024, 1, 1}, 1, L"x", L"A-3"));
    StatementSet set;
    set.statements = {Bank(txns)};
    const auto fitids = Values(MakeQboWriter()->Render(set, WithIdentity()), L"FITID");
    ASSERT_EQ(fitids.size(), txns.size());
    EXPECT_EQ(fitids[0], L"A-2");
    EXPECT_EQ(fitids[1], L"A");
    EXPECT_EQ(fitids[2], L"A-3");
    // Index 1 keeps "A" and index 2 gets "A-3", so from there the suffix is the index plus one:
    // 1002 gives 1003.
    EXPECT_EQ(fitids[1002], L"A-1003");
    // Ids are handed out in order, so the later transaction gives way and gets a suffix on its own
    // full id.
    EXPECT_EQ(fitids[1003], L"A-3-2");
}

TEST(QboWriter, TrnuidsLanguageAndCardStatements) {
    Statement card;
    card.acctId = L"4111";
    card.accountType = 5;
    StatementSet set;
    // The card stands between two bank statements on purpose: the document must still put the bank
    // message set before the card one, with the TRNUIDs counting up in document order.
    set.statements = {Bank({}), card, Bank({})};
    ConvertOptions o = WithIdentity();
    o.trnUidBase = L"ABC";
    o.language = L"fr";
    std::wstring doc = MakeQboWriter()->Render(set, o);
    EXPECT_EQ(Values(doc, L"TRNUID"), (std::vector<std::wstring>{L"ABC", L"ABC-2", L"ABC-3"}));
    EXPECT_EQ(Values(doc, L"LANGUAGE"), std::vector<std::wstring>{L"FR"});
    EXPECT_LT(doc.find(L"<BANKMSGSRSV1>"), doc.find(L"<CREDITCARDMSGSRSV1>"));
    EXPECT_NE(doc.find(L"<CCACCTFROM>\r\n<ACCTID>4111\r\n</CCACCTFROM>"), std::wstring::npos);
    o.trnUidBase.clear();
    // Only letters are kept, at most three and in upper case: "e-n-g-x" gives ENG and "deutsch"
    // gives DEU. "12" has no letters and falls back to ENG.
    for (const auto& [language, expected] :
         {std::pair{L"e-n-g-x", L"ENG"}, {L"12", L"ENG"}, {L"deutsch", L"DEU"}}) {
        o.language = language;
        doc = MakeQboWriter()->Render(set, o);
        EXPECT_EQ(Values(doc, L"LANGUAGE"), std::vector<std::wstring>{expected});
    }
    // doc is from the last pass of the loop, where the base is empty, so the ids are plain numbers
    // starting at 1.
    EXPECT_EQ(Values(doc, L"TRNUID"), (std::vector<std::wstring>{L"1", L"2", L"3"}));
}

TEST(QboWriter, LineEndsFollowTheOption) {
    StatementSet set;
    ConvertOptions o = WithIdentity();
    o.crlf = false;
    const std::wstring doc = MakeQboWriter()->Render(set, o);
    EXPECT_EQ(doc.find(L'\r'), std::wstring::npos);
    // Thirty characters reach just into the third header line, which covers two line ends.
    EXPECT_EQ(doc.substr(0, 30), L"OFXHEADER:100\nDATA:OFXSGML\nVER");
    EXPECT_NE(doc.find(L"NEWFILEUID:NONE\n\n<OFX>\n"), std::wstring::npos);
    EXPECT_EQ(doc.find(L"MSGSRSV1>\n<ST"), std::wstring::npos);  // an empty set has no message set
}

TEST(QboWriter, IdentityFromStatementsAndRefusal) {
    StatementSet set;
    // Has an organization and an id but no INTU.BID, the one value whose absence the message must
    // name.
    Statement s = Bank({});
    s.institution.org = L"STMTORG";
    s.institution.fid = L"555";
    set.statements = {s};
    platform::TempFolder tmp("qbo");
    const std::wstring path = platform::FromNativePath(tmp.path()) + L"/out.qbo";
    std::wstring error;
    // Starts at 7 so that the reset to 0 on refusal is visible.
    std::uint32_t count = 7;
    EXPECT_FALSE(MakeQboWriter()->Write(set, ConvertOptions{}, path, error, &count));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(error.find(L"This file cannot be saved as QBO yet. <INTU.BID> is empty."), 0u) << error;
    EXPECT_NE(error.find(L"\r\n\r\nQuickBooks verifies these values"), std::wstring::npos);
    EXPECT_NE(error.find(L"accept that trade-off knowingly."), std::wstring::npos);
    // Things a user here has: a text editor, the list in tools/ beside the program.
    EXPECT_NE(error.find(L"open it in a text editor"), std::wstring::npos);
    EXPECT_NE(error.find(L"tools/fi-directory.txt in the program's folder"), std::wstring::npos);
    EXPECT_EQ(error.find(L"Notepad"), std::wstring::npos);
    EXPECT_EQ(error.find(L'\\'), std::wstring::npos);
    std::string bytes;
    EXPECT_FALSE(ReadWholeFile(path, bytes, error));  // nothing written

    // The options carry no identity in this half, so the saved values can come only from the
    // statement's institution.
    set.statements[0].institution.intuBid = L"555";
    ASSERT_TRUE(MakeQboWriter()->Write(set, ConvertOptions{}, path, error, &count)) << error;
    const std::wstring doc = MakeQboWriter()->Render(set, ConvertOptions{});
    EXPECT_NE(doc.find(L"<FI>\r\n<ORG>STMTORG\r\n<FID>555\r\n</FI>\r\n<INTU.BID>555\r\n"),
              std::wstring::npos);
}

TEST(QboWriter, BalancesAndPeriodFallBacks) {
    // One posting has a time and the other does not, and neither the period nor a ledger balance
    // is given.
    Statement s =
        Bank({Txn({2024, 3, 2, 10, 0, 0, true}, 5'000'000, L"a"), Txn({2024, 3, 9}, -2'000'000, L"b")});
    s.availableBalance.amount = Amount::Of(1'000'000);
    StatementSet set;
    set.statements = {s};
    const std::wstring doc = MakeQboWriter()->Render(set, WithIdentity());
    // The period comes from the first and last postings, and the time of 10:00 is kept in the
    // start.
    EXPECT_EQ(Values(doc, L"DTSTART"), std::vector<std::wstring>{L"20240302100000"});
    EXPECT_EQ(Values(doc, L"DTEND"), std::vector<std::wstring>{L"20240309000000"});
    // The missing ledger balance is the sum of the transactions, 5.00 - 2.00 = 3.00; the available
    // balance is the given 1.00.
    EXPECT_EQ(Values(doc, L"BALAMT"), (std::vector<std::wstring>{L"3.00", L"1.00"}));
    EXPECT_EQ(Values(doc, L"DTASOF"), (std::vector<std::wstring>{L"20240309000000", L"20240309000000"}));
    // The server date is the period end and not the clock, so the same input gives the same
    // document.
    EXPECT_EQ(Values(doc, L"DTSERVER"), std::vector<std::wstring>{L"20240309000000"});
    EXPECT_EQ(Values(doc, L"CURDEF"), std::vector<std::wstring>{L"USD"});
}

}  // namespace
}  // namespace fin
