// Investment statements: the bank-side and the security-side transactions of
// INVTRANLIST, and the cash balance of INVBAL.
#include "fin/ofx_aggregates.h"
#include "fin/text.h"

namespace fin {

// Relies on the action tags having consecutive ids from BUYSTOCK to SPLIT; a tag placed between
// them becomes an action too. The comparison is exact, so the name must already be in upper case.
bool IsInvestmentAction(std::wstring_view tag) {
    for (std::int32_t id = ofx::BUYSTOCK; id <= ofx::SPLIT; ++id)
        if (ofx::KnownTagName(id) == tag) return true;
    return false;
}

namespace ofx {

namespace {

constexpr int kWithin = 8;        // depth of the investment fields below their aggregate
constexpr int kInvTranProbe = 3;  // an unknown list child counts when its INVTRAN lies this near

}  // namespace

// Fills the statement in place: currency, date and account first, then the transactions, then the
// balances. Because the account details come first, a statement cut short by the transaction limit
// still has them.
void ReadInvestmentStatement(ReadContext& context, const Tree& tree, std::int32_t element,
                             Statement& statement) {
    statement.curDef = ToUpper(NodeText(tree, FindChild(tree, element, CURDEF)));
    statement.asOf = ReadDate(context, tree, FindChild(tree, element, DTASOF));
    if (const std::int32_t account = FindChild(tree, element, INVACCTFROM); account >= 0) {
        statement.acctId = NodeText(tree, FindChild(tree, account, ACCTID));
        statement.bankId = NodeText(tree, FindChild(tree, account, BROKERID));
    }
    statement.accountType = static_cast<std::int32_t>(AccountType::Investment);
    statement.accountTypeText = L"INVESTMENT";
    statement.currency = statement.curDef;

    if (const std::int32_t list = FindChild(tree, element, INVTRANLIST); list >= 0) {
        statement.dtStart = ReadDate(context, tree, FindChild(tree, list, DTSTART));
        statement.dtEnd = ReadDate(context, tree, FindChild(tree, list, DTEND));
        std::size_t children = 0;
        // Counts every child, the two dates and skipped elements included, so the number is an
        // upper bound for the transactions.
        for (std::int32_t c = tree.nodes[list].firstChild; c >= 0; c = tree.nodes[c].nextSibling) ++children;
        ReserveTransactions(context, statement, children);
        for (std::int32_t c = tree.nodes[list].firstChild; c >= 0; c = tree.nodes[c].nextSibling) {
            const std::int32_t tag = tree.nodes[c].tag;
            if (tag == DTSTART || tag == DTEND) continue;
            std::int32_t bankLeg = -1;
            if (tag == INVBANKTRAN) {
                bankLeg = FindChild(tree, c, STMTTRN);
                // A bank wrapper without its STMTTRN is skipped before the limit is asked, so it
                // neither uses up the limit nor sets off the limit note.
                if (bankLeg < 0) continue;
            } else if (!IsInvestmentActionTag(tag) && FindDescendant(tree, c, INVTRAN, kInvTranProbe) < 0) {
                continue;
            }
            // On the limit the statement ends here: no further records, no balances.
            if (!TransactionAllowed(context)) return;
            // The reference holds only until the next emplace_back, so each record is filled
            // completely before the loop goes on.
            Transaction& t = statement.transactions.emplace_back();
            if (bankLeg >= 0) {
                ReadStmtTrn(context, tree, bankLeg, t);
            } else {
                ReadInvestmentTransaction(context, tree, c, t);
            }
            ++context.transactionsRead;
        }
    }
    ReadBalances(context, tree, element, statement);
    const std::int32_t invBal = FindChild(tree, element, INVBAL);
    // Available cash is only a substitute: a ledger balance found by ReadBalances is kept. The
    // substitute takes the statement's own date.
    if (invBal >= 0 && !statement.ledgerBalance.amount.present) {
        statement.ledgerBalance.amount = ReadAmount(context, tree, FindChild(tree, invBal, AVAILCASH));
        statement.ledgerBalance.asOf = statement.asOf;
    }
}

// Reads one security transaction. The fields sit at different depths, as in BUYSTOCK, where INVBUY
// stands between the action and its INVTRAN, SECID and UNITS; they are therefore looked up as
// descendants, while the parts of INVTRAN and SECID are direct children.
void ReadInvestmentTransaction(const ReadContext& context, const Tree& tree, std::int32_t element,
                               Transaction& t) {
    t.sourceLine = tree.nodes[element].line;
    t.isInvestment = true;
    t.investment.action = std::wstring(tree.TagName(element));
    t.typeText = t.investment.action;
    t.kind = TxnKindFromTrnType(t.typeText);
    if (const std::int32_t invTran = FindDescendant(tree, element, INVTRAN, kWithin); invTran >= 0) {
        t.fitId = NodeText(tree, FindChild(tree, invTran, FITID));
        t.srvrTid = NodeText(tree, FindChild(tree, invTran, SRVRTID));
        t.memo = NodeText(tree, FindChild(tree, invTran, MEMO));
        t.dtPosted = ReadDate(context, tree, FindChild(tree, invTran, DTTRADE));
        t.dtAvail = ReadDate(context, tree, FindChild(tree, invTran, DTSETTLE));
        // Without a usable trade date the settlement date serves as the posting date; dtAvail
        // keeps it as well.
        if (!t.dtPosted.IsPlausible()) t.dtPosted = t.dtAvail;
    }
    if (const std::int32_t secId = FindDescendant(tree, element, SECID, kWithin); secId >= 0) {
        t.investment.securityId = NodeText(tree, FindChild(tree, secId, UNIQUEID));
        t.investment.securityIdType = NodeText(tree, FindChild(tree, secId, UNIQUEIDTYPE));
    }
    t.investment.securityName = NodeText(tree, FindDescendant(tree, element, SECNAME, kWithin));
    t.investment.units = ReadAmount(context, tree, FindDescendant(tree, element, UNITS, kWithin));
    t.investment.unitPrice = ReadAmount(context, tree, FindDescendant(tree, element, UNITPRICE, kWithin));
    t.investment.commission = ReadAmount(context, tree, FindDescendant(tree, element, COMMISSION, kWithin));
    t.investment.fees = ReadAmount(context, tree, FindDescendant(tree, element, FEES, kWithin));
    t.investment.total = ReadAmount(context, tree, FindDescendant(tree, element, TOTAL, kWithin));
    // The total doubles as the general transaction amount, so code that looks only at trnAmt sees
    // security transactions too.
    t.trnAmt = t.investment.total;
    if (const std::int32_t currency = FindDescendant(tree, element, CURRENCY, kWithin); currency >= 0)
        ReadCurrency(context, tree, currency, t);
    if (t.payee.empty()) t.payee = t.investment.securityName;
}

}  // namespace ofx
}  // namespace fin
