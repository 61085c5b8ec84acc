// A small reader of the Minidump layout for the tests: it checks the header,
// the stream directory and every location against the file's size.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace diag::test {

struct DumpThread {
    std::uint32_t id = 0;
    std::uint64_t stackStart = 0;
    std::uint32_t stackSize = 0;
    std::uint32_t stackRva = 0;
    std::uint32_t contextFlags = 0;
    std::uint64_t rip = 0, rsp = 0;
};

struct DumpModule {
    std::uint64_t base = 0;
    std::uint32_t size = 0;
    std::string name;  // UTF-8
};

struct Minidump {
    std::uint32_t streamCount = 0;
    std::uint64_t flags = 0;
    std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> streams;  // type -> size, rva
    std::uint16_t architecture = 0;
    std::uint32_t platform = 0;
    std::string osVersion;
    std::vector<DumpThread> threads;
    std::vector<DumpModule> modules;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> memory;  // start, size
    bool hasException = false;
    std::uint32_t exceptionThread = 0, exceptionCode = 0;
    std::uint64_t exceptionAddress = 0;

    // Fills the fields; false with a reason when the bytes break the layout.
    bool Parse(const std::string& bytes, std::string& error);
};

}  // namespace diag::test
