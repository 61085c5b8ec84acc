// The crash dumps that earlier runs left in the log folder.
#pragma once

#include <string>
#include <vector>

namespace diag {

// Paths of the files "crash-*.dmp" in the log folder (folders skipped), the
// most recently written first.
std::vector<std::wstring> ListCrashDumps();

// The newest dump, or "".
std::wstring GetNewestCrashDump();

bool HasCrashDumps();

// Deletes every "crash-*.dmp" file in the log folder; failures are ignored.
void DeleteCrashDumps();

}  // namespace diag
