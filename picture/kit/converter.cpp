/*
 * Finds outside converter programs and runs them under a shared time limit. A caller first turns a
 * bare name into a path with FindConverter, then gives that path to RunCommand with the arguments
 * and a working folder. An empty path, a failed start and a time-out all end as false with a line
 * in the raw log. The limit is one atomic value for the whole process, so a change applies to runs
 * started afterwards by any caller.
 */
#include "picture/kit/converter.h"

#include <atomic>

#include "picture/kit/raw_log.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/process.h"

namespace picture {
namespace {

std::atomic<long long> g_timeoutMs{900'000};

}  // namespace

std::string FindConverter(std::string_view name) {
    // A name containing a slash is refused, so callers cannot pass a path here.
    if (name.empty() || name.find('/') != std::string_view::npos) return {};
    const std::string beside = platform::ToNativePath(platform::ProgramFolder()) + "/" + std::string(name);
    if (platform::IsExecutableFile(beside)) return beside;
    return platform::FindOnPath(std::string(name));
}

std::chrono::milliseconds ConverterTimeout() { return std::chrono::milliseconds(g_timeoutMs.load()); }

void SetConverterTimeout(std::chrono::milliseconds timeout) { g_timeoutMs.store(timeout.count()); }

bool RunCommand(const std::string& program, const std::vector<std::string>& args, const std::string& folder) {
    if (program.empty()) {
        WriteRawLog("RunCommand: CreateProcess failed err=2 exe=''");
        return false;
    }
    platform::ProcessCommand command;
    command.program = program;
    command.args = args;
    command.workingDir = folder;
    const platform::ProcessResult r = platform::RunProcess(command, ConverterTimeout());
    if (!r.started) {
        WriteRawLog("RunCommand: CreateProcess failed err=" + r.startError + " exe='" + program + "'");
        return false;
    }
    if (r.timedOut) {
        // Unlike a converter left running, a killed one cannot write into a
        // folder that is removed under it.
        WriteRawLog("RunCommand: timed out after " + LogNumber(ConverterTimeout().count()) +
                    " ms, killed exe='" + program + "'");
        return false;
    }
    return true;
}

}  // namespace picture
