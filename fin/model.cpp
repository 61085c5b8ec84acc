/*
 * Derives values from statement data, such as totals, sort keys, category text and counts, and
 * translates between integer codes and the names that file formats use for accounts, formats and
 * transaction kinds. Format and kind codes index constant tables, so the functions that take such
 * a code check its range first. Names are trimmed and case-folded before they are compared, and
 * one that matches nothing gives code 0. Sums go through AddMillionths.
 */
#include "fin/model.h"

#include <array>
#include <string_view>

#include "fin/text.h"

namespace fin {

std::int64_t DateTime::SortKey() const {
    // Each field gets its own decimal places, so comparing keys compares times: 2024-03-05
    // 14:07:09 gives 20240305140709. hasTime plays no part here.
    return std::int64_t(year) * 10000000000LL + std::int64_t(month) * 100000000LL +
           std::int64_t(day) * 1000000LL + std::int64_t(hour) * 10000LL + std::int64_t(minute) * 100LL +
           std::int64_t(second);
}

bool SameDateTime(const DateTime& a, const DateTime& b) {
    if (a.year != b.year || a.month != b.month || a.day != b.day) return false;
    if (a.hasTime && b.hasTime) return a.hour == b.hour && a.minute == b.minute && a.second == b.second;
    if (!a.hasTime && !b.hasTime) return true;
    // Just one side has a time here, and a bare date equals midnight: 2024-01-05 matches
    // 2024-01-05 00:00:00 but not 2024-01-05 09:30:00.
    const DateTime& t = a.hasTime ? a : b;
    return t.hour == 0 && t.minute == 0 && t.second == 0;
}

Amount Transaction::SplitSum() const {
    Amount sum;
    if (splits.empty()) return sum;
    // Set only when there are splits, even if they add up to zero.
    sum.present = true;
    for (const Split& s : splits) sum.value = AddMillionths(sum.value, s.amount.value);
    return sum;
}

std::wstring Transaction::CategoryText() const {
    // The transaction's own transfer account wins over its category, and both win over the splits.
    // Square brackets mark an account, as in QIF: "Savings" becomes "[Savings]".
    if (!transferAccount.empty()) return L"[" + transferAccount + L"]";
    if (!category.empty()) return category.str();
    // The first split that has either text decides; splits with neither are passed over.
    for (const Split& s : splits) {
        if (!s.transferAccount.empty()) return L"[" + s.transferAccount + L"]";
        if (!s.category.empty()) return s.category;
    }
    return {};
}

Amount Statement::Total() const {
    Amount total = Amount::Of(0);
    for (const Transaction& t : transactions) total.value = AddMillionths(total.value, t.trnAmt.value);
    return total;
}

void Statement::MoneyInOut(Amount& moneyIn, Amount& moneyOut) const {
    moneyIn = Amount::Of(0);
    moneyOut = Amount::Of(0);
    for (const Transaction& t : transactions) {
        // Zero counts as money in, and money out keeps its sign: values 100, -30 and -20 give 100
        // in and -50 out.
        Amount& side = t.trnAmt.value < 0 ? moneyOut : moneyIn;
        side.value = AddMillionths(side.value, t.trnAmt.value);
    }
}

void StatementSet::AddNote(NoteLevel level, std::wstring text, std::wstring sourcePath, std::int32_t line) {
    notes.push_back(Note{level, std::move(text), std::move(sourcePath), line});
}

std::uint32_t StatementSet::CountTransactions() const {
    // Counted in 64 bits and capped at 4294967295, so a huge count cannot wrap to a small one.
    std::uint64_t n = 0;
    for (const Statement& s : statements) n += s.transactions.size();
    return n > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(n);
}

bool StatementSet::HasErrors() const {
    for (const Note& n : notes)
        if (n.level == NoteLevel::Error) return true;
    return false;
}

namespace {

std::wstring Key(const std::wstring& text) { return ToUpper(Trim(text)); }

// One transaction kind: its TRNTYPE tag, the name shown to people and up to four other spellings.
// Unused places in words are null, so loops over them must test for that.
struct KindRow {
    std::wstring_view trnType;
    const wchar_t* displayName;
    std::array<const wchar_t*, 4> words;
};

// Indexed by TxnKind code 0..18.
const KindRow kKinds[] = {
    {L"OTHER", L"", {}},
    {L"CREDIT", L"Credit", {L"CCCRED"}},
    {L"DEBIT", L"Debit", {L"WITHDRAWAL", L"WITHDRAWL", L"CCARD", L"CREDIT CARD CHARGE"}},
    {L"INT", L"Interest", {L"INTEREST", L"INT INC", L"INTINC"}},
    {L"DIV", L"Dividend", {L"DIVIDEND"}},
    {L"FEE", L"Fee", {}},
    {L"SRVCHG", L"Service Charge", {L"SERVICE CHARGE", L"SVCCHG"}},
    {L"DEP", L"Deposit", {L"DEPOSIT"}},
    {L"ATM", L"ATM", {}},
    {L"POS", L"POS", {}},
    {L"XFER", L"Transfer", {L"TRANSFER", L"XFR", L"TFR", L"TRANSFR"}},
    {L"CHECK", L"Check", {L"CHK", L"CHEQUE"}},
    {L"PAYMENT", L"Payment", {L"PMT", L"BILLPAY"}},
    {L"CASH", L"Cash", {L"CASH WITHDRAWAL"}},
    {L"DIRECTDEP", L"Direct Deposit", {L"DIRECT DEPOSIT", L"DIRDEP"}},
    {L"DIRECTDEBIT", L"Direct Debit", {L"DIRECT DEBIT", L"DIRDEBIT"}},
    {L"REPEATPMT", L"Repeat Payment", {L"REPEAT PAYMENT"}},
    {L"HOLD", L"Hold", {}},
    {L"OTHER", L"Other", {L"GENERAL JOURNAL"}},
};
// Must equal the number of rows in kKinds. Rows 0 and 18 share the tag OTHER: 0 means that no kind
// was recognised and has no display name, while 18 is the kind OTHER itself.
constexpr std::int32_t kKindCount = 19;

// Indexed by format code 0 to 8, in step with kFormatExts. A new format needs a row in both, wider
// range checks below and a case in FileFormatFromFileName.
const wchar_t* const kFormatNames[] = {L"Unknown", L"CSV", L"QIF", L"OFX", L"QFX",
                                       L"QBO",     L"IIF", L"PDF", L"XLSX"};
const wchar_t* const kFormatExts[] = {L"",     L".csv", L".qif", L".ofx", L".qfx",
                                      L".qbo", L".iif", L".pdf", L".xlsx"};

}  // namespace

std::int32_t AccountTypeFromOfx(const std::wstring& text) {
    const std::wstring k = Key(text);
    if (k == L"CHECKING") return 1;
    if (k == L"SAVINGS") return 2;
    if (k == L"MONEYMRKT") return 3;
    if (k == L"CREDITLINE") return 4;
    if (k == L"CREDITCARD") return 5;
    return 0;
}

std::wstring AccountTypeToOfx(std::int32_t code) {
    // Not an exact inverse of AccountTypeFromOfx: 5 is written as CREDITLINE, which reads back as
    // 4, and unknown codes become CHECKING.
    switch (code) {
        case 2: return L"SAVINGS";
        case 3: return L"MONEYMRKT";
        case 4:
        case 5: return L"CREDITLINE";
        default: return L"CHECKING";
    }
}

std::wstring QifAccountTypeName(std::int32_t code) {
    // Codes 1 to 3 all become "Bank", so a savings account reads back from QIF as 1.
    switch (code) {
        case 4:
        case 5: return L"CCard";
        case 6: return L"Invst";
        case 7: return L"Cash";
        case 8: return L"Oth A";
        case 9: return L"Oth L";
        default: return L"Bank";
    }
}

std::int32_t AccountTypeFromQifHeader(const std::wstring& text) {
    std::wstring k = Key(text);
    // Keeps what follows the first colon: "!Type:CCard" becomes "CCARD" and gives 5. Text without
    // a colon is compared whole.
    if (auto colon = k.find(L':'); colon != std::wstring::npos)
        k = Trim(std::wstring_view(k).substr(colon + 1));
    if (k == L"BANK") return 1;
    if (k == L"CCARD") return 5;
    if (k == L"CASH") return 7;
    if (k == L"INVST" || k == L"INVOICE" || k == L"PORT") return 6;
    if (k == L"OTH A") return 8;
    if (k == L"OTH L") return 9;
    return 0;
}

std::wstring FileFormatName(std::int32_t code) {
    return (code >= 1 && code <= 8) ? kFormatNames[code] : kFormatNames[0];
}

std::wstring FileFormatExtension(std::int32_t code) {
    return (code >= 1 && code <= 8) ? kFormatExts[code] : L"";
}

std::int32_t FileFormatFromFileName(const std::wstring& name) {
    // The last dot counts, so "may.2024.csv" gives ".csv".
    auto dot = name.rfind(L'.');
    std::wstring ext = ToLower(
        Trim(dot == std::wstring::npos ? std::wstring_view(name) : std::wstring_view(name).substr(dot)));
    // Lets a bare extension work as well: "csv" becomes ".csv" and gives 1. A name without a dot,
    // such as "statement", becomes ".statement" and gives 0.
    if (ext.empty() || ext[0] != L'.') ext.insert(ext.begin(), L'.');
    if (ext == L".csv" || ext == L".txt" || ext == L".tsv") return 1;
    if (ext == L".qif") return 2;
    if (ext == L".ofx") return 3;
    if (ext == L".qfx") return 4;
    if (ext == L".qbo") return 5;
    if (ext == L".iif") return 6;
    if (ext == L".pdf") return 7;
    if (ext == L".xlsx" || ext == L".xls") return 8;
    return 0;
}

namespace {

// The trimmed text, upper-cased, equals the upper-case word.
bool KeyEquals(std::wstring_view key, std::wstring_view word) {
    if (key.size() != word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (FoldUpper(key[i]) != word[i]) return false;
    return true;
}

}  // namespace

// Without copies: the reader asks this for every transaction.
std::int32_t TxnKindFromTrnType(std::wstring_view text) {
    // Trims by moving two indexes over the caller's text. Blank text leaves an empty key, which
    // equals no tag and gives 0.
    std::size_t b = 0, e = text.size();
    while (b < e && IsWhite(text[b])) ++b;
    while (e > b && IsWhite(text[e - 1])) --e;
    const std::wstring_view key = text.substr(b, e - b);
    // Handled apart because the loop covers 1 to 17 only; row 0 has the same tag but must not be
    // the answer.
    if (KeyEquals(key, L"OTHER")) return 18;
    for (std::int32_t code = 1; code <= 17; ++code)
        if (KeyEquals(key, kKinds[code].trnType)) return code;
    return 0;
}

std::int32_t TxnKindFromText(std::wstring_view text) {
    const std::wstring k = ToUpper(Trim(text));
    if (k.empty()) return 0;
    // Tags go before the other spellings, and whole texts are compared: "CREDIT CARD CHARGE" is
    // not taken for CREDIT but found among the words of DEBIT, code 2.
    if (std::int32_t code = TxnKindFromTrnType(k)) return code;
    for (std::int32_t code = 1; code < kKindCount; ++code)
        for (const wchar_t* w : kKinds[code].words)
            if (w && k == w) return code;
    return 0;
}

std::wstring TxnKindDisplayName(std::int32_t code) {
    return (code >= 1 && code <= 18) ? kKinds[code].displayName : L"";
}

std::wstring TxnKindTrnType(std::int32_t code) {
    // Code 0 and codes out of range are written as OTHER, so 0 reads back as 18.
    return std::wstring((code >= 1 && code <= 17) ? kKinds[code].trnType : L"OTHER");
}

}  // namespace fin
