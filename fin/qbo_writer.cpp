/*
 * Turns a statement set into an OFX 1.02 SGML document for QuickBooks Web Connect, in
 * Windows-1252. Saving first settles the bank identity and stops with advice if it fails the
 * check; only then does it build the document, encode it in chunks and hand the bytes over in one
 * write. Rendering for display uses the same building code but skips that check and keeps wide
 * text. One Document object passes through all building steps and carries the output, the server
 * date and the transaction count, while the set of used transaction ids starts afresh for each
 * statement.
 */
#include "fin/qbo_writer.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "fin/amount.h"
#include "fin/codepage.h"
#include "fin/date.h"
#include "fin/file_io.h"
#include "fin/institution_directory.h"
#include "fin/keyed_hash.h"
#include "fin/text.h"
#include "fin/writer.h"
#include "platform/utf.h"

namespace fin {
namespace {

constexpr int kCp1252 = 1252;

// Indexed by a letter's distance from U+0410, so the order must follow the code points. The
// lower-case letters from U+0430 use the same table.
const wchar_t* const kCyrillicUpper[32] = {
    L"A", L"B", L"V", L"G", L"D", L"E",  L"Zh", L"Z",  L"I",  L"Y",    L"K", L"L", L"M", L"N", L"O",  L"P",
    L"R", L"S", L"T", L"U", L"F", L"Kh", L"Ts", L"Ch", L"Sh", L"Shch", L"",  L"Y", L"",  L"E", L"Yu", L"Ya"};

// Appends the Latin spelling of a Cyrillic letter or the numero sign; false for other characters.
bool Transliterate(wchar_t c, std::wstring& out) {
    if (c >= 0x0410 && c <= 0x042F) {
        out += kCyrillicUpper[c - 0x0410];
        return true;
    }
    if (c >= 0x0430 && c <= 0x044F) {
        std::wstring latin = kCyrillicUpper[c - 0x0430];
        // Only the first letter is lowered, as the rest of a spelling is in lower case already:
        // U+0449 is entry 25, "Shch", and becomes "shch". The test covers entries with no
        // spelling, which have no first letter to change.
        if (!latin.empty()) latin[0] = FoldLower(latin[0]);
        out += latin;
        return true;
    }
    const wchar_t* latin = nullptr;
    // Letters that lie outside the two unbroken ranges above, each with its own case spelled out,
    // and the numero sign.
    switch (c) {
        case 0x0401: latin = L"Yo"; break;
        case 0x0451: latin = L"yo"; break;
        case 0x0404: latin = L"Ye"; break;
        case 0x0454: latin = L"ye"; break;
        case 0x0406: latin = L"I"; break;
        case 0x0456: latin = L"i"; break;
        case 0x0407: latin = L"Yi"; break;
        case 0x0457: latin = L"yi"; break;
        case 0x0490: latin = L"G"; break;
        case 0x0491: latin = L"g"; break;
        case 0x2116: latin = L"No."; break;
        default: return false;
    }
    out += latin;
    return true;
}

// The characters that Windows-1252 has a byte for above 127 (exact mapping,
// no best-fit), sorted once.
bool InCp1252UpperHalf(wchar_t c) {
    // Built on the first call. Bytes without a character decode to U+FFFD and are removed, or
    // U+FFFD itself would pass as encodable. The sort is needed for the binary search, because the
    // code points do not rise with the bytes: 0x80 is U+20AC, while 0xA0 is U+00A0.
    static const std::wstring kUpper = [] {
        std::string bytes;
        for (int b = 0x80; b <= 0xFF; ++b) bytes.push_back(static_cast<char>(b));
        std::wstring chars = BytesToWide(bytes, kCp1252);
        std::erase(chars, wchar_t(0xFFFD));
        std::sort(chars.begin(), chars.end());
        return chars;
    }();
    return std::binary_search(kUpper.begin(), kUpper.end(), c);
}

bool Plausible(const DateTime& d) { return d.IsPlausible(); }

// Shown to the user after the specific problem when the identity check refuses a file.
const std::wstring kAdvice =
    L"If your bank is not in the list, do not guess the numbers: QuickBooks verifies <FI><ORG>, <FID> and "
    L"<INTU.BID> against Intuit's own server and rejects the whole file when they do not match.\r\n"
    L"Get them from one of these instead:\r\n"
    L"  1. A .qbo file your bank issued itself - open it in a text editor and copy the ORG, FID and INTU.BID values "
    L"from the top of the file.\r\n"
    L"  2. Your bank's support: ask for its OFX / Web Connect connection details.\r\n"
    L"  3. The list shipped with this program, tools/fi-directory.txt in the program's folder: it holds Intuit's own Web Connect "
    L"directory (the one QuickBooks itself checks against) plus the public OFX directory from OFX Home "
    L"(ofxhome.com). Rows that carry an INTU.BID are the ones a .qbo needs. You can refresh it yourself in "
    L"a text editor - the file says where it came from.\r\n"
    L"As a last resort the market reuses the Web Connect identifiers of a large US bank (Chase Web Connect is "
    L"the usual pick). The import then succeeds, but QuickBooks files the statement under that bank's name - "
    L"accept that trade-off knowingly.";

// The FITIDs already written in one statement, with the next suffix to try
// for each candidate, so a run of identical transactions stays linear.
struct UsedFitids {
    // Holds the ids as given and the ones made with a suffix, so neither kind can be handed out
    // twice.
    std::unordered_set<std::wstring, KeyedTextHash> taken;
    // Keyed by the id without the added suffix. An entry appears at the first repeat and starts at
    // 2.
    std::unordered_map<std::wstring, std::int64_t, KeyedTextHash> nextSuffix;
};

// One document being written: as wide text, or for the file as Windows-1252
// bytes encoded a chunk at a time, which never holds the wide document.
class Document {
public:
    // Only a reference to the options is kept, so they must outlive the document. The encode flag
    // decides how the result is fetched: Take for wide text, TakeBytes for encoded bytes.
    Document(const ConvertOptions& options, DateTime serverDate, bool encode = false)
        : options_(options), eol_(options.crlf ? L"\r\n" : L"\n"), serverDate_(serverDate), encode_(encode) {}

    void Line(std::wstring_view text) {
        out_.append(text);
        out_.append(eol_);
        Spill(false);
    }
    void Open(std::wstring_view tag) { Markup(L"<", tag); }
    void Close(std::wstring_view tag) { Markup(L"</", tag); }
    // A fixed value (OFX names, numbers, dates): written as it is.
    void Raw(std::wstring_view tag, std::wstring_view value) {
        // An empty value drops the whole element, which lets callers pass optional fields without
        // testing them. No end tag follows a value, since OFX 1.x SGML allows elements that hold
        // data to go without one.
        if (value.empty()) return;
        out_ += L"<";
        out_.append(tag);
        out_ += L">";
        out_ += value;
        out_.append(eol_);
        Spill(false);
    }
    // A value from the statements or the options.
    void Text(std::wstring_view tag, std::wstring_view value) {
        // The trimmed text is a view into the caller's value, so nothing is copied here. A value
        // of nothing but white space becomes empty, and Raw then leaves the element out.
        std::size_t b = 0, e = value.size();
        while (b < e && IsWhite(value[b])) ++b;
        while (e > b && IsWhite(value[e - 1])) --e;
        const std::wstring_view trimmed = value.substr(b, e - b);
        // Most values are printable ASCII without markup characters, which
        // escaping and the code page leave as they are.
        const bool plain = std::all_of(trimmed.begin(), trimmed.end(), [](wchar_t c) {
            return ((c >= 0x20 && c < 0x7F) || c == L'\t') && c != L'&' && c != L'<' && c != L'>';
        });
        if (plain) {
            Raw(tag, trimmed);
        } else {
            // Escaping has to come first. ToCp1252Text can produce references such as "&#20013;",
            // and a later escape would turn their ampersand into markup text.
            Raw(tag, ToCp1252Text(EscapeHtml(trimmed)));
        }
    }
    // Room for the bytes of a document of about this size.
    void Reserve(std::size_t bytes) {
        if (encode_) bytes_.reserve(bytes);
    }
    void Date(std::wstring_view tag, const DateTime& d) { Raw(tag, FormatOfxDate(d, true)); }
    void Status() {
        Open(L"STATUS");
        Raw(L"CODE", L"0");
        Raw(L"SEVERITY", L"INFO");
        Close(L"STATUS");
    }

    const ConvertOptions& options() const { return options_; }
    const DateTime& serverDate() const { return serverDate_; }
    // Raised once for each transaction written, over all statements of the document.
    std::uint32_t written = 0;
    std::wstring Take() { return std::move(out_); }
    // The forced spill brings over the last chunk, which is usually below the size limit; without
    // it the end of the document would be lost. The bytes are moved out, so this is called once,
    // at the end.
    std::string TakeBytes() {
        Spill(true);
        return std::move(bytes_);
    }

private:
    void Markup(std::wstring_view open, std::wstring_view tag) {
        out_.append(open);
        out_.append(tag);
        out_ += L'>';
        out_.append(eol_);
        Spill(false);
    }

    // Per character, so chunks join to the whole text's bytes; a chunk of
    // ASCII (Windows-1252 keeps it as it is) is copied without a look-up.
    void Spill(bool all) {
        // In wide mode nothing is ever moved, so out_ grows to the whole document. When encoding,
        // the size is tested after an append, so a chunk can be somewhat longer than kChunk.
        if (!encode_ || (!all && out_.size() < kChunk)) return;
        const std::size_t start = bytes_.size();
        // Makes room on the assumption of one byte for each character, which holds for ASCII. If
        // another character turns up, the partial copy is cut off again and the whole chunk goes
        // through the encoder.
        bytes_.resize(start + out_.size());
        char* dst = bytes_.data() + start;
        bool ascii = true;
        for (wchar_t c : out_) {
            if (static_cast<std::uint32_t>(c) >= 0x80) {
                ascii = false;
                break;
            }
            *dst++ = static_cast<char>(c);
        }
        if (!ascii) {
            bytes_.resize(start);
            bytes_ += EncodeSingleByte(out_, kCp1252);
        }
        out_.clear();
    }

    static constexpr std::size_t kChunk = 1 << 16;
    const ConvertOptions& options_;
    std::wstring eol_;
    DateTime serverDate_;
    bool encode_;
    std::wstring out_;
    std::string bytes_;
};

class QboWriter final : public IFinWriter {
public:
    std::wstring DisplayName() const override { return L"QBO (QuickBooks Web Connect)"; }
    std::int32_t FormatCode() const override { return 5; }

    bool Write(const StatementSet& set, const ConvertOptions& options, const std::wstring& outputPath,
               std::wstring& error, std::uint32_t* transactionCount) override {
        error.clear();
        // Cleared here and set again only after the file has been written, so a refused or failed
        // save reports zero transactions.
        if (transactionCount) *transactionCount = 0;
        return WriteWithinMemory(outputPath, error, [&] {
            return WriteDocument(set, options, outputPath, error, transactionCount);
        });
    }

    std::wstring Render(const StatementSet& set, const ConvertOptions& options) override {
        std::uint32_t count = 0;
        Document doc(options, ServerDate(set));
        // The identity is resolved but not checked, so a set without bank identifiers can still be
        // displayed; the empty elements are simply left out.
        BuildDocument(doc, set, options, ResolveBankIdentity(set, options), count);
        return doc.Take();
    }

    static bool WriteDocument(const StatementSet& set, const ConvertOptions& options,
                              const std::wstring& outputPath, std::wstring& error,
                              std::uint32_t* transactionCount) {
        const InstitutionBlock identity = ResolveBankIdentity(set, options);
        std::wstring problem;
        // Tested before anything is built or written, so a refusal leaves the target path alone.
        if (!CheckBankIdentity(identity, problem)) {
            error =
                L"This file cannot be saved as QBO yet. " + problem +
                L"\r\n\r\nQuickBooks verifies these values against Intuit's own list over the Internet and "
                L"refuses the entire import when they do not match, so writing the file anyway would only move "
                L"the failure to where you cannot fix it.\r\n\r\n" +
                kAdvice;
            return false;
        }
        std::uint32_t count = 0;
        Document doc(options, ServerDate(set), true);
        // An estimate with some slack to avoid repeated growth, not a limit: 1000 transactions
        // reserve 260,096 bytes, and a longer document still grows as needed.
        doc.Reserve(std::size_t(set.CountTransactions()) * 256 + 4096);  // a transaction takes about 180
        BuildDocument(doc, set, options, identity, count);
        if (!WriteFileAtomic(outputPath, doc.TakeBytes(), error)) return false;
        if (transactionCount) *transactionCount = count;
        return true;
    }

    static InstitutionBlock ResolveBankIdentity(const StatementSet& set, const ConvertOptions& options) {
        // Values from the options take precedence. Each field still empty is filled from the first
        // statement that has it, independently of the others, so ORG can come from the options,
        // FID from one statement and INTU.BID from another.
        InstitutionBlock id = options.bankIdentity;
        for (const Statement& s : set.statements) {
            if (id.org.empty()) id.org = s.institution.org;
            if (id.fid.empty()) id.fid = s.institution.fid;
            if (id.intuBid.empty()) id.intuBid = s.institution.intuBid;
            if (id.displayName.empty()) id.displayName = s.institution.displayName;
        }
        return id;
    }

    static DateTime ServerDate(const StatementSet& set) {
        // The latest plausible date in the set, so writing the same statements again gives the
        // same server date. The clock is used only when the set holds no plausible date at all.
        DateTime best;
        bool found = false;
        auto consider = [&](const DateTime& d) {
            if (!Plausible(d)) return;
            // Until a date has been found, best is just a default value and must not take part in
            // the comparison.
            if (!found || d.SortKey() > best.SortKey()) best = d;
            found = true;
        };
        for (const Statement& s : set.statements) {
            consider(s.dtEnd);
            consider(s.ledgerBalance.asOf);
            consider(s.asOf);
            for (const Transaction& t : s.transactions) consider(t.dtPosted);
        }
        if (!found) best = NowLocal();
        // Only the calendar day is carried over; the time of day of the winning date is dropped,
        // while the result is still marked as having a time.
        DateTime day;
        day.year = best.year;
        day.month = best.month;
        day.day = best.day;
        day.hasTime = true;
        return day;
    }

    static std::wstring Language(const std::wstring& option) {
        std::wstring out;
        // Keeps the first three Latin letters and skips everything else, so "rus_RU" becomes
        // "RUS". An option without such letters falls back to ENG.
        for (wchar_t c : ToUpper(Trim(option)))
            if (c >= L'A' && c <= L'Z' && out.size() < 3) out.push_back(c);
        return out.empty() ? L"ENG" : out;
    }

    static void BuildDocument(Document& doc, const StatementSet& set, const ConvertOptions& options,
                              const InstitutionBlock& identity, std::uint32_t& count) {
        // These lines form the OFX 1.x header, which is plain name:value text ahead of the first
        // tag, hence Line and not Raw. CHARSET:1252 has to agree with the code page that Spill
        // encodes to.
        for (const wchar_t* header :
             {L"OFXHEADER:100", L"DATA:OFXSGML", L"VERSION:102", L"SECURITY:NONE", L"ENCODING:USASCII",
              L"CHARSET:1252", L"COMPRESSION:NONE", L"OLDFILEUID:NONE", L"NEWFILEUID:NONE", L""})
            doc.Line(header);
        doc.Open(L"OFX");
        doc.Open(L"SIGNONMSGSRSV1");
        doc.Open(L"SONRS");
        doc.Status();
        doc.Date(L"DTSERVER", doc.serverDate());
        doc.Raw(L"LANGUAGE", Language(options.language));
        // Text would drop both values if they were blank, so the same trimmed test is made here to
        // avoid an empty FI block.
        if (!Trim(identity.org).empty() || !Trim(identity.fid).empty()) {
            doc.Open(L"FI");
            doc.Text(L"ORG", identity.org);
            doc.Text(L"FID", identity.fid);
            doc.Close(L"FI");
        }
        doc.Text(L"INTU.BID", identity.intuBid);
        doc.Close(L"SONRS");
        doc.Close(L"SIGNONMSGSRSV1");

        // OFX puts bank and credit card statements into separate message sets. Both lists keep the
        // order of the set and point into it, but all bank statements are written before the first
        // card.
        std::vector<const Statement*> bank, card;
        for (const Statement& s : set.statements)
            (s.accountType == static_cast<std::int32_t>(AccountType::CreditCard) ? card : bank).push_back(&s);
        int n = 0;
        // The counter runs on across both message sets, so no two statements get the same number.
        // With the base "A1" the ids are "A1", "A1-2", "A1-3"; without a base they are "1", "2",
        // "3". Call it exactly once per statement, as each call uses up a number.
        auto trnUid = [&]() {
            ++n;
            if (options.trnUidBase.empty()) return Int64ToText(n);
            return n == 1 ? options.trnUidBase : options.trnUidBase + L"-" + Int64ToText(n);
        };
        if (!bank.empty()) {
            doc.Open(L"BANKMSGSRSV1");
            for (const Statement* s : bank) WriteStatement(doc, *s, trnUid(), false);
            doc.Close(L"BANKMSGSRSV1");
        }
        if (!card.empty()) {
            doc.Open(L"CREDITCARDMSGSRSV1");
            for (const Statement* s : card) WriteStatement(doc, *s, trnUid(), true);
            doc.Close(L"CREDITCARDMSGSRSV1");
        }
        doc.Close(L"OFX");
        count = doc.written;
    }

    // Bank and card statements differ only in the names of the enclosing tags and in the account
    // block; period, transactions and balances are written the same way.
    static void WriteStatement(Document& doc, const Statement& s, const std::wstring& trnUid, bool isCard) {
        doc.Open(isCard ? L"CCSTMTTRNRS" : L"STMTTRNRS");
        doc.Text(L"TRNUID", trnUid);
        doc.Status();
        doc.Open(isCard ? L"CCSTMTRS" : L"STMTRS");

        std::wstring curDef = ToUpper(Trim(s.curDef));
        if (curDef.empty()) curDef = ToUpper(Trim(s.currency));
        if (curDef.empty()) curDef = L"USD";
        doc.Text(L"CURDEF", curDef);

        std::wstring acctId = Trim(s.acctId);
        // The account id is never left empty, because Text would then omit ACCTID: the account
        // name stands in for it, and after that a fixed word.
        if (acctId.empty()) acctId = CollapseWhitespace(s.accountName);
        if (acctId.empty()) acctId = L"UNKNOWN";
        if (isCard) {
            // A card account is identified by its number alone, so bank id, branch and account
            // type are not written.
            doc.Open(L"CCACCTFROM");
            doc.Text(L"ACCTID", acctId);
            doc.Text(L"ACCTKEY", s.acctKey);
            doc.Close(L"CCACCTFROM");
        } else {
            doc.Open(L"BANKACCTFROM");
            doc.Text(L"BANKID", s.bankId);
            doc.Text(L"BRANCHID", s.branchId);
            doc.Text(L"ACCTID", acctId);
            doc.Raw(L"ACCTTYPE", AccountTypeToOfx(s.accountType));
            doc.Text(L"ACCTKEY", s.acctKey);
            doc.Close(L"BANKACCTFROM");
        }

        // The period: invalid ends are taken from the posting dates, else the server date.
        DateTime start = s.dtStart, end = s.dtEnd;
        if (!Plausible(start) || !Plausible(end)) {
            // These point at dates inside the statement. Each end is replaced on its own: with no
            // valid start, a valid end of 31 January and a first posting on 3 January, the period
            // becomes 3 to 31 January.
            const DateTime* earliest = nullptr;
            const DateTime* latest = nullptr;
            for (const Transaction& t : s.transactions) {
                if (!Plausible(t.dtPosted)) continue;
                if (!earliest || t.dtPosted.SortKey() < earliest->SortKey()) earliest = &t.dtPosted;
                if (!latest || t.dtPosted.SortKey() > latest->SortKey()) latest = &t.dtPosted;
            }
            if (!Plausible(start)) start = earliest ? *earliest : doc.serverDate();
            if (!Plausible(end)) end = latest ? *latest : doc.serverDate();
        }

        doc.Open(L"BANKTRANLIST");
        doc.Date(L"DTSTART", start);
        doc.Date(L"DTEND", end);
        // One set per statement, so the same id may appear in two statements without getting a
        // suffix.
        UsedFitids usedFitids;
        usedFitids.taken.reserve(s.transactions.size());
        // Added up in millionths for every statement, but used only when no ledger balance was
        // given.
        std::int64_t sum = 0;
        for (const Transaction& t : s.transactions) {
            WriteStmtTrn(doc, t, end, usedFitids);
            sum = AddMillionths(sum, t.trnAmt.value);
        }
        doc.Close(L"BANKTRANLIST");

        doc.Open(L"LEDGERBAL");
        // A stated balance wins. Otherwise the sum of the transactions takes its place, which
        // amounts to an opening balance of zero: 100.00 and -30.00 give 70.00.
        doc.Raw(L"BALAMT",
                FormatAmount(s.ledgerBalance.amount.present ? s.ledgerBalance.amount : Amount::Of(sum), 2, 2,
                             L'.', false));
        doc.Date(L"DTASOF", Plausible(s.ledgerBalance.asOf) ? s.ledgerBalance.asOf : end);
        doc.Close(L"LEDGERBAL");
        // Unlike the ledger balance, this one is never derived: when it is absent, the whole block
        // is left out.
        if (s.availableBalance.amount.present) {
            doc.Open(L"AVAILBAL");
            doc.Raw(L"BALAMT", FormatAmount(s.availableBalance.amount, 2, 2, L'.', false));
            doc.Date(L"DTASOF", Plausible(s.availableBalance.asOf) ? s.availableBalance.asOf : end);
            doc.Close(L"AVAILBAL");
        }
        doc.Close(isCard ? L"CCSTMTRS" : L"STMTRS");
        doc.Close(isCard ? L"CCSTMTTRNRS" : L"STMTTRNRS");
    }

    static void WriteStmtTrn(Document& doc, const Transaction& t, const DateTime& periodEnd,
                             UsedFitids& used) {
        // An explicit kind decides the type. Without one the sign does, and a zero amount counts
        // as CREDIT.
        const std::wstring trnType =
            t.kind != 0 ? TxnKindTrnType(t.kind) : (t.trnAmt.value < 0 ? L"DEBIT" : L"CREDIT");
        doc.Open(L"STMTTRN");
        doc.Raw(L"TRNTYPE", trnType);
        // Every transaction gets a posting date: its own, else the end of the period, else the
        // server date. The optional dates below are left out when they are not plausible.
        doc.Date(L"DTPOSTED", Plausible(t.dtPosted)  ? t.dtPosted
                              : Plausible(periodEnd) ? periodEnd
                                                     : doc.serverDate());
        if (Plausible(t.dtUser)) doc.Date(L"DTUSER", t.dtUser);
        if (Plausible(t.dtAvail)) doc.Date(L"DTAVAIL", t.dtAvail);
        doc.Raw(L"TRNAMT", FormatAmount(t.trnAmt, 2, 2, L'.', false));
        std::wstring fitId = Trim(t.fitId);
        // An id from the source is preferred. The computed one depends on trnType as well, so
        // changing how the type is chosen also changes the ids made here.
        if (fitId.empty()) fitId = MakeFitid(t, trnType);
        // Goes by the order of the transactions: the first with a given id keeps it as it is,
        // later ones get a suffix.
        doc.Text(L"FITID", MakeUniqueFitid(fitId, used));
        doc.Text(L"CORRECTFITID", t.correctFitId);
        doc.Text(L"SRVRTID", t.srvrTid);
        doc.Text(L"CHECKNUM", t.checkNum);
        doc.Text(L"REFNUM", t.refNum);
        // OFX takes either a bare NAME or a PAYEE block with the address, not both. One filled
        // field of those listed is enough to choose the block, and the payee's name then moves
        // inside it.
        bool address = false;
        for (const CompactText* f : {&t.addr1, &t.addr2, &t.city, &t.state, &t.postalCode, &t.phone})
            if (!Trim(*f).empty()) address = true;
        if (address) {
            doc.Open(L"PAYEE");
            doc.Text(L"NAME", t.payee);
            doc.Text(L"ADDR1", t.addr1);
            doc.Text(L"ADDR2", t.addr2);
            doc.Text(L"CITY", t.city);
            doc.Text(L"STATE", t.state);
            doc.Text(L"POSTALCODE", t.postalCode);
            doc.Text(L"COUNTRY", t.country);
            doc.Text(L"PHONE", t.phone);
            doc.Close(L"PAYEE");
        } else {
            doc.Text(L"NAME", t.payee);
        }
        doc.Text(L"MEMO", t.memo);
        // The rate has no meaning without a currency symbol, so the symbol alone decides whether
        // the block is written.
        if (!Trim(t.curSym).empty()) {
            doc.Open(L"CURRENCY");
            doc.Text(L"CURSYM", ToUpper(t.curSym));
            if (t.curRate.present) doc.Raw(L"CURRATE", FormatAmount(t.curRate, 2, 6, L'.', false));
            doc.Close(L"CURRENCY");
        }
        doc.Close(L"STMTTRN");
        ++doc.written;
    }

    // Stable across platforms: FNV-1a over the key's UTF-16 code units, low byte first.
    static std::wstring MakeFitid(const Transaction& t, const std::wstring& trnType) {
        const std::wstring date = FormatOfxDate(t.dtPosted, false);
        // The separators keep neighbouring fields apart, so "AB" with "C" and "A" with "BC" give
        // different keys. Payee and memo are folded in case and white space, so a source that
        // differs only in those yields the same id.
        const std::wstring key = date + L"|" + FormatAmount(t.trnAmt, 2, 6, L'.', false) + L"|" +
                                 ToUpper(CollapseWhitespace(t.payee)) + L"|" +
                                 ToUpper(CollapseWhitespace(t.memo)) + L"|" + Trim(t.checkNum) + L"|" +
                                 trnType;
        // Unsigned 32-bit arithmetic is required, as the multiplication is meant to wrap. Both
        // bytes of each unit are hashed, even a zero high byte. Any change to the key or the hash
        // gives old transactions new ids, and an importer that matches on FITID would take them
        // for new ones.
        std::uint32_t hash = 2166136261u;
        for (char16_t unit : platform::WideToUtf16(key)) {
            for (unsigned byte : {unsigned(unit & 0xFF), unsigned(unit >> 8)}) {
                hash ^= byte;
                hash *= 16777619u;
            }
        }
        static const wchar_t kHex[] = L"0123456789ABCDEF";
        std::wstring out = date.empty() ? L"00000000" : date;
        // Eight hex digits, highest first and with leading zeros kept, so a hash of 0xA1B2 is
        // appended as "0000A1B2".
        for (int shift = 28; shift >= 0; shift -= 4) out.push_back(kHex[(hash >> shift) & 0xF]);
        return out;
    }

    // The candidate, else the first of candidate-2, candidate-3, ... not yet taken.
    static std::wstring MakeUniqueFitid(const std::wstring& candidate, UsedFitids& used) {
        if (used.taken.insert(candidate).second) return candidate;  // the common case: one look-up
        // The reference stays valid in the loop because nothing is added to nextSuffix there.
        // Three times "A" gives "A", "A-2", "A-3". If the source already used "A-2" itself, the
        // second "A" skips to "A-3" and leaves 4 as the next number to try.
        std::int64_t& n = used.nextSuffix.try_emplace(candidate, 2).first->second;
        std::wstring result;
        do { result = candidate + L"-" + Int64ToText(n++); } while (used.taken.count(result));
        // Recorded like any other id, so a later transaction that brings "A-2" of its own becomes
        // "A-2-2".
        used.taken.insert(result);
        return result;
    }
};

}  // namespace

// Leaves only characters that Windows-1252 can hold, so the later encoding loses nothing. The
// tests go from exact to approximate: ASCII and the upper half stay, Cyrillic is spelled in Latin
// letters, and the rest becomes a reference. Markup characters pass unchanged, so the caller has
// to escape them beforehand.
std::wstring ToCp1252Text(std::wstring_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        const auto u = static_cast<std::uint32_t>(c);
        if (u > 0xFFFF) {
            out.push_back(L'?');  // one pair of UTF-16 units
        } else if (u <= 127) {
            out.push_back(c);
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            // A surrogate code is not a character by itself, so a numeric reference to it would be
            // invalid.
            out.push_back(L'?');
        } else if (InCp1252UpperHalf(c)) {
            out.push_back(c);
        } else if (!Transliterate(c, out)) {
            // The number is the decimal code point: U+4E2D becomes "&#20013;". A letter whose
            // table entry is empty does not get here, because Transliterate reports it as handled
            // and it simply drops out.
            out += L"&#" + Int64ToText(u) + L";";
        }
    }
    return out;
}

std::unique_ptr<IFinWriter> MakeQboWriter() { return std::make_unique<QboWriter>(); }

}  // namespace fin
