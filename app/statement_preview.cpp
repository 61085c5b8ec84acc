/*
 * Turns the start of a statement file into fixed-width text for display. BuildStatementPreviewText
 * reads the whole file, parses it with a transaction limit, normalises the set and sends each
 * transaction through PreviewLine. Problems come back as the returned text itself, so a caller
 * cannot tell them from a preview by type.
 */
#include "app/statement_preview.h"

#include "fin/amount.h"
#include "fin/date.h"
#include "fin/file_io.h"
#include "fin/reader.h"
#include "locale/locale_manager_base.h"

namespace app {
namespace {

std::wstring PadRight(std::wstring text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), L' ');
    return text;
}

std::wstring PadLeft(const std::wstring& text, std::size_t width) {
    return text.size() < width ? std::wstring(width - text.size(), L' ') + text : text;
}

}  // namespace

// A line is 12 + 2 + 34 + 2 + 12 = 62 characters plus the line end. Only the payee is cut, so a
// longer date or amount makes the line wider.
std::wstring PreviewLine(const std::wstring& date, const std::wstring& payee, const std::wstring& amount) {
    return PadRight(date, 12) + L"  " + PadRight(payee.substr(0, 34), 34) + L"  " + PadLeft(amount, 12) +
           L"\n";
}

std::wstring BuildStatementPreviewText(const std::wstring& path, const locale::LocaleManagerBase& texts) {
    if (path.empty()) return {};
    fin::ParseOptions options;
    options.transactionLimit = kPreviewTransactions;
    std::string bytes;
    std::wstring error;
    if (!fin::ReadWholeFile(path, bytes, error)) return error;
    auto reader = fin::MakeSgmlOfxParser();
    fin::StatementSet set;
    // A parse failure without a message falls back to the no-data text.
    if (!reader->Parse(bytes, path, options, set, error))
        return error.empty() ? texts.GetText(L"K4M_NO_DATA") : error;
    set.Normalize();
    if (set.CountTransactions() == 0) return texts.GetText(L"K4M_NO_DATA");
    std::wstring text;
    if (!set.encodingName.empty()) text = set.encodingName + L"\n\n";
    for (const auto& statement : set.statements)
        for (const auto& t : statement.transactions)
            text += PreviewLine(fin::FormatDisplayDate(t.dtPosted, 0), t.payee.str(),
                                fin::FormatAmount(t.trnAmt, 2, 2, L'.', false));
    return text;
}

}  // namespace app
