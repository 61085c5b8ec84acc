/*
 * Builds dates, amounts, transactions and splits by hand for tests, and turns a whole statement
 * set into plain text that can be compared as one string. The builders fill the fields they are
 * given and leave the rest at the model's defaults. SummarizeSet walks the statements in order,
 * then the notes, and sends amounts, dates, paths and wide texts through the small formatters
 * above it. Those give absent values a fixed mark and strip folders, so the same set yields the
 * same text on another machine.
 */
#include "sets_support.h"

#include "fin/amount.h"
#include "fin/date.h"
#include "fin/text.h"
#include "platform/utf.h"

namespace sets_test {

fin::DateTime Day(int year, int month, int day) {
    fin::DateTime d;
    d.year = year;
    d.month = month;
    d.day = day;
    return d;
}

fin::DateTime At(int year, int month, int day, int hour, int minute, int second) {
    fin::DateTime d = Day(year, month, day);
    d.hour = hour;
    d.minute = minute;
    d.second = second;
    // When asks for the time part of a date only if hasTime or hasZone is set, so the clock fields
    // alone would not show up in a summary.
    d.hasTime = true;
    return d;
}

// Amounts count millionths, so one cent is 10000 of them: Cents(-2500) stores -25,000,000, which
// is -25.00.
fin::Amount Cents(std::int64_t cents) { return fin::Amount::Of(cents * 10000); }

fin::Transaction Txn(const fin::DateTime& posted, const fin::Amount& amount, const std::wstring& payee) {
    fin::Transaction t;
    t.dtPosted = posted;
    t.trnAmt = amount;
    t.payee = payee;
    return t;
}

fin::Split SplitOf(const fin::Amount& amount, const std::wstring& category, const std::wstring& memo) {
    fin::Split s;
    s.amount = amount;
    s.category = category;
    s.memo = memo;
    return s;
}

std::string Narrow(std::wstring_view text) { return platform::WideToUtf8(text); }

namespace {

// An absent amount prints as "-", which keeps it apart from a real zero.
std::string Money(const fin::Amount& a) {
    return a.present ? Narrow(fin::FormatAmount(a, 2, 6, L'.', false)) : std::string("-");
}

std::string When(const fin::DateTime& d) {
    // A date counts as absent only when year, month and day are all zero. One that is merely
    // invalid, such as month 13, still goes to the formatter.
    if (d.year == 0 && d.month == 0 && d.day == 0) return "-";
    return Narrow(fin::FormatOfxDate(d, d.hasTime || d.hasZone));
}

// Paths differ between machines: keep the file name only.
std::string BaseName(const std::wstring& path) {
    // Either separator ends the folder part, so "/in/jan.ofx" gives "jan.ofx" and a Windows path
    // works too. Without a separator the whole text is kept; a path that ends in one gives an
    // empty name.
    auto slash = path.find_last_of(L"/\\");
    return Narrow(slash == std::wstring::npos ? path : path.substr(slash + 1));
}

const char* LevelName(fin::NoteLevel level) {
    switch (level) {
        case fin::NoteLevel::Info: return "info";
        case fin::NoteLevel::Warning: return "warning";
        case fin::NoteLevel::Error: return "error";
    }
    // Reached only by a value outside the three levels, since each case returns.
    return "?";
}

}  // namespace

// Labels, order and spacing are part of the stored goldens, so changing any of them here changes
// the expected texts as well. The set is const: reading and checking have to be done before the
// call.
std::string SummarizeSet(const fin::StatementSet& set) {
    std::string out;
    out +=
        "format " + Narrow(fin::FileFormatName(set.format)) + ", encoding " + Narrow(set.encodingName) + "\n";
    out += "statements " + std::to_string(set.statements.size()) + ", transactions " +
           std::to_string(set.CountTransactions()) + "\n";
    for (const fin::Statement& st : set.statements) {
        const fin::InstitutionBlock& fi = st.institution;
        out += "statement acct=" + Narrow(st.acctId) + " bank=" + Narrow(st.bankId) +
               " type=" + Narrow(st.accountTypeText) + "(" + std::to_string(st.accountType) +
               ") cur=" + Narrow(st.currency) + " curdef=" + Narrow(st.curDef) +
               " file=" + BaseName(st.sourcePath) + "\n";
        out += "  fi org=" + Narrow(fi.org) + " fid=" + Narrow(fi.fid) + " bid=" + Narrow(fi.intuBid) +
               " user=" + Narrow(fi.intuUserId) + "\n";
        out += "  period " + When(st.dtStart) + " .. " + When(st.dtEnd) + ", as of " + When(st.asOf) + "\n";
        out += "  ledger " + Money(st.ledgerBalance.amount) + " @ " + When(st.ledgerBalance.asOf) +
               ", available " + Money(st.availableBalance.amount) + " @ " + When(st.availableBalance.asOf) +
               "\n";
        out += "  total " + Money(st.Total()) + " in " + std::to_string(st.transactions.size()) + "\n";
        for (const fin::Transaction& t : st.transactions) {
            out += "  #" + std::to_string(t.index) + " L" + std::to_string(t.sourceLine) + " " +
                   When(t.dtPosted) + " " + Money(t.trnAmt) + " " + Narrow(fin::TxnKindTrnType(t.kind)) +
                   "/" + Narrow(t.typeText) + " fitid=" + Narrow(t.fitId) + " payee=" + Narrow(t.payee) +
                   " memo=" + Narrow(t.memo);
            // These three fields leave no label behind when empty, unlike fitid, payee and memo,
            // whose labels are printed even without a value.
            if (!t.checkNum.empty()) out += " check=" + Narrow(t.checkNum);
            if (!t.CategoryText().empty()) out += " category=" + Narrow(t.CategoryText());
            if (!t.curSym.empty()) out += " cursym=" + Narrow(t.curSym);
            // Once a record is an investment its whole group of labels is printed; Money puts "-"
            // where a number is absent.
            if (t.isInvestment) {
                const fin::InvestmentInfo& inv = t.investment;
                out += " inv=" + Narrow(inv.action) + " sec=" + Narrow(inv.securityId) + "/" +
                       Narrow(inv.securityIdType) + " name=" + Narrow(inv.securityName) +
                       " units=" + Money(inv.units) + " price=" + Money(inv.unitPrice) +
                       " comm=" + Money(inv.commission) + " fees=" + Money(inv.fees) +
                       " itotal=" + Money(inv.total);
            }
            out += "\n";
        }
    }
    // Notes follow the last statement in the order the set holds them. The leading std::string is
    // needed because two plain character pointers cannot be joined with +.
    for (const fin::Note& n : set.notes)
        out += std::string("note ") + LevelName(n.level) + " L" + std::to_string(n.line) + " " +
               BaseName(n.sourcePath) + ": " + Narrow(n.text) + "\n";
    return out;
}

}  // namespace sets_test
