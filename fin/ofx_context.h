// The state of one OFX read: the set being filled, the options, the note and
// transaction limits, and the value readers that every aggregate reader uses.
#pragma once

#include <cstdint>
#include <string>

#include "fin/amount.h"
#include "fin/model.h"
#include "fin/ofx_tree.h"
#include "fin/reader.h"

namespace fin::ofx {

struct ReadContext {
    ReadContext(StatementSet& target, const ParseOptions& parseOptions, const std::wstring& path);

    StatementSet& set;
    const ParseOptions& options;
    std::wstring sourcePath;
    AmountOptions amounts;  // TRNAMT, BALAMT, UNITS and the other amount fields
    AmountOptions rates;    // CURRATE: decimal character from the text, no parentheses
    std::int32_t notesAdded = 0;
    bool suppressedNoteGiven = false;
    std::int32_t transactionsRead = 0;
    bool limitNoteGiven = false;
    mutable std::wstring scratch;  // the text of a date or an amount on its way to the parser
};

// Adds a note within the note limit; the first note over it becomes the
// "further notes suppressed" warning, later ones are dropped.
void AddNote(ReadContext& context, NoteLevel level, std::wstring text, std::int32_t line);
// The transaction limit: asked before each transaction; the caller counts the
// transaction it then reads.
bool TransactionAllowed(ReadContext& context);

DateTime ReadDate(const ReadContext& context, const Tree& tree, std::int32_t node);
Amount ReadAmount(const ReadContext& context, const Tree& tree, std::int32_t node);
Amount ReadRate(const ReadContext& context, const Tree& tree, std::int32_t node);

}  // namespace fin::ofx
