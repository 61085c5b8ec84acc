// QuickBooks Web Connect output: OFX 1.02 SGML in Windows-1252.
#pragma once

#include <string>
#include <string_view>

namespace fin {

// Makes text representable in Windows-1252: Cyrillic is transliterated, a pair
// above U+FFFF or a lone surrogate becomes "?", and any other character outside
// the code page becomes a decimal reference "&#N;".
std::wstring ToCp1252Text(std::wstring_view text);

}  // namespace fin
