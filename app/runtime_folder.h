// The per-user runtime folder that holds the single-instance lock and the
// pipe: $XDG_RUNTIME_DIR/kestovan, else /tmp/kestovan-<uid>. It is made 0700
// and refused when it is no folder of ours or its mode is wider, since anyone
// who can write there could stand in for the running instance.
#pragma once

#include <string>

namespace app {

// The folder's path (native bytes, no trailing "/"), created when missing.
// Empty when it is refused; `error` then says why, and a line with the tag
// "app.instance" went to the diagnostic log.
std::string PrepareRuntimeFolder(std::wstring& error);

// Refuses a file-system entry that is not owned by us or whose mode gives
// anything to group or others. `what` names it in the error text.
bool CheckPrivateEntry(const std::string& path, const char* what, std::wstring& error);

// Writes one "app.instance" line to the diagnostic log.
void LogInstanceProblem(const std::wstring& text);

}  // namespace app
