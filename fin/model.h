// The statement model: plain value types that own everything they hold. The
// many texts of a transaction are CompactText: one pointer each, nothing for
// the empty ones.
// A reader fills a StatementSet, normalising and merging rework it, writers and
// the preview only read it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fin/compact_text.h"
#include "fin/money.h"

namespace fin {

struct DateTime {
    std::int32_t year = 0, month = 0, day = 0;
    std::int32_t hour = 0, minute = 0, second = 0;
    bool hasTime = false;
    bool hasZone = false;
    std::int32_t zoneOffset = 0;  // minutes east of UTC, when hasZone

    // year*10^10 + month*10^8 + day*10^6 + hour*10^4 + minute*100 + second.
    std::int64_t SortKey() const;
    // The quick "a date was given" test: year > 0, month 1-12, day 1-31.
    bool IsPlausible() const { return year > 0 && month >= 1 && month <= 12 && day >= 1 && day <= 31; }
    friend bool operator==(const DateTime&, const DateTime&) = default;
};

bool SameDateTime(const DateTime& a, const DateTime& b);

struct Balance {
    Amount amount;
    DateTime asOf;
    friend bool operator==(const Balance&, const Balance&) = default;
};

enum class NoteLevel : std::int32_t { Info = 0, Warning = 1, Error = 2 };

struct Note {
    NoteLevel level = NoteLevel::Info;
    std::wstring text;
    std::wstring sourcePath;
    std::int32_t line = 0;  // 1-based input line, 0 for the whole file
    friend bool operator==(const Note&, const Note&) = default;
};

// The bank identity: ORG, FID, INTU.BID, INTU.USERID and a display name.
struct InstitutionBlock {
    std::wstring org;
    std::wstring fid;
    std::wstring intuBid;
    std::wstring intuUserId;
    std::wstring displayName;
    friend bool operator==(const InstitutionBlock&, const InstitutionBlock&) = default;
};

struct Split {
    std::wstring category;
    std::wstring transferAccount;
    std::wstring memo;
    std::wstring payee;
    std::wstring spare;
    Amount amount;
    std::wstring number;
    friend bool operator==(const Split&, const Split&) = default;
};

struct InvestmentInfo {
    CompactText action;          // the aggregate's tag, e.g. "BUYSTOCK"
    CompactText securityName;    // SECNAME
    CompactText securityId;      // SECID/UNIQUEID
    CompactText securityIdType;  // SECID/UNIQUEIDTYPE
    Amount unitPrice;
    Amount units;
    Amount commission;
    Amount fees;
    Amount total;
    CompactText spareText;
    Amount spareAmount;
    friend bool operator==(const InvestmentInfo&, const InvestmentInfo&) = default;
};

struct Transaction {
    CompactText fitId;
    CompactText correctFitId;
    CompactText srvrTid;
    CompactText refNum;
    DateTime dtPosted;
    Amount trnAmt;
    CompactText payee;
    CompactText memo;
    CompactText checkNum;
    CompactText category;
    CompactText transferAccount;
    CompactText spareText;
    std::int32_t kind = 0;  // TxnKind code
    CompactText typeText;
    std::int32_t clearedStatus = 0;
    DateTime dtUser;
    DateTime dtAvail;
    CompactText addr1, addr2, city, state, postalCode, country, phone;
    CompactText curSym;
    Amount curRate;
    std::vector<Split> splits;
    bool isInvestment = false;
    InvestmentInfo investment;
    std::int32_t sourceLine = 0;
    std::int32_t index = 0;

    // Absent zero without splits, else the present (saturating) sum of the splits.
    Amount SplitSum() const;
    // The category as the report and CSV show it ("[account]" for transfers).
    std::wstring CategoryText() const;
    friend bool operator==(const Transaction&, const Transaction&) = default;
};

struct Statement {
    std::wstring acctId;
    std::wstring bankId;  // BROKERID for an investment statement
    std::wstring branchId;
    std::wstring acctKey;
    std::int32_t accountType = 0;  // AccountType code
    std::wstring accountTypeText;
    std::wstring accountName;
    std::wstring spareText;
    std::wstring currency;
    InstitutionBlock institution;
    std::vector<Transaction> transactions;
    DateTime dtStart;
    DateTime dtEnd;
    DateTime asOf;
    Balance ledgerBalance;
    Balance availableBalance;
    std::wstring curDef;
    std::wstring sourcePath;

    // Present sum of all TRNAMT values (present zero without transactions).
    Amount Total() const;
    // Negative amounts add to moneyOut, all others (zero included) to moneyIn.
    void MoneyInOut(Amount& moneyIn, Amount& moneyOut) const;
    friend bool operator==(const Statement&, const Statement&) = default;
};

struct StatementSet {
    std::vector<Statement> statements;
    std::int32_t format = 0;  // FileFormat code
    std::wstring encodingName;
    std::uint16_t spare = 0;
    std::vector<Note> notes;

    void AddNote(NoteLevel level, std::wstring text, std::wstring sourcePath, std::int32_t line);
    std::uint32_t CountTransactions() const;
    bool HasErrors() const;

    // Defined with normalising and merging.
    void Normalize();
    void Merge(const StatementSet& other);

    friend bool operator==(const StatementSet&, const StatementSet&) = default;
};

// The account-identity test of merging.
bool SameAccount(const Statement& a, const Statement& b);

enum class FileFormat : std::int32_t {
    Unknown = 0,
    Csv = 1,
    Qif = 2,
    Ofx = 3,
    Qfx = 4,
    Qbo = 5,
    Iif = 6,
    Pdf = 7,
    Xlsx = 8
};

enum class AccountType : std::int32_t {
    Unknown = 0,
    Checking = 1,
    Savings = 2,
    MoneyMarket = 3,
    CreditLine = 4,
    CreditCard = 5,
    Investment = 6,
    Cash = 7,
    OtherAsset = 8,
    OtherLiability = 9
};

enum class TxnKind : std::int32_t {
    Unknown = 0,
    Credit = 1,
    Debit = 2,
    Int = 3,
    Div = 4,
    Fee = 5,
    SrvChg = 6,
    Dep = 7,
    Atm = 8,
    Pos = 9,
    Xfer = 10,
    Check = 11,
    Payment = 12,
    Cash = 13,
    DirectDep = 14,
    DirectDebit = 15,
    RepeatPmt = 16,
    Hold = 17,
    Other = 18
};

std::int32_t AccountTypeFromOfx(const std::wstring& text);
std::wstring AccountTypeToOfx(std::int32_t code);
std::wstring QifAccountTypeName(std::int32_t code);
std::int32_t AccountTypeFromQifHeader(const std::wstring& text);

std::wstring FileFormatName(std::int32_t code);
std::wstring FileFormatExtension(std::int32_t code);
std::int32_t FileFormatFromFileName(const std::wstring& name);

std::int32_t TxnKindFromTrnType(std::wstring_view text);
std::int32_t TxnKindFromText(std::wstring_view text);
std::wstring TxnKindDisplayName(std::int32_t code);
std::wstring TxnKindTrnType(std::int32_t code);

}  // namespace fin
