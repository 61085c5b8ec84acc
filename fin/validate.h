// Validation: records, as notes on the set, every transaction that a writer
// cannot use. Transactions are neither removed nor changed.
#pragma once

#include "fin/model.h"

namespace fin {

// Adds an Error note for each transaction without a plausible date or without
// an amount (an investment record may have units instead), and a Warning when
// split lines do not add up to their transaction. True when no Error was added.
bool Validate(StatementSet& set);

}  // namespace fin
