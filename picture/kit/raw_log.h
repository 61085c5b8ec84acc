// The picture engine's own log "osl_raw.log" of its converter and RAW steps.
#pragma once

#include <string>
#include <string_view>

namespace picture {

// "$XDG_STATE_HOME/kestovan/osl_raw.log" (else "~/.local/state/..."); "" when
// neither variable gives a folder.
std::string RawLogPath();

// Appends the local time as "YYYY-MM-DD hh:mm:ss ", the message and a line
// end. The folder is made 0700 and the file 0600, never through a link; a
// log that cannot be opened is skipped silently.
void WriteRawLog(std::string_view message);

// Decimal text of a number, for log lines (no locale).
std::string LogNumber(long long value);

}  // namespace picture
