// The statement preview: the first transactions of a statement file as plain
// text lines (date, payee cut to 34 characters, amount), or the problem that
// kept them from being read.
#pragma once

#include <string>

namespace locale {
class LocaleManagerBase;
}

namespace app {

// At most this many transactions are read for a preview.
inline constexpr int kPreviewTransactions = 25;

// The box's text for a statement file: the encoding line and one line per
// transaction (lines end with "\n"), the read error, or the K4M_NO_DATA text.
std::wstring BuildStatementPreviewText(const std::wstring& path, const locale::LocaleManagerBase& texts);

// One preview line: "%-12s  %-34s  %12s" with the payee cut to 34 characters.
std::wstring PreviewLine(const std::wstring& date, const std::wstring& payee, const std::wstring& amount);

}  // namespace app
