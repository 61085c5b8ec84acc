// The report document. Every text that comes from a statement file goes
// through EscapeHtmlAttribute, so a payee or memo can never become markup.
#include <array>
#include <cstdint>
#include <vector>

#include "fin/amount.h"
#include "fin/date.h"
#include "fin/fixed_text.h"
#include "fin/report_html.h"
#include "fin/text.h"

namespace fin {
namespace {

// Fixes the column order for the whole table. kHeaderCells and Switches are matched to it by
// position, so a new column needs an entry at the same place in both and a case in TransactionCell
// and SplitRow. kColumnCount has to stay last, because it sizes the arrays and ends the loop in
// ShownColumns.
enum Column { kDate, kNumber, kType, kPayee, kMemo, kCategory, kAmount, kRunningTotal, kId, kColumnCount };

// These cells are finished markup and are appended unescaped. An entry left out at the end would
// be a null pointer, which Section would then try to append.
constexpr const wchar_t* kHeaderCells[kColumnCount] = {
    L"<th class=\"date\">Date</th>\n",
    L"<th>No.</th>\n",
    L"<th>Type</th>\n",
    L"<th>Payee</th>\n",
    L"<th>Memo</th>\n",
    L"<th>Category</th>\n",
    L"<th class=\"num\">Amount</th>\n",
    L"<th class=\"num\">Running total</th>\n",
    L"<th>ID</th>\n",
};

// Width estimates in character units, in column order: Date, No., Type,
// Payee, Memo, Category, Amount, Running total, ID.
constexpr int kDateUnits = 11, kNumberUnits = 8, kTypeUnits = 12, kPayeeUnits = 34, kMemoUnits = 30,
              kCategoryUnits = 18, kAmountUnits = 14, kRunningUnits = 14, kIdUnits = 20;

// This is markup and has to be appended directly: passed through EscapeHtmlAttribute, its
// ampersand would be escaped and the reference would show up as text.
constexpr const wchar_t* kNbsp = L"&#160;";
// Limits the notes that are printed; Info notes are skipped before counting and use up none of it.
constexpr std::size_t kMaxNotes = 20;

// The values are listed in Column order, since callers index the result by Column. Two bool
// switches in swapped places would still compile and show the wrong columns.
std::array<bool, kColumnCount> Switches(const PdfOptions& o) {
    return {o.colDate,     o.colNumber, o.colType,         o.colPayee, o.colMemo,
            o.colCategory, o.colAmount, o.colRunningTotal, o.colId};
}

// Walks the switches in enum order, so the result is sorted by Column and header, transaction and
// split cells that loop over it line up.
std::vector<Column> ShownColumns(const PdfOptions& o) {
    const auto on = Switches(o);
    std::vector<Column> shown;
    for (int c = 0; c < kColumnCount; ++c)
        if (on[c]) shown.push_back(static_cast<Column>(c));
    // With all nine switches off the rows would have no cells, so the table falls back to Date and
    // Amount.
    if (shown.empty()) shown = {kDate, kAmount};
    return shown;
}

// Trimmed, escaped, and a no-break space for an empty value.
void AppendCellText(std::wstring& out, std::wstring_view value) {
    // Trimming comes before the test, so a value of nothing but white space also gets the no-break
    // space. An absent amount arrives here as empty text and is shown the same way.
    const std::wstring trimmed = Trim(value);
    if (trimmed.empty())
        out += kNbsp;
    else
        out += EscapeHtmlAttribute(trimmed);
}

std::wstring Bracketed(const std::wstring& account) { return L"[" + account + L"]"; }

// A transfer account takes precedence over the category and appears in brackets: a transfer to
// Savings reads "[Savings]".
std::wstring SplitCategory(const Split& s) {
    return s.transferAccount.empty() ? s.category : Bracketed(s.transferAccount);
}

// Returns null for a value without a label here; Heading then leaves out the bracketed type after
// the account name.
const wchar_t* AccountTypeLabel(std::int32_t type) {
    switch (static_cast<AccountType>(type)) {
        case AccountType::Checking: return L"Checking";
        case AccountType::Savings: return L"Savings";
        case AccountType::MoneyMarket: return L"Money market";
        case AccountType::CreditLine: return L"Credit line";
        case AccountType::CreditCard: return L"Credit card";
        case AccountType::Investment: return L"Investment";
        case AccountType::Cash: return L"Cash";
        case AccountType::OtherAsset: return L"Asset";
        case AccountType::OtherLiability: return L"Liability";
        default: return nullptr;
    }
}

// Tries the source name, then the path of the first statement, then the word "Statement". The
// result is plain text, and BuildHtml escapes it.
std::wstring ReportTitle(const StatementSet& set, const ConvertOptions& options) {
    std::wstring title = Trim(options.sourceName);
    if (title.empty() && !set.statements.empty()) title = Trim(set.statements.front().sourcePath);
    return title.empty() ? L"Statement" : title;
}

// One document build: the options and the values that every section shares.
class ReportBuilder {
public:
    // The builder keeps references to the report, the options and the output string, so these must
    // outlive it; pdf_ refers to the options inside the report. The shown columns and the
    // generation date are worked out once, so all sections of a document agree on them.
    ReportBuilder(const ReportHtml& report, const ConvertOptions& options, std::wstring& out)
        : report_(report),
          pdf_(report.Options()),
          options_(options),
          out_(out),
          shown_(ShownColumns(report.Options())),
          generated_(FormatDisplayDate(NowLocal(), options.dateStyle)) {}

    // Writes one statement: heading, transaction table, totals and the optional footer line. The
    // title arrives already escaped, and escaping it again would double its entities.
    void Section(const Statement& s, const std::wstring& escapedTitle) {
        out_ += L"<section class=\"stmt\">\n<h1 class=\"stmt\">";
        out_ += escapedTitle;
        out_ += L"</h1>\n";
        Heading(s);
        out_ += L"<table class=\"txn\">\n<thead>\n<tr>\n";
        for (Column c : shown_) out_ += kHeaderCells[c];
        out_ += L"</tr>\n</thead>\n<tbody>\n";
        // The running total starts from zero for each statement, not from a balance, and does not
        // carry over to the next section.
        Amount running = Amount::Of(0);
        for (std::size_t k = 0; k < s.transactions.size(); ++k) {
            const Transaction& t = s.transactions[k];
            // Adding before the cells are written makes a row's running total include its own
            // amount: 100.00 followed by -30.00 shows 100.00 and then 70.00.
            AccumulateAmount(running, t.trnAmt);
            // The index starts at zero, so k = 1, the second transaction, is the first to get the
            // "even" class.
            out_ += (k % 2 == 1) ? L"<tr class=\"even\">\n" : L"<tr>\n";
            for (Column c : shown_) TransactionCell(c, t, running);
            out_ += L"</tr>\n";
            // Split rows follow their transaction but touch neither k nor the running total. The
            // striping therefore alternates by transaction, and split amounts are not counted a
            // second time.
            if (pdf_.splitRows)
                for (const Split& sp : t.splits) SplitRow(sp);
        }
        out_ += L"</tbody>\n</table>\n";
        Totals(s);
        if (pdf_.runFooter) {
            out_ += L"<div class=\"runfoot\">";
            const std::wstring source = Trim(s.sourcePath);
            if (!source.empty()) {
                out_ += L"Source: ";
                out_ += EscapeHtmlAttribute(source);
                out_ += L" &#183; ";
            }
            out_ += L"Generated ";
            out_ += EscapeHtmlAttribute(generated_);
            out_ += L"</div>\n";
        }
        out_ += L"</section>\n";
    }

private:
    void Heading(const Statement& s) {
        const std::wstring acctId = Trim(s.acctId);
        std::wstring name = Trim(s.accountName);
        // The account number stands in for a missing name, and the word "Account" for a missing
        // number, so the heading is not blank.
        if (name.empty()) name = acctId;
        if (name.empty()) name = L"Account";
        out_ += L"<h2 class=\"acct\">";
        out_ += EscapeHtmlAttribute(name);
        if (const wchar_t* label = AccountTypeLabel(s.accountType)) {
            out_ += L" <span>(";
            out_ += EscapeHtmlAttribute(label);
            out_ += L")</span>";
        }
        out_ += L"</h2>\n";

        std::vector<std::wstring> parts;
        // When the number already serves as the heading, it equals name and is not repeated in the
        // line below.
        if (!acctId.empty() && acctId != name) parts.push_back(L"Account " + EscapeHtmlAttribute(acctId));
        const std::wstring start = FormatDisplayDate(s.dtStart, options_.dateStyle);
        const std::wstring end = FormatDisplayDate(s.dtEnd, options_.dateStyle);
        // One known date is enough for the period; the other side of the dash then stays blank.
        if (!start.empty() || !end.empty())
            parts.push_back(L"Period " + EscapeHtmlAttribute(start) + L" &#8211; " +
                            EscapeHtmlAttribute(end));
        const std::wstring curDef = Trim(s.curDef);
        if (!curDef.empty()) parts.push_back(EscapeHtmlAttribute(curDef));
        // Leaving here avoids an empty paragraph. The parts were escaped when they were collected,
        // so the loop below can join them with a raw separator entity.
        if (parts.empty()) return;
        out_ += L"<p class=\"meta\">";
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (i) out_ += L" &#183; ";
            out_ += parts[i];
        }
        out_ += L"</p>\n";
    }

    // Decides the "neg" class for transaction, split, money out and net amounts. Zero is not
    // marked, and with the switch off nothing is.
    bool Marked(const Amount& a) const { return pdf_.negativesRed && a.value < 0; }

    void AmountCell(const Amount& a) {
        out_ += Marked(a) ? L"<td class=\"num neg\">" : L"<td class=\"num\">";
        AppendCellText(out_, report_.FormatReportAmount(a, options_));
        out_ += L"</td>\n";
    }

    void TextCell(const wchar_t* open, std::wstring_view value) {
        out_ += open;
        AppendCellText(out_, value);
        out_ += L"</td>\n";
    }

    // Writes exactly one cell for a real column. The running total is passed in because it belongs
    // to the position in the statement, not to the transaction.
    void TransactionCell(Column c, const Transaction& t, const Amount& running) {
        switch (c) {
            case kDate:
                TextCell(L"<td class=\"date\">", FormatDisplayDate(t.dtPosted, options_.dateStyle));
                break;
            case kNumber: TextCell(L"<td>", t.checkNum); break;
            case kType: TextCell(L"<td>", TxnKindDisplayName(t.kind)); break;
            case kPayee: TextCell(L"<td>", t.payee); break;
            case kMemo: TextCell(L"<td>", t.memo); break;
            case kCategory: TextCell(L"<td>", t.CategoryText()); break;
            case kAmount: AmountCell(t.trnAmt); break;
            case kRunningTotal: AmountCell(running); break;
            case kId: TextCell(L"<td>", t.fitId); break;
            // The sentinel is not a column and does not get into shown_; the case just completes
            // the switch.
            case kColumnCount: break;
        }
    }

    // Loops over the same shown_ list as the transaction rows, so a split's cells fall under the
    // right headers even when columns are switched off.
    void SplitRow(const Split& sp) {
        out_ += L"<tr class=\"split\">\n";
        bool first = true;
        for (Column c : shown_) {
            // The class attribute is left open here, and each case below must finish it together
            // with the tag. "first" goes to the leftmost shown column, whichever that is, and the
            // style sheet indents it to set the split apart from its transaction.
            out_ += L"<td class=\"";
            if (first) out_ += L"first ";
            first = false;
            switch (c) {
                case kDate:
                    out_ += L"date\">";
                    out_ += kNbsp;
                    break;
                case kNumber:
                    out_ += L"\">";
                    AppendCellText(out_, sp.number);
                    break;
                case kPayee: {
                    out_ += L"\">";
                    std::wstring payee = Trim(sp.payee);
                    // A split without a payee shows its category or bracketed transfer account
                    // here, so the row can still be identified when the Category column is off.
                    AppendCellText(out_, payee.empty() ? SplitCategory(sp) : payee);
                    break;
                }
                case kMemo:
                    out_ += L"\">";
                    AppendCellText(out_, sp.memo);
                    break;
                case kCategory:
                    out_ += L"\">";
                    AppendCellText(out_, SplitCategory(sp));
                    break;
                case kAmount:
                    out_ += Marked(sp.amount) ? L"num neg\">" : L"num\">";
                    AppendCellText(out_, report_.FormatReportAmount(sp.amount, options_));
                    break;
                // Stays blank because the running total moves by whole transactions, so a split
                // has no value of its own to show.
                case kRunningTotal:
                    out_ += L"num\">";
                    out_ += kNbsp;
                    break;
                case kType:
                case kId:
                case kColumnCount:
                    out_ += L"\">";
                    out_ += kNbsp;
                    break;
            }
            out_ += L"</td>\n";
        }
        out_ += L"</tr>\n";
    }

    // The opening text must hold the row, the label cell and the start tag of the amount cell,
    // since this method closes just that cell and the row.
    void TotalRow(const wchar_t* open, const std::wstring& amountText) {
        out_ += open;
        AppendCellText(out_, amountText);
        out_ += L"</td></tr>\n";
    }

    void Totals(const Statement& s) {
        Amount in, out;
        // The local out is the money-out amount, while out_ is the document being written.
        s.MoneyInOut(in, out);
        const Amount net = s.Total();
        out_ += L"<table class=\"totals\">\n<tr><td>Transactions</td><td class=\"num\">";
        out_ += Int64ToText(static_cast<std::int64_t>(s.transactions.size()));
        out_ += L"</td></tr>\n";
        // Money in is formatted with parentheses disallowed; the other rows follow the option.
        TotalRow(L"<tr><td>Money in</td><td class=\"num\">", report_.FormatReportAmount(in, options_, false));
        TotalRow(Marked(out) ? L"<tr><td>Money out</td><td class=\"num neg\">"
                             : L"<tr><td>Money out</td><td class=\"num\">",
                 report_.FormatReportAmount(out, options_));
        TotalRow(Marked(net) ? L"<tr class=\"grand\"><td>Net</td><td class=\"num neg\">"
                             : L"<tr class=\"grand\"><td>Net</td><td class=\"num\">",
                 report_.FormatReportAmount(net, options_));
        // The balances come from the statement itself and are not computed from its transactions.
        // A row appears only when its amount is present, so a missing balance is not printed as
        // zero.
        if (s.ledgerBalance.amount.present)
            TotalRow(L"<tr><td>Ledger balance</td><td class=\"num\">",
                     report_.FormatReportAmount(s.ledgerBalance.amount, options_));
        if (s.availableBalance.amount.present)
            TotalRow(L"<tr><td>Available balance</td><td class=\"num\">",
                     report_.FormatReportAmount(s.availableBalance.amount, options_));
        out_ += L"</table>\n";
    }

    const ReportHtml& report_;
    const PdfOptions& pdf_;
    const ConvertOptions& options_;
    std::wstring& out_;
    const std::vector<Column> shown_;
    const std::wstring generated_;
};

// Prints the notes of the whole set in one paragraph. It is opened by the first note that passes
// the filter, so a set with nothing but Info notes adds no markup.
void AppendNotes(std::wstring& out, const StatementSet& set) {
    std::size_t taken = 0;
    for (const Note& n : set.notes) {
        if (n.level == NoteLevel::Info) continue;
        out += taken == 0 ? L"<p class=\"issues\"><b>Notes</b><br />" : L"<br />";
        out += EscapeHtmlAttribute(n.text);
        // Counting after the append lets the twentieth note through and stops before a
        // twenty-first.
        if (++taken == kMaxNotes) break;
    }
    if (taken) out += L"</p>\n";
}

}  // namespace

// Compares the estimated width of the switched-on columns with the character units that fit across
// a portrait page, and picks landscape when they do not fit.
std::int32_t ReportHtml::ChooseOrientation(const StatementSet& set) const {
    const PdfOptions& o = options_;
    // Any setting other than 0 is an explicit choice and is returned unchanged.
    if (o.orientation != 0) return o.orientation;
    int sum = (o.colDate ? kDateUnits : 0) + (o.colNumber ? kNumberUnits : 0) + (o.colType ? kTypeUnits : 0) +
              (o.colPayee ? kPayeeUnits : 0) + (o.colMemo ? kMemoUnits : 0) +
              (o.colCategory ? kCategoryUnits : 0) + (o.colAmount ? kAmountUnits : 0) +
              (o.colRunningTotal ? kRunningUnits : 0) + (o.colId ? kIdUnits : 0);
    // Memo and number columns that are empty throughout the set need little room, so their units
    // are taken off again below. One filled value keeps the full estimate, which is why the scan
    // can stop once both have been seen.
    bool anyMemo = false, anyNumber = false;
    for (const Statement& s : set.statements) {
        for (const Transaction& t : s.transactions) {
            anyMemo = anyMemo || !Trim(t.memo).empty();
            anyNumber = anyNumber || !Trim(t.checkNum).empty();
            if (anyMemo && anyNumber) break;
        }
        if (anyMemo && anyNumber) break;
    }
    if (o.colMemo && !anyMemo) sum -= kMemoUnits;
    if (o.colNumber && !anyNumber) sum -= kNumberUnits;
    // Portrait page widths in millimetres, Letter or A4; the margins subtracted next must be in
    // the same unit.
    const double pageWidth = o.paper != 0 ? 215.9 : 210.0;
    const double printable = pageWidth - o.marginLeft - o.marginRight;
    // Estimated width of one character unit in millimetres, growing with the font size. At 8.5 it
    // is 1.547, so A4 with 15 mm margins holds 180 / 1.547, or 116 units: Date, Payee, Memo and
    // Amount (89) stay portrait, while all nine columns (161) go landscape.
    double unit = 0.182 * (o.fontSize > 1 ? o.fontSize : 8.5);
    // The floor keeps a tiny font from promising an unrealistic number of characters per line.
    if (unit < 0.5) unit = 0.5;
    const double capacity = printable / unit;
    // Cut toward zero; a capacity beyond int's range is plenty for any table.
    const long long whole = capacity > 1e9    ? 1000000000LL
                            : capacity < -1e9 ? -1000000000LL
                                              : (long long)capacity;
    // Margins wider than the page make the capacity negative, which ends in landscape. An exact
    // fit stays portrait.
    return whole < sum ? 2 : 1;
}

// Counts the switches as set, so all nine off gives 0, although ShownColumns then supplies two
// columns.
int ReportHtml::CountColumns() const {
    int n = 0;
    for (bool on : Switches(options_)) n += on ? 1 : 0;
    return n;
}

std::wstring ReportHtml::FormatReportAmount(const Amount& amount, const ConvertOptions& options,
                                            bool allowParentheses) const {
    if (!amount.present) return {};
    if (allowParentheses && options_.negativesInParentheses && amount.value < 0) {
        // INT64_MIN has no positive counterpart in 64 bits and negating it would overflow, so the
        // largest value is used instead.
        const std::int64_t magnitude = amount.value == INT64_MIN ? INT64_MAX : -amount.value;
        return L"(" + FormatAmount(Amount::Of(magnitude), 2, 2, options.decimalChar, true) + L")";
    }
    return FormatAmount(amount, 2, 2, options.decimalChar, true);
}

// Puts the document together in order: head with title and style sheet, one section per statement,
// then the notes. A set without statements still gives a complete page.
std::wstring ReportHtml::BuildHtml(const StatementSet& set, const ConvertOptions& options,
                                   std::uint32_t* transactionCount) const {
    const std::uint32_t count = set.CountTransactions();
    std::wstring out;
    // Room for the fixed part plus about 200 characters per transaction, so 1,000 transactions
    // reserve 204,096. It is only a starting size, and the string grows if needed. Widening count
    // first keeps the product from wrapping at 32 bits where size_t is larger.
    out.reserve(4096 + std::size_t(count) * 200);
    // Escaped once here, then used both in the head and as the heading of each section.
    const std::wstring title = EscapeHtmlAttribute(ReportTitle(set, options));
    // The head declares UTF-8, so whoever stores this wide string has to encode it that way.
    out += L"<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\" />\n<title>";
    out += title;
    out += L"</title>\n<style>\n";
    out += BuildCss();
    out += L"</style>\n</head>\n<body>\n";
    ReportBuilder builder(*this, options, out);
    for (const Statement& s : set.statements) builder.Section(s, title);
    AppendNotes(out, set);
    out += L"</body>\n</html>\n";
    if (transactionCount) *transactionCount = count;
    return out;
}

// Builds the rules for the class names that ReportBuilder writes; renaming a class means changing
// both places.
std::wstring ReportHtml::BuildCss() const {
    // The same fallback to 8.5 as in ChooseOrientation, so the width estimate and the printed size
    // rest on the same font.
    const double f = options_.fontSize > 1 ? options_.fontSize : 8.5;
    // Sizes are factors of the base font, so the layout scales as one: at 8.5 the account heading
    // with 1.2 comes to 10.2pt.
    auto pt = [f](double factor) { return FormatFixedWide(f * factor, 2) + L"pt"; };
    std::wstring css;
    css += L"* { box-sizing: border-box; }\n";
    css +=
        L"body {\n  font-family: 'DejaVu Sans', Arial, 'Segoe UI', 'Noto Sans CJK JP',"
        L" 'Yu Gothic', 'Microsoft YaHei', SimSun, sans-serif;\n  font-size: " +
        pt(1) + L";\n  color: #111; margin: 0; padding: 0;\n}\n";
    css += L"h1.stmt { font-size: " + pt(1.55) + L"; margin: 0 0 2mm 0; }\n";
    css += L"h2.acct { font-size: " + pt(1.2) + L"; margin: 0 0 1mm 0; font-weight: 600; }\n";
    css += L"p.meta { font-size: " + pt(0.95) + L"; color: #444; margin: 0 0 3mm 0; }\n";
    // Each statement starts on a new page, except the first, which would otherwise leave a blank
    // page in front; the next rule makes that exception.
    css += L"section.stmt { page-break-before: always; }\n";
    css += L"section.stmt:first-of-type { page-break-before: avoid; }\n";
    css += L"table.txn { width: 100%; border-collapse: collapse; }\n";
    // Lets the column headers repeat on each page that a long table runs over.
    css += L"table.txn thead { display: table-header-group; }\n";
    css += L"table.txn tfoot { display: table-row-group; }\n";
    css += L"table.txn tr { page-break-inside: avoid; }\n";
    css +=
        L"table.txn th {\n  background: #e8e8e8; border-bottom: 0.6pt solid #666;\n"
        L"  text-align: left; padding: 1.2mm 1.5mm; font-weight: 600;\n}\n";
    css += L"table.txn td { border-bottom: 0.3pt solid #ccc; padding: 1.0mm 1.5mm; vertical-align: top; }\n";
    // The "even" class is in the markup either way; this option just decides whether it gets a
    // colour.
    if (options_.zebraRows) css += L"table.txn tbody tr.even td { background: #f5f5f5; }\n";
    // Digits of equal width and no wrapping keep the decimal places of right-aligned amounts under
    // each other.
    css +=
        L"td.num, th.num { text-align: right; white-space: nowrap; font-variant-numeric: tabular-nums; }\n";
    css += L"td.date, th.date { white-space: nowrap; }\n";
    if (options_.negativesRed) css += L"td.neg { color: #b00000; }\n";
    css += L"tr.split td { background: #fafafa; color: #333; font-size: " + pt(0.92) + L"; }\n";
    css += L"tr.split td.first { padding-left: 6mm; }\n";
    css += L"table.totals { margin-top: 3mm; border-collapse: collapse; font-size: " + pt(1) + L"; }\n";
    css += L"table.totals td { padding: 0.8mm 3mm 0.8mm 0; }\n";
    css += L"table.totals td.num { text-align: right; font-variant-numeric: tabular-nums; }\n";
    css += L"table.totals tr.grand td { border-top: 0.6pt solid #666; font-weight: 600; }\n";
    css += L"p.issues { margin-top: 4mm; font-size: " + pt(0.9) + L"; color: #555; }\n";
    css += L"div.runfoot { margin-top: 4mm; border-top: 0.3pt solid #bbb; padding-top: 1mm; font-size: " +
           pt(0.85) + L"; color: #666; }\n";
    return css;
}

}  // namespace fin
