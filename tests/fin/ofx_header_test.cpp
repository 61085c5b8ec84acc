// The OFX header read from the raw bytes, and the byte and path helpers it uses.
#include <gtest/gtest.h>

#include "fin/ofx_header.h"

namespace fin {
namespace {

// Each row hands raw bytes to ReadHeader and compares four fields of the result. A found header
// need not yield a label: with both keys set to NONE, found is true and the label stays empty. A
// lower-case key and blanks around the colon are accepted.
TEST(OfxHeader, EncodingLabelVersionAndForm) {
    const struct {
        const char* name;
        std::string bytes;
        const wchar_t* label;
        const wchar_t* version;
        // In the rows where xml is true, found is true as well, even when the declaration names
        // neither an encoding nor an OFX version.
        bool xml, found;
    } cases[] = {
        {"CHARSET NONE hands over ENCODING", "OFXHEADER:100\r\nENCODING:UTF-8\r\nCHARSET:NONE\r\n\r\n<OFX>",
         L"UTF-8", L"", false, true},
        {"CHARSET wins over ENCODING", "OFXHEADER:100\nVERSION:102\nENCODING:USASCII\nCHARSET:1252\n\n<OFX>",
         L"1252", L"102", false, true},
        {"8859-1 names ISO 8859-1", "OFXHEADER:100\nCHARSET:8859-1\n<OFX>", L"iso-8859-1", L"", false, true},
        {"both NONE", "OFXHEADER:100\nENCODING:none\nCHARSET:None\n", L"", L"", false, true},
        {"the last value of a key wins", "OFXHEADER:100\nCHARSET:1251\nCHARSET:1250\n", L"1250", L"", false,
         true},
        {"blanks and a late BOM only", "  \xEF\xBB\xBF", L"", L"", false, false},
        {"BOM and blanks before the header", "\xEF\xBB\xBF \r\n OFXHEADER : 100 \n charset : 1253 \n",
         L"1253", L"", false, true},
        {"a first line without a colon ends the header", "OFX EXPORT\nOFXHEADER:100\nCHARSET:1252\n", L"",
         L"", false, false},
        {"no OFXHEADER anywhere", "CHARSET:1252\n<OFX>", L"", L"", false, false},
        {"a tag line ends the header", "OFXHEADER:100\n<OFX>\nCHARSET:1251\n", L"", L"", false, true},
        {"XML declaration and OFX instruction",
         "<?xml version=\"1.0\" encoding='windows-1250' ?>\n<?OFX OFXHEADER=\"200\" VERSION=\"211\"?>",
         L"windows-1250", L"211", true, true},
        {"XML without encoding", "<?xml version=\"1.0\"?><OFX>", L"", L"", true, true},
        {"OFX instruction alone", "  <?ofx version = \"220\" ?><OFX>", L"", L"220", true, true},
        {"an unclosed quote gives nothing", "<?xml encoding=\"utf-8 ?>", L"", L"", true, true},
        {"XML form wins over SGML lines", "<?xml version=\"1.0\"?>\nOFXHEADER:100\nCHARSET:1251\n", L"", L"",
         true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ofx::OfxHeader h = ofx::ReadHeader(c.bytes);
        EXPECT_EQ(h.encodingLabel, c.label);
        EXPECT_EQ(h.version, c.version);
        EXPECT_EQ(h.isXml, c.xml);
        EXPECT_EQ(h.found, c.found);
    }
}

TEST(OfxHeader, OnlyTheFirst40LinesAnd4096BytesCount) {
    std::string many = "OFXHEADER:100\n";
    // One OFXHEADER line and 38 fillers make 39 lines, so whatever is appended next is the 40th
    // and still counts.
    for (int i = 0; i < 38; ++i) many += "X" + std::to_string(i) + ":1\n";
    EXPECT_EQ(ofx::ReadHeader(many + "CHARSET:1251\n").encodingLabel, L"1251");   // line 40
    EXPECT_EQ(ofx::ReadHeader(many + "X:2\nCHARSET:1251\n").encodingLabel, L"");  // line 41
    // The first line takes 14 bytes and "PAD:" four more, so after 4100 filler bytes CHARSET
    // starts beyond byte 4096, although it is only on the third line.
    const std::string padded = "OFXHEADER:100\nPAD:" + std::string(4100, 'p') + "\nCHARSET:1251\n";
    EXPECT_EQ(ofx::ReadHeader(padded).encodingLabel, L"");
}

TEST(OfxHeader, AttributeValues) {
    const std::string decl = "<?OFX OFXHEADER=\"200\" Version='Two' SECURITY=NONE?>";
    // HeaderAttribute takes the text twice: the upper-case copy lets VERSION match Version, while
    // the value keeps the case of the original, as in Two.
    const std::string upper = UpperAscii(decl);
    EXPECT_EQ(ofx::HeaderAttribute(decl, upper, "VERSION"), "Two");
    EXPECT_EQ(ofx::HeaderAttribute(decl, upper, "OFXHEADER"), "200");
    // A value without quotes gives the same empty result as a missing attribute.
    EXPECT_EQ(ofx::HeaderAttribute(decl, upper, "SECURITY"), "");
    EXPECT_EQ(ofx::HeaderAttribute(decl, upper, "MISSING"), "");
}

TEST(OfxHeader, ByteAndPathHelpers) {
    EXPECT_EQ(TrimAscii("\t\r\n\v\f abc \n"), "abc");
    // C2 A0 is the no-break space in UTF-8. It is not ASCII, so trimming stops there.
    EXPECT_EQ(TrimAscii(" \xC2\xA0 "), "\xC2\xA0");
    // Bytes above 7F pass through unchanged, so a text keeps its length and its non-ASCII letters.
    EXPECT_EQ(UpperAscii("charset:\xE9t\xE9"), "CHARSET:\xE9T\xE9");
    const struct {
        const wchar_t* path;
        const wchar_t* extension;
    } cases[] = {
        {L"C:\\Statements\\Jan.QBO", L".qbo"},
        {L"/home/u/jan.2024.Qfx ", L".qfx"},
        {L"noext", L""},
        {L"dir.ofx/file", L""},
        {L"c:x.OFX", L".ofx"},
        {L".hidden", L".hidden"},
        {L"trailing.", L"."},
    };
    // The result keeps its dot. A blank after the path is dropped, and a dot in a directory name
    // does not count.
    for (const auto& c : cases) EXPECT_EQ(LowerExtension(c.path), c.extension) << c.path;
}

}  // namespace
}  // namespace fin
