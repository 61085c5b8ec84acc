// Child processes: an argument vector, never a shell; started by posix_spawn,
// or by a fork and exec of our own when the child must die with its parent.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace platform {

struct ProcessCommand {
    std::string program;                  // path of the executable
    std::vector<std::string> args;        // argv[1..]
    std::vector<std::string> extraEnv;    // "NAME=value" added to (or replacing in) the environment
    std::string workingDir;               // empty: inherit
    bool captureOutput = false;           // collect stdout and stderr (else /dev/null)
    std::size_t outputLimit = 16u << 20;  // bytes kept of the captured output; the rest is read and dropped
    // The child gets SIGKILL when the thread that started it ends, killed or
    // not (PR_SET_PDEATHSIG, which posix_spawn cannot set), so it never
    // outlives a run that was killed.
    bool dieWithParent = false;
};

struct ProcessResult {
    bool started = false;   // false: spawn failed (startError says why)
    bool timedOut = false;  // the time-out killed the child's process group
    bool exited = false;    // ended by exit() with exitCode
    int exitCode = -1;
    int termSignal = 0;  // signal that ended it, when not exited
    std::string output;  // stdout and stderr interleaved, when captured
    std::string startError;
};

// Starts the program in a process group of its own, with stdin on /dev/null and
// no other descriptor inherited, reads its output while it runs, and waits at most
// `timeout` (zero or negative: no limit). On time-out the group is killed and the
// child reaped, so nothing is left running.
ProcessResult RunProcess(const ProcessCommand& launch, std::chrono::milliseconds timeout);

// Looks a program name up on PATH; "" when not found. A name with "/" is
// returned as it is when it names an executable file.
std::string FindOnPath(const std::string& name);

}  // namespace platform
