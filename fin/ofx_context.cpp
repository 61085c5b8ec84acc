/*
 * Carries the state of one OFX read and applies its two limits. The constructor turns the parse
 * options into two sets of number rules, one for amounts and one for rates. The value readers put
 * a node's text into the context's scratch string and pass it to the date or amount parser; empty
 * text gives a default value. The limit counters live in the context, so they run across all
 * statements read with it.
 */
#include "fin/ofx_context.h"

#include <algorithm>

#include "fin/date.h"
#include "fin/text.h"

namespace fin::ofx {

ReadContext::ReadContext(StatementSet& target, const ParseOptions& parseOptions, const std::wstring& path)
    : set(target), options(parseOptions), sourcePath(path) {
    // A lone "." or "," in an OFX amount is the decimal point ("100.000" units are one hundred).
    amounts.decimalChar = options.decimalChar;
    amounts.parenthesesNegative = options.parenthesesNegative;
    amounts.stripCurrency = true;
    amounts.singleSeparatorIsDecimal = true;
    rates.decimalChar = 0;
    rates.parenthesesNegative = false;
    rates.stripCurrency = true;
    rates.singleSeparatorIsDecimal = true;
}

// With a limit of 3, notes 1 to 3 are stored, the fourth is replaced by the warning and later ones
// are dropped, so the set gains at most 4. The warning goes straight to the set because this
// function would find the limit reached again.
void AddNote(ReadContext& context, NoteLevel level, std::wstring text, std::int32_t line) {
    const std::int32_t limit = context.options.noteLimit;
    if (limit <= 0 || context.notesAdded < limit) {
        context.set.AddNote(level, std::move(text), context.sourcePath, line);
        ++context.notesAdded;
        return;
    }
    if (!context.suppressedNoteGiven) {
        context.suppressedNoteGiven = true;
        context.set.AddNote(NoteLevel::Warning, L"too many problems in this file, further notes suppressed",
                            context.sourcePath, 0);
    }
}

// A limit of zero or less means no limit. Nothing is counted here: the limit holds only if the
// caller raises transactionsRead after each read.
bool TransactionAllowed(ReadContext& context) {
    const std::int32_t limit = context.options.transactionLimit;
    if (limit <= 0 || context.transactionsRead < limit) return true;
    if (!context.limitNoteGiven) {
        context.limitNoteGiven = true;
        // This note passes through the note limit like any other, so it can itself be suppressed.
        AddNote(context, NoteLevel::Info,
                L"transaction limit " + Int64ToText(limit) + L" reached, the rest of the file was skipped",
                0);
    }
    return false;
}

DateTime ReadDate(const ReadContext& context, const Tree& tree, std::int32_t node) {
    // The three value readers share this one buffer, so the text reference below is good only
    // until the next of them runs.
    NodeTextInto(tree, node, context.scratch);
    const std::wstring& text = context.scratch;
    if (text.empty()) return {};
    // ParseDate reads an OFX date-time first; for a trimmed text that opens with
    // eight digits, asking ParseOfxDate directly gives the same answer without
    // the trimmed copies ParseDate makes.
    if (text.size() >= 8 && std::all_of(text.begin(), text.begin() + 8, IsDigit)) {
        DateTime date;
        if (ParseOfxDate(text, date)) return date;
    }
    return ParseDate(text, context.options.dateOrder);
}

Amount ReadAmount(const ReadContext& context, const Tree& tree, std::int32_t node) {
    NodeTextInto(tree, node, context.scratch);
    return context.scratch.empty() ? Amount{} : ParseAmount(context.scratch, context.amounts);
}

Amount ReadRate(const ReadContext& context, const Tree& tree, std::int32_t node) {
    NodeTextInto(tree, node, context.scratch);
    return context.scratch.empty() ? Amount{} : ParseAmount(context.scratch, context.rates);
}

}  // namespace fin::ofx
