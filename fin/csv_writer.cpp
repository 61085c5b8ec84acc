#include "fin/csv_writer.h"

#include "fin/amount.h"
#include "fin/date.h"
#include "fin/file_io.h"

namespace fin {
namespace {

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

class RowBuilder {
public:
    RowBuilder(wchar_t delimiter, const wchar_t* lineEnd, bool guard)
        : delimiter_(delimiter), lineEnd_(lineEnd), guard_(guard) {}

    void Cell(const std::wstring& value) {
        if (hasCell_) row_.push_back(delimiter_);
        hasCell_ = true;
        row_ += CsvCell(guard_ ? CsvFormulaGuard(value) : value, delimiter_);
    }
    void EndRow() {
        out_ += row_;
        out_ += lineEnd_;
        row_.clear();
        hasCell_ = false;
    }
    std::wstring Take() { return std::move(out_); }

private:
    wchar_t delimiter_;
    const wchar_t* lineEnd_;
    bool guard_;
    std::wstring out_;
    std::wstring row_;
    bool hasCell_ = false;
};

std::wstring AccountCell(const Statement& s) {
    if (!s.accountName.empty() && !s.acctId.empty()) return s.accountName + L" (" + s.acctId + L")";
    return s.accountName.empty() ? s.acctId : s.accountName;
}

std::wstring CurrencyCell(const Statement& s, const Transaction& t) {
    if (!t.curSym.empty()) return t.curSym;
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
            const std::wstring text = RenderCsv(set, options, rows);
            if (transactionCount) *transactionCount = rows;
            if (!WriteUtf8File(outputPath, text, options.writeBom, error)) {
                if (error.empty()) error = L"Cannot write the CSV file: " + outputPath;
                return false;
            }
            return true;
        });
    }

    std::wstring Render(const StatementSet& set, const ConvertOptions& options) override {
        std::uint32_t rows = 0;
        return RenderCsv(set, options, rows);
    }

private:
    std::wstring RenderCsv(const StatementSet& set, const ConvertOptions& options,
                           std::uint32_t& rows) const {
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
        RowBuilder b(options_.delimiter, options.crlf ? L"\r\n" : L"\n", options_.formulaGuard);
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
                if (shown[kType]) b.Cell(t.kind != 0 ? TxnKindDisplayName(t.kind) : t.typeText);
                if (shown[kCheck]) b.Cell(t.checkNum);
                if (shown[kPayee]) b.Cell(t.payee);
                if (shown[kMemo]) b.Cell(t.memo);
                if (shown[kCategory]) b.Cell(t.CategoryText());
                if (shown[kAmount])
                    b.Cell(t.trnAmt.present ? FormatAmount(t.trnAmt, 2, 2, options.decimalChar, false) : L"");
                if (shown[kCurrency]) b.Cell(CurrencyCell(s, t));
                if (shown[kFitid]) b.Cell(t.fitId);
                b.EndRow();
                ++rows;
            }
        }
        return b.Take();
    }

    CsvOptions options_;
};

}  // namespace

std::wstring CsvCell(const std::wstring& text, wchar_t delimiter) {
    if (text.empty()) return text;
    const bool quote =
        text.find_first_of(std::wstring{delimiter, L'\r', L'\n', L'"'}) != std::wstring::npos ||
        text.front() == L' ' || text.back() == L' ';
    if (!quote) return text;
    std::wstring out = L"\"";
    for (wchar_t c : text) {
        if (c == L'"') out.push_back(L'"');
        out.push_back(c);
    }
    out.push_back(L'"');
    return out;
}

int CountCsvColumns(const CsvOptions& o) {
    return int(o.colAccount) + o.colDate + o.colType + o.colCheck + o.colPayee + o.colMemo + o.colCategory +
           o.colAmount + o.colCurrency + o.colFitid;
}

std::unique_ptr<IFinWriter> MakeCsvWriterWithOptions(const CsvOptions& options) {
    return std::make_unique<FinCsvWriter>(options);
}

std::unique_ptr<IFinWriter> MakeCsvWriter() { return MakeCsvWriterWithOptions(CsvOptions{}); }

}  // namespace fin
