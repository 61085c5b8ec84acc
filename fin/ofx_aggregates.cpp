// Sign-on, status codes, and bank and card statements.
#include "fin/ofx_aggregates.h"

#include "fin/ofx_child_slots.h"
#include "fin/ofx_memory.h"
#include "fin/text.h"

namespace fin::ofx {

namespace {

// True for "0", "000" and the empty string, since none holds a character other than a zero; "2000"
// is not a zero code.
bool IsZeroCode(const std::wstring& code) { return code.find_first_not_of(L'0') == std::wstring::npos; }

// These three tags mark where one statement ends and another begins. Both subtree walks here jump
// over them, so a nested statement's data is not credited to the outer one.
bool IsStatementTag(std::int32_t tag) { return tag == STMTRS || tag == CCSTMTRS || tag == INVSTMTRS; }

// Calls visit(index) for every STMTTRN in the node's subtree, the node itself
// included, in document order. A statement nested in it (left there by missing
// closing tags) is passed over: its transactions are its own. visit returns
// false to stop; the result is false when it did.
template <typename Visit>
bool ForEachStmtTrn(const Tree& tree, std::int32_t node, Visit visit) {
    // The walk relies on a subtree filling one unbroken index range, with end just past its last
    // node. Counting i upwards therefore gives document order without recursion.
    const std::int32_t end = SubtreeEnd(tree, node);
    for (std::int32_t i = node; i < end;) {
        const std::int32_t tag = tree.nodes[i].tag;
        if (i != node && IsStatementTag(tag)) {
            i = SubtreeEnd(tree, i);
            continue;
        }
        // After a match the walk goes on into the transaction's own children rather than past
        // them, which is how nested transactions are found.
        if (tag == STMTTRN && !visit(i)) return false;
        ++i;
    }
    return true;
}

}  // namespace

// A limit of zero or less means no cap here. With a limit of 1000, 990 already read and 50 wanted,
// room is made for 10. The inner max keeps an exhausted limit from going negative and turning into
// a huge unsigned size.
void ReserveTransactions(const ReadContext& context, Statement& statement, std::size_t wanted) {
    const std::int32_t limit = context.options.transactionLimit;
    if (limit > 0)
        wanted = std::min<std::size_t>(wanted, std::size_t(std::max(0, limit - context.transactionsRead)));
    auto& list = statement.transactions;
    list.reserve(list.size() + wanted);
    // This must follow the reserve, which may move the buffer. Only the unused tail is passed on,
    // as a byte count.
    AdviseHugePages(list.data() + list.size(), (list.capacity() - list.size()) * sizeof(Transaction));
}

void ReadSignon(const Tree& tree, InstitutionBlock& institution) {
    for (std::int32_t i = 1; i < tree.Size(); ++i) {
        switch (tree.nodes[i].tag) {
            case FI:
                // ORG and FID are filled independently, so they may come from different FI
                // aggregates when the first one lacks either.
                if (institution.org.empty()) institution.org = NodeText(tree, FindChild(tree, i, ORG));
                if (institution.fid.empty()) institution.fid = NodeText(tree, FindChild(tree, i, FID));
                break;
            case INTU_BID:
                if (institution.intuBid.empty()) institution.intuBid = NodeText(tree, i);
                break;
            case INTU_USERID:
                if (institution.intuUserId.empty()) institution.intuUserId = NodeText(tree, i);
                break;
            default: break;
        }
    }
    // The copy waits until the loop is done, because ORG may turn up in any node. A display name
    // that is already set stays.
    if (institution.displayName.empty()) institution.displayName = institution.org;
}

// Scans the nodes as a flat array, so a STATUS counts at any depth. Code 2000 with severity ERROR
// and message "General error" gives "OFX status code 2000 (ERROR): General error"; empty parts
// drop out together with their punctuation.
void ReadStatusCodes(ReadContext& context, const Tree& tree) {
    for (std::int32_t i = 1; i < tree.Size(); ++i) {
        if (tree.nodes[i].tag != STATUS) continue;
        const std::wstring code = NodeText(tree, FindChild(tree, i, CODE));
        if (IsZeroCode(code)) continue;  // also an empty code
        std::wstring text = L"OFX status code " + code;
        const std::wstring severity = NodeText(tree, FindChild(tree, i, SEVERITY));
        const std::wstring message = NodeText(tree, FindChild(tree, i, MESSAGE));
        if (!severity.empty()) text += L" (" + severity + L")";
        if (!message.empty()) text += L": " + message;
        AddNote(context, NoteLevel::Warning, std::move(text), tree.nodes[i].line);
    }
}

void ReadBankStatement(ReadContext& context, const Tree& tree, std::int32_t element, bool card,
                       Statement& statement) {
    statement.curDef = ToUpper(NodeText(tree, FindChild(tree, element, CURDEF)));
    // The account aggregate that fits the statement kind is preferred, but either one is accepted,
    // so a card statement that carries BANKACCTFROM still gets its account number.
    std::int32_t account = FindChild(tree, element, card ? CCACCTFROM : BANKACCTFROM);
    if (account < 0) account = FindChild(tree, element, BANKACCTFROM);
    if (account < 0) account = FindChild(tree, element, CCACCTFROM);
    if (account >= 0) {
        statement.acctId = NodeText(tree, FindChild(tree, account, ACCTID));
        statement.bankId = NodeText(tree, FindChild(tree, account, BANKID));
        statement.branchId = NodeText(tree, FindChild(tree, account, BRANCHID));
        statement.acctKey = NodeText(tree, FindChild(tree, account, ACCTKEY));
        statement.accountTypeText = NodeText(tree, FindChild(tree, account, ACCTTYPE));
        statement.accountType = AccountTypeFromOfx(statement.accountTypeText);
    }
    // Runs after the account lookup because it overrides the type derived from ACCTTYPE. The
    // file's own type text is kept, and is filled in only when empty.
    if (card) {
        statement.accountType = static_cast<std::int32_t>(AccountType::CreditCard);
        if (statement.accountTypeText.empty()) statement.accountTypeText = L"CREDITCARD";
    }
    statement.currency = statement.curDef;
    const std::int32_t list = FindChild(tree, element, BANKTRANLIST);
    if (list >= 0) ReadTransactionList(context, tree, list, statement);
    // Balances are read even when the transaction limit cut the list short.
    ReadBalances(context, tree, element, statement);
}

void ReadTransactionList(ReadContext& context, const Tree& tree, std::int32_t list, Statement& statement) {
    statement.dtStart = ReadDate(context, tree, FindChild(tree, list, DTSTART));
    statement.dtEnd = ReadDate(context, tree, FindChild(tree, list, DTEND));
    // A first pass counts the transactions, nested ones included, so that the list can be reserved
    // once before any is read. The lambda's comma expression counts and then returns true to keep
    // the walk going.
    std::size_t count = 0;
    ForEachStmtTrn(tree, list, [&count](std::int32_t) { return ++count, true; });
    ReserveTransactions(context, statement, count);
    // Visits direct children only. Transactions nested in one of them are read by the call below,
    // so none is read twice.
    for (std::int32_t c = tree.nodes[list].firstChild; c >= 0; c = tree.nodes[c].nextSibling) {
        if (tree.nodes[c].tag != STMTTRN) continue;
        if (!ReadStmtTrnWithNested(context, tree, c, statement)) return;
    }
}

// A STMTTRN whose closing tag is missing holds the transactions that follow it
// (each later "</STMTTRN>" closes the inner one); they are read after it, in
// file order, instead of being lost.
bool ReadStmtTrnWithNested(ReadContext& context, const Tree& tree, std::int32_t element,
                           Statement& statement) {
    return ForEachStmtTrn(tree, element, [&](std::int32_t i) {
        // Checked before emplace_back, so a refused transaction leaves no blank entry in the list.
        if (!TransactionAllowed(context)) return false;
        ReadStmtTrn(context, tree, i, statement.transactions.emplace_back());
        // The counter lives in the context, not in the statement, so the limit spans all
        // statements read with the same context. ReserveTransactions works out the remaining room
        // from it.
        ++context.transactionsRead;
        return true;
    });
}

// Fills a freshly added transaction. Fields come from direct children only, so the values of a
// nested STMTTRN cannot leak into the outer one. Several fields are written only when a value is
// found and otherwise keep what t already held.
void ReadStmtTrn(const ReadContext& context, const Tree& tree, std::int32_t element, Transaction& t) {
    enum Slot {
        kType,
        kPosted,
        kUser,
        kAvail,
        kAmount,
        kFitId,
        kCorrect,
        kSrvr,
        kRef,
        kCheck,
        kName,
        kMemo,
        kPayee,
        kExtName,
        kCurrency,
        kOrigCurrency,
        kBankTo,
        kCardTo
    };
    // The tags must stand in the same order as the Slot names: a swapped pair still compiles but
    // puts values into the wrong fields. The count must match too, since a shorter list would be
    // padded with zeros and so claim tag 0.
    static constexpr ChildSlots<18> kSlots({TRNTYPE, DTPOSTED, DTUSER, DTAVAIL, TRNAMT, FITID, CORRECTFITID,
                                            SRVRTID, REFNUM, CHECKNUM, NAME, MEMO, PAYEE, EXTDNAME, CURRENCY,
                                            ORIGCURRENCY, BANKACCTTO, CCACCTTO});
    const auto child = kSlots.Find(tree, element);
    t.sourceLine = tree.nodes[element].line;
    NodeTextInto(tree, child[kType], t.typeText);
    // The raw type text is kept beside the code. If the kind stays 0, normalising tries again from
    // that text.
    t.kind = TxnKindFromTrnType(t.typeText);
    t.dtPosted = ReadDate(context, tree, child[kPosted]);
    t.dtUser = ReadDate(context, tree, child[kUser]);
    t.dtAvail = ReadDate(context, tree, child[kAvail]);
    t.trnAmt = ReadAmount(context, tree, child[kAmount]);
    NodeTextInto(tree, child[kFitId], t.fitId);
    NodeTextInto(tree, child[kCorrect], t.correctFitId);
    NodeTextInto(tree, child[kSrvr], t.srvrTid);
    NodeTextInto(tree, child[kRef], t.refNum);
    NodeTextInto(tree, child[kCheck], t.checkNum);
    NodeTextInto(tree, child[kName], t.payee);
    NodeTextInto(tree, child[kMemo], t.memo);
    if (const std::int32_t payee = child[kPayee]; payee >= 0) {
        std::wstring name = NodeText(tree, FindChild(tree, payee, NAME));
        // The payee is chosen in the order PAYEE/NAME, then NAME, then EXTDNAME. An empty name
        // inside PAYEE leaves the plain NAME in place.
        if (!name.empty()) t.payee = std::move(name);
        t.addr1 = NodeText(tree, FindChild(tree, payee, ADDR1));
        t.addr2 = NodeText(tree, FindChild(tree, payee, ADDR2));
        t.city = NodeText(tree, FindChild(tree, payee, CITY));
        t.state = NodeText(tree, FindChild(tree, payee, STATE));
        t.postalCode = NodeText(tree, FindChild(tree, payee, POSTALCODE));
        t.country = NodeText(tree, FindChild(tree, payee, COUNTRY));
        t.phone = NodeText(tree, FindChild(tree, payee, PHONE));
    }
    if (t.payee.empty()) t.payee = NodeText(tree, child[kExtName]);
    // CURRENCY wins over ORIGCURRENCY when both are present; the two are never mixed.
    const std::int32_t currency = child[kCurrency] >= 0 ? child[kCurrency] : child[kOrigCurrency];
    if (currency >= 0) ReadCurrency(context, tree, currency, t);
    const std::int32_t to = child[kBankTo] >= 0 ? child[kBankTo] : child[kCardTo];
    // A transfer account set here also keeps normalising from moving a bracketed category into
    // that field.
    if (to >= 0) t.transferAccount = NodeText(tree, FindChild(tree, to, ACCTID));
}

void ReadCurrency(const ReadContext& context, const Tree& tree, std::int32_t element, Transaction& t) {
    std::wstring symbol = NodeText(tree, FindChild(tree, element, CURSYM));
    if (symbol.empty()) symbol = NodeText(tree, element);  // a code written as the aggregate's own content
    if (!symbol.empty()) t.curSym = ToUpper(symbol);
    const std::int32_t rate = FindChild(tree, element, CURRATE);
    // An empty CURRATE is not parsed, so curRate stays as it was instead of being set from
    // nothing.
    if (!NodeText(tree, rate).empty()) t.curRate = ReadRate(context, tree, rate);
}

namespace {

// The statement's balance aggregate: its own child, else the first one inside
// it in file order. A missing "</BANKTRANLIST>" leaves the balances in the
// list, a missing "</LEDGERBAL>" leaves AVAILBAL in LEDGERBAL; both are still
// plainly this statement's. Nested statements keep theirs.
std::int32_t FindBalance(const Tree& tree, std::int32_t statement, std::int32_t tag) {
    // A direct child wins even if another balance with the same tag lies deeper and earlier in the
    // file. The scan below runs only when there is none.
    if (const std::int32_t own = FindChild(tree, statement, tag); own >= 0) return own;
    const std::int32_t end = SubtreeEnd(tree, statement);
    for (std::int32_t i = statement + 1; i < end;) {
        if (IsStatementTag(tree.nodes[i].tag)) {
            i = SubtreeEnd(tree, i);
            continue;
        }
        if (tree.nodes[i].tag == tag) return i;
        ++i;
    }
    return -1;
}

}  // namespace

// A balance whose aggregate is missing is left untouched. Its amount then stays absent in a new
// statement, and merging does not let it replace a known balance.
void ReadBalances(const ReadContext& context, const Tree& tree, std::int32_t element, Statement& statement) {
    if (const std::int32_t ledger = FindBalance(tree, element, LEDGERBAL); ledger >= 0) {
        // BALAMT and DTASOF are looked up among direct children, so an AVAILBAL left inside
        // LEDGERBAL does not lend its amount or date to the ledger balance.
        statement.ledgerBalance.amount = ReadAmount(context, tree, FindChild(tree, ledger, BALAMT));
        statement.ledgerBalance.asOf = ReadDate(context, tree, FindChild(tree, ledger, DTASOF));
    }
    if (const std::int32_t available = FindBalance(tree, element, AVAILBAL); available >= 0) {
        statement.availableBalance.amount = ReadAmount(context, tree, FindChild(tree, available, BALAMT));
        statement.availableBalance.asOf = ReadDate(context, tree, FindChild(tree, available, DTASOF));
    }
}

}  // namespace fin::ofx
