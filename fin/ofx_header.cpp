/*
 * Works out from the first bytes of an OFX file how the rest is to be decoded. ReadHeader drops a
 * byte order mark and leading blanks, looks for XML or OFX declarations, whose quoted values
 * HeaderAttribute cuts out, and otherwise reads KEY:value lines until something else turns up.
 * Searches run on an upper-cased copy of the same length, so an offset found there also fits the
 * original bytes, and values keep their case.
 */
#include "fin/ofx_header.h"

#include "platform/ascii.h"

#include "fin/codepage.h"
#include "fin/text.h"

namespace fin {

namespace {

constexpr std::size_t kHeadBytes = 4096;
constexpr int kMaxHeaderLines = 40;

// Bytes from 128 up fail both tests whether char is signed or not, so parts of UTF-8 characters
// are not taken for blanks.
bool IsAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

std::string TrimAscii(std::string_view bytes) {
    std::size_t b = 0, e = bytes.size();
    while (b < e && IsAsciiSpace(bytes[b])) ++b;
    while (e > b && IsAsciiSpace(bytes[e - 1])) --e;
    return std::string(bytes.substr(b, e - b));
}

std::string UpperAscii(std::string_view bytes) { return platform::AsciiUpper(bytes); }

std::wstring LowerExtension(const std::wstring& path) {
    std::wstring name = Trim(path);
    const std::size_t sep = name.find_last_of(L"\\/:");
    // The folders go first so that a dot in one of them does not count: "a.b/file" has no
    // extension, while "a/x.tar.gz" gives ".gz".
    if (sep != std::wstring::npos) name.erase(0, sep + 1);
    const std::size_t dot = name.rfind(L'.');
    if (dot == std::wstring::npos) return {};
    return ToLower(std::wstring_view(name).substr(dot));
}

namespace ofx {

// The name must be given in upper case. For ENCODING in encoding='UTF-8' the search goes from the
// name to the "=", to the first quote of either kind and to the next quote of that same kind, and
// returns UTF-8.
std::string HeaderAttribute(std::string_view declaration, std::string_view upperDeclaration,
                            std::string_view name) {
    const std::size_t at = upperDeclaration.find(name);
    if (at == std::string_view::npos) return {};
    const std::size_t eq = upperDeclaration.find('=', at + name.size());
    if (eq == std::string_view::npos) return {};
    const std::size_t open = upperDeclaration.find_first_of("\"'", eq + 1);
    if (open == std::string_view::npos) return {};
    const std::size_t close = upperDeclaration.find(upperDeclaration[open], open + 1);
    if (close == std::string_view::npos) return {};
    return std::string(declaration.substr(open + 1, close - open - 1));
}

OfxHeader ReadHeader(std::string_view bytes) {
    OfxHeader header;
    std::string_view head = bytes.substr(0, kHeadBytes);
    if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
    while (!head.empty() && IsAsciiSpace(head.front())) head.remove_prefix(1);
    const std::string upper = UpperAscii(head);
    const std::string_view upperHead(upper);

    if (upperHead.starts_with("<?XML")) {
        header.isXml = header.found = true;
        // A missing "?>" gives npos, the largest value, so the minimum lets the declaration run to
        // the end of the head.
        const std::size_t end = std::min(upperHead.find("?>"), upperHead.size());
        header.encodingLabel =
            Utf8ToWide(HeaderAttribute(head.substr(0, end), upperHead.substr(0, end), "ENCODING"));
    }
    // Searched for anywhere in the head, since it normally follows the XML declaration. The
    // version comes from here and not from the XML declaration, whose version is that of XML.
    if (const std::size_t at = upperHead.find("<?OFX"); at != std::string_view::npos) {
        const std::size_t end = std::min(upperHead.find("?>", at), upperHead.size());
        header.version =
            Utf8ToWide(HeaderAttribute(head.substr(at, end - at), upperHead.substr(at, end - at), "VERSION"));
        header.isXml = header.found = true;
    }
    if (header.isXml || upperHead.find("OFXHEADER") == std::string_view::npos) return header;

    std::string charset, encoding;
    std::string_view rest = head;
    for (int n = 0; n < kMaxHeaderLines && !rest.empty(); ++n) {
        const std::size_t eol = std::min(rest.find_first_of("\r\n"), rest.size());
        const std::string line = TrimAscii(rest.substr(0, eol));
        std::size_t next = eol;
        // CR LF counts as one line end. Taken as two, it would leave an empty line after each
        // entry, and the empty line would end the header.
        if (next < rest.size())
            next += (rest[next] == '\r' && next + 1 < rest.size() && rest[next + 1] == '\n') ? 2 : 1;
        rest.remove_prefix(next);
        const std::size_t colon = line.find(':');
        if (line.empty() || line.front() == '<' || colon == std::string::npos) break;
        const std::string key = UpperAscii(TrimAscii(std::string_view(line).substr(0, colon)));
        std::string value = TrimAscii(std::string_view(line).substr(colon + 1));
        if (key == "CHARSET")
            charset = std::move(value);
        else if (key == "ENCODING")
            encoding = std::move(value);
        else if (key == "VERSION")
            header.version = Utf8ToWide(value);
        header.found = true;
    }
    const std::string upperCharset = UpperAscii(charset), upperEncoding = UpperAscii(encoding);
    std::string label;
    // CHARSET wins unless it is empty or NONE: ENCODING:USASCII with CHARSET:1252 gives "1252",
    // while ENCODING:UTF-8 with CHARSET:NONE gives "UTF-8". If both are NONE the label stays
    // empty.
    if (!charset.empty() && !(upperCharset == "NONE")) {
        label = charset;
    } else if (!(upperEncoding == "NONE")) {
        label = encoding;
    }
    if (UpperAscii(label) == "8859-1") label = "iso-8859-1";
    header.encodingLabel = Utf8ToWide(label);
    return header;
}

}  // namespace ofx
}  // namespace fin
