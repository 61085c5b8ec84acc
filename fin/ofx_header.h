// The header of an OFX file, read from its raw bytes before decoding: the
// encoding it names, its version, and whether it is the XML or the SGML form.
#pragma once

#include <string>
#include <string_view>

namespace fin {

// Bytes 9 to 13 and 32 removed at both ends.
std::string TrimAscii(std::string_view bytes);
// ASCII letters a to z upper-cased; every other byte kept.
std::string UpperAscii(std::string_view bytes);
// The extension of a path with its ".", lower-cased; empty without a ".".
std::wstring LowerExtension(const std::wstring& path);

namespace ofx {

struct OfxHeader {
    std::wstring encodingLabel;  // the encoding the header names; empty when none
    std::wstring version;
    bool isXml = false;  // an XML or OFX processing instruction was found
    bool found = false;
};

OfxHeader ReadHeader(std::string_view bytes);
// The quoted value of an attribute of a declaration (upper-cased copy given for
// the search); empty when the name, the "=" or either quote is missing.
std::string HeaderAttribute(std::string_view declaration, std::string_view upperDeclaration,
                            std::string_view name);

}  // namespace ofx
}  // namespace fin
