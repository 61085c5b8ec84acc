// Peak resident memory of this process, for the benchmarks' child processes.
#pragma once

#include <fstream>
#include <string>

namespace bench {

// VmHWM from /proc/self/status, in KiB; 0 when it cannot be read.
inline long PeakKib() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long kib = 0;
    while (status >> key)
        if (key == "VmHWM:") {
            status >> kib;
            break;
        }
    return kib;
}

}  // namespace bench
