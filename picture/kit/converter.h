// Outside converter programs: found beside the program, then on PATH, and
// run on files inside one private folder per conversion.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace picture {

// The program file `name` beside our own program, else on PATH; "" when
// neither has it.
std::string FindConverter(std::string_view name);

// How long a converter may run before its process group is killed
// (900 s unless changed; tests shorten it).
std::chrono::milliseconds ConverterTimeout();
void SetConverterTimeout(std::chrono::milliseconds timeout);

// Runs the program with the arguments in `folder` (its working folder),
// without a shell, output to /dev/null. True when it started and ended
// within the time-out; its exit code is not judged (callers judge the
// file it leaves). A failed start and a time-out go to the raw log.
bool RunCommand(const std::string& program, const std::vector<std::string>& args, const std::string& folder);

}  // namespace picture
