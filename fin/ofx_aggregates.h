// The aggregate readers: they pull OFX values out of the element tree into the
// statement model. Every value is looked up by tag, so OFX 1 and OFX 2 files
// read alike and elements may come in any order.
#pragma once

#include <cstdint>

#include "fin/model.h"
#include "fin/ofx_context.h"
#include "fin/ofx_tree.h"

namespace fin::ofx {

// The bank identity: the first non-empty FI/ORG, FI/FID, INTU.BID and
// INTU.USERID anywhere in the file; the display name copies ORG.
void ReadSignon(const Tree& tree, InstitutionBlock& institution);
// One warning per STATUS whose CODE is not zero.
void ReadStatusCodes(ReadContext& context, const Tree& tree);

// STMTRS (card flag clear) or CCSTMTRS (card flag set).
void ReadBankStatement(ReadContext& context, const Tree& tree, std::int32_t element, bool card,
                       Statement& statement);
void ReadTransactionList(ReadContext& context, const Tree& tree, std::int32_t list, Statement& statement);
// Reads the STMTTRN and every STMTTRN nested in it (left there by a missing
// closing tag) in file order; false when the transaction limit stopped it.
bool ReadStmtTrnWithNested(ReadContext& context, const Tree& tree, std::int32_t element,
                           Statement& statement);
void ReadStmtTrn(const ReadContext& context, const Tree& tree, std::int32_t element,
                 Transaction& transaction);
void ReadCurrency(const ReadContext& context, const Tree& tree, std::int32_t element,
                  Transaction& transaction);
void ReadBalances(const ReadContext& context, const Tree& tree, std::int32_t element, Statement& statement);

// Room for up to `wanted` more transactions within the transaction limit, so a
// large statement is not copied while its list grows.
void ReserveTransactions(const ReadContext& context, Statement& statement, std::size_t wanted);

void ReadInvestmentStatement(ReadContext& context, const Tree& tree, std::int32_t element,
                             Statement& statement);
void ReadInvestmentTransaction(const ReadContext& context, const Tree& tree, std::int32_t element,
                               Transaction& transaction);

}  // namespace fin::ofx

namespace fin {
// The 20 OFX investment transaction aggregates (BUYSTOCK ... SPLIT).
bool IsInvestmentAction(std::wstring_view tag);
}  // namespace fin
