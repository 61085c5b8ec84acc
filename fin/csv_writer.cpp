/*
 * Turns a statement set into delimited text, one row per transaction, with an optional header row.
 * RenderCsv walks the set and feeds cells to a RowBuilder, which separates, guards and quotes them
 * and moves each finished row into its output on EndRow. Render asks for wide text and returns it;
 * Write asks for UTF-8 bytes and passes them to WriteFileAtomic. The mode chosen when the builder
 * is made decides which buffer fills, so it must match the Take or TakeBytes call at the end.
 */
#include "fin/csv_writer.h"

#include "fin/amount.h"
#include "fin/date.h"
#include "fin/file_io.h"
#include "platform/utf.h"

namespace fin {
namespace {

// This order is shared by kHeaders, by the shown array and by the sequence of Cell calls in
// RenderCsv. A column moved in one place alone would put values under the wrong header.
enum Column {
    kAccount,
    kDate,
    kType,
    kCheck,
    kPayee,
    kMemo,
    kCategory,
    kAmount,
    kCurrency,
    kFitid,
    kColumnCount
};

const wchar_t* const kHeaders[kColumnCount] = {L"Account", L"Date",     L"Type",   L"Check",    L"Payee",
                                               L"Memo",    L"Category", L"Amount", L"Currency", L"FITID"};

// The cell appended to `out`: quoted when it holds the delimiter, a line
// break or a quote, or starts or ends with a blank; quotes doubled.
void AppendCsvCell(std::wstring& out, std::wstring_view value, wchar_t delimiter) {
    if (value.empty()) return;
    const wchar_t specials[] = {delimiter, L'\r', L'\n', L'"'};
    // The view gets its length explicitly because the array has no terminating zero. With ";" as
    // the delimiter a;b is quoted, with "," it is not. front and back may be read since an empty
    // value has already returned.
    const bool quote = value.find_first_of(std::wstring_view(specials, 4)) != std::wstring_view::npos ||
                       value.front() == L' ' || value.back() == L' ';
    if (!quote) {
        out += value;
        return;
    }
    out.push_back(L'"');
    for (wchar_t c : value) {
        // A quote inside the cell is written twice: say "hi" becomes "say ""hi""".
        if (c == L'"') out.push_back(L'"');
        out.push_back(c);
    }
    out.push_back(L'"');
}

// Builds the rows either as one wide text or, for the file, straight into
// UTF-8 bytes a row at a time, which never holds the wide document.
class RowBuilder {
public:
    RowBuilder(wchar_t delimiter, const wchar_t* lineEnd, bool guard, bool utf8)
        : delimiter_(delimiter), lineEnd_(lineEnd), guard_(guard), utf8_(utf8) {}

    void Cell(std::wstring_view value) {
        // The flag is needed because an empty first cell leaves row_ empty. The cells "" and "x"
        // must give ,x and a test of row_ would drop the delimiter and shift the columns.
        if (hasCell_) row_.push_back(delimiter_);
        hasCell_ = true;
        if (guard_ && NeedsFormulaGuard(value)) {
            // The apostrophe is added before quoting so that it lands inside the quotes: a guarded
            // a,b is written as "'a,b" when the delimiter is a comma.
            AppendCsvCell(row_, L"'" + std::wstring(value), delimiter_);
            return;
        }
        AppendCsvCell(row_, value, delimiter_);
    }
    void EndRow() {
        row_ += lineEnd_;
        if (utf8_)
            AppendUtf8(row_);
        else
            out_ += row_;
        row_.clear();
        // Without this reset the next row would start with a delimiter.
        hasCell_ = false;
    }
    // Moves the text out, so it is called once, after the last EndRow; cells of a row not yet
    // ended are not in it.
    std::wstring Take() { return std::move(out_); }
    std::string TakeBytes() { return std::move(bytes_); }
    void Reserve(std::size_t rows) {
        // Assumes 80 bytes a row, so 1000 transactions and a header reserve 80080 bytes; longer
        // rows just make the buffer grow.
        if (utf8_) bytes_.reserve(rows * 80);
    }
    void Prefix(const char* bytes) { bytes_ += bytes; }

private:
    void AppendUtf8(const std::wstring& text) {
        for (wchar_t c : text) {
            // One character outside ASCII sends the whole row through the converter, which keeps
            // surrogate pairs together where wchar_t has 16 bits. A row without one is copied
            // below, a byte per character.
            if (static_cast<std::uint32_t>(c) >= 0x80) {
                bytes_ += platform::WideToUtf8(text);  // the same bytes as the whole-text conversion
                return;
            }
        }
        for (wchar_t c : text) bytes_.push_back(static_cast<char>(c));
    }

    wchar_t delimiter_;
    const wchar_t* lineEnd_;
    bool guard_;
    bool utf8_;
    std::wstring out_;
    std::string bytes_;
    std::wstring row_;
    bool hasCell_ = false;
};

// Name "Main" and id "12" give "Main (12)"; with one of them missing the other stands alone, and
// with both missing the cell is empty.
std::wstring AccountCell(const Statement& s) {
    if (!s.accountName.empty() && !s.acctId.empty()) return s.accountName + L" (" + s.acctId + L")";
    return s.accountName.empty() ? s.acctId : s.accountName;
}

// The transaction's own currency wins, then the statement's curDef, then its currency field.
std::wstring CurrencyCell(const Statement& s, const Transaction& t) {
    if (!t.curSym.empty()) return t.curSym.str();
    return s.curDef.empty() ? s.currency : s.curDef;
}

class FinCsvWriter final : public IFinWriter {
public:
    explicit FinCsvWriter(const CsvOptions& options) : options_(options) {}

    std::wstring DisplayName() const override { return L"CSV"; }
    std::int32_t FormatCode() const override { return 1; }

    bool Write(const StatementSet& set, const ConvertOptions& options, const std::wstring& outputPath,
               std::wstring& error, std::uint32_t* transactionCount) override {
        error.clear();
        return WriteWithinMemory(outputPath, error, [&] {
            std::uint32_t rows = 0;
            RowBuilder b = Builder(options, true);
            // Prefix appends to the bytes, so the byte-order mark has to go in before the first
            // row is rendered.
            if (options.writeBom) b.Prefix("\xEF\xBB\xBF");
            RenderCsv(set, options, b, rows);
            // Set before the file is written, so the caller can receive a count even when Write
            // returns false. The header row is not counted.
            if (transactionCount) *transactionCount = rows;
            if (!WriteFileAtomic(outputPath, b.TakeBytes(), error)) {
                if (error.empty()) error = L"Cannot write the CSV file: " + outputPath;
                return false;
            }
            return true;
        });
    }

    std::wstring Render(const StatementSet& set, const ConvertOptions& options) override {
        std::uint32_t rows = 0;
        RowBuilder b = Builder(options, false);
        RenderCsv(set, options, b, rows);
        return b.Take();
    }

private:
    RowBuilder Builder(const ConvertOptions& options, bool utf8) const {
        return RowBuilder(options_.delimiter, options.crlf ? L"\r\n" : L"\n", options_.formulaGuard, utf8);
    }

    void RenderCsv(const StatementSet& set, const ConvertOptions& options, RowBuilder& b,
                   std::uint32_t& rows) const {
        // The account column also appears by itself when autoAccountColumn is on and the set has
        // two or more statements, as rows could not be told apart otherwise.
        const bool shown[kColumnCount] = {
            options_.colAccount || (options_.autoAccountColumn && set.statements.size() >= 2),
            options_.colDate,
            options_.colType,
            options_.colCheck,
            options_.colPayee,
            options_.colMemo,
            options_.colCategory,
            options_.colAmount,
            options_.colCurrency,
            options_.colFitid,
        };
        b.Reserve(set.CountTransactions() + 1);
        if (options_.headerRow) {
            for (int c = 0; c < kColumnCount; ++c)
                if (shown[c]) b.Cell(kHeaders[c]);
            b.EndRow();
        }
        rows = 0;
        for (const Statement& s : set.statements) {
            const std::wstring account = shown[kAccount] ? AccountCell(s) : std::wstring();
            for (const Transaction& t : s.transactions) {
                if (shown[kAccount]) b.Cell(account);
                if (shown[kDate]) b.Cell(FormatDisplayDate(t.dtPosted, options.dateStyle));
                // Kind 0 has no display name used here; the type text held in the transaction is
                // written instead.
                if (shown[kType]) b.Cell(t.kind != 0 ? TxnKindDisplayName(t.kind) : t.typeText);
                if (shown[kCheck]) b.Cell(t.checkNum);
                if (shown[kPayee]) b.Cell(t.payee);
                if (shown[kMemo]) b.Cell(t.memo);
                if (shown[kCategory]) b.Cell(t.CategoryText());
                // An amount that is not present gives an empty cell, which keeps it distinct from
                // a real zero.
                if (shown[kAmount])
                    b.Cell(t.trnAmt.present ? FormatAmount(t.trnAmt, 2, 2, options.decimalChar, false) : L"");
                if (shown[kCurrency]) b.Cell(CurrencyCell(s, t));
                if (shown[kFitid]) b.Cell(t.fitId);
                b.EndRow();
                ++rows;
            }
        }
    }

    CsvOptions options_;
};

}  // namespace

std::wstring CsvCell(const std::wstring& text, wchar_t delimiter) {
    std::wstring out;
    AppendCsvCell(out, text, delimiter);
    return out;
}

// Counts the column switches alone; an account column that RenderCsv adds through
// autoAccountColumn is not included, since that depends on the set.
int CountCsvColumns(const CsvOptions& o) {
    return int(o.colAccount) + o.colDate + o.colType + o.colCheck + o.colPayee + o.colMemo + o.colCategory +
           o.colAmount + o.colCurrency + o.colFitid;
}

std::unique_ptr<IFinWriter> MakeCsvWriterWithOptions(const CsvOptions& options) {
    return std::make_unique<FinCsvWriter>(options);
}

std::unique_ptr<IFinWriter> MakeCsvWriter() { return MakeCsvWriterWithOptions(CsvOptions{}); }

}  // namespace fin
