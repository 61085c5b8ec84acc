/*
 * Reads a minidump held in memory into the fields of Minidump. Bytes turns offsets into
 * little-endian numbers and strings, and Parse checks the header, collects the directory into the
 * stream map and then reads the streams from there. The number readers do not check their range,
 * so a read has to follow a Has, or a size check on a stream whose range the directory loop has
 * accepted. The first broken rule ends the parse and leaves the fields read so far in place, so
 * they count only after a true result.
 */
#include "minidump_reader.h"

#include "platform/utf.h"

namespace diag::test {
namespace {

class Bytes {
public:
    explicit Bytes(const std::string& data) : data_(data) {}

    // The offsets and sizes come from 32-bit fields, so the 64-bit sum cannot wrap. An empty range
    // at the very end of the data passes.
    bool Has(std::uint64_t offset, std::uint64_t size) const { return offset + size <= data_.size(); }
    std::uint64_t Get(std::uint64_t offset, int bytes) const {
        std::uint64_t v = 0;
        // Goes from the last byte to the first, so 4D 44 4D 50 gives 0x504D444D. The cast keeps
        // bytes from 0x80 up from being sign-extended into the higher bits.
        for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(data_[offset + i]);
        return v;
    }
    std::uint16_t U16(std::uint64_t at) const { return static_cast<std::uint16_t>(Get(at, 2)); }
    std::uint32_t U32(std::uint64_t at) const { return static_cast<std::uint32_t>(Get(at, 4)); }
    std::uint64_t U64(std::uint64_t at) const { return Get(at, 8); }

    // A MINIDUMP_STRING: byte length, UTF-16LE units, a terminating zero.
    bool String(std::uint32_t rva, std::string& out) const {
        if (!Has(rva, 4)) return false;
        const std::uint32_t length = U32(rva);
        // The length leaves out the terminating zero, so a length of 4 takes 4 + 4 + 2 = 10 bytes.
        // The ull constants keep an rva near 4 GiB from wrapping.
        if (length % 2 != 0 || !Has(rva + 4ull, length + 2ull) || U16(rva + 4ull + length) != 0) return false;
        std::u16string units;
        for (std::uint32_t i = 0; i < length; i += 2)
            units.push_back(static_cast<char16_t>(U16(rva + 4ull + i)));
        out = platform::WideToUtf8(platform::Utf16ToWide(units));
        return true;
    }

private:
    // Only a reference, so the string must outlive this object.
    const std::string& data_;
};

}  // namespace

// Needs a fresh object: nothing is cleared here, so parsing a second dump into it would stop at
// the first stream type already in the map.
bool Minidump::Parse(const std::string& data, std::string& error) {
    const Bytes b(data);
    auto fail = [&error](const std::string& why) {
        error = why;
        return false;
    };
    if (!b.Has(0, 32)) return fail("shorter than the header");
    if (b.U32(0) != 0x504D444D) return fail("no MDMP signature");
    // Only the low 16 bits are the fixed version; the high half is left to the program that wrote
    // the dump.
    if ((b.U32(4) & 0xFFFF) != 0xA793) return fail("wrong version");
    streamCount = b.U32(8);
    const std::uint32_t directory = b.U32(12);
    flags = b.U64(24);
    if (!b.Has(directory, 12ull * streamCount)) return fail("directory outside the file");
    for (std::uint32_t i = 0; i < streamCount; ++i) {
        const std::uint64_t at = directory + 12ull * i;
        const std::uint32_t type = b.U32(at), size = b.U32(at + 4), rva = b.U32(at + 8);
        if (!b.Has(rva, size)) return fail("stream " + std::to_string(type) + " outside the file");
        if (!streams.emplace(type, std::make_pair(size, rva)).second) return fail("stream twice");
    }
    // A missing stream reads as size 0, so the size checks below also find out whether a required
    // stream is there.
    auto stream = [this](std::uint32_t type) {
        return streams.count(type) ? streams.at(type) : std::make_pair(0u, 0u);
    };

    const auto [systemSize, system] = stream(7);
    if (systemSize < 56) return fail("no system information");
    architecture = b.U16(system);
    platform = b.U32(system + 20);
    if (!b.String(b.U32(system + 24), osVersion)) return fail("bad OS version string");

    auto context = [&](std::uint32_t size, std::uint32_t rva, DumpThread& t) {
        // The size check also covers the reads below, the last of which ends at byte 256 of the
        // context.
        if (size < 1232 || !b.Has(rva, size)) return false;
        t.contextFlags = b.U32(rva + 0x30);
        t.rsp = b.U64(rva + 0x98);
        t.rip = b.U64(rva + 0xF8);
        return true;
    };
    const auto [threadsSize, threadList] = stream(3);
    if (threadsSize < 4) return fail("no thread list");
    const std::uint32_t threadCount = b.U32(threadList);
    // A count of 4 bytes, then 48 bytes for each thread, so two threads need 100. The 64-bit
    // product keeps a huge count from wrapping to a small size.
    if (threadsSize < 4 + 48ull * threadCount) return fail("thread list too short");
    for (std::uint32_t i = 0; i < threadCount; ++i) {
        const std::uint64_t at = threadList + 4 + 48ull * i;
        DumpThread t;
        t.id = b.U32(at);
        t.stackStart = b.U64(at + 24);
        t.stackSize = b.U32(at + 32);
        t.stackRva = b.U32(at + 36);
        if (!b.Has(t.stackRva, t.stackSize)) return fail("stack memory outside the file");
        if (!context(b.U32(at + 40), b.U32(at + 44), t)) return fail("bad thread context");
        threads.push_back(t);
    }

    const auto [memorySize, memoryList] = stream(5);
    // This list is optional: without it memory stays empty and the parse goes on.
    if (memorySize >= 4) {
        const std::uint32_t count = b.U32(memoryList);
        if (memorySize < 4 + 16ull * count) return fail("memory list too short");
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint64_t at = memoryList + 4 + 16ull * i;
            if (!b.Has(b.U32(at + 12), b.U32(at + 8))) return fail("memory range outside the file");
            memory.emplace_back(b.U64(at), b.U32(at + 8));
        }
    }

    const auto [modulesSize, moduleList] = stream(4);
    if (modulesSize < 4) return fail("no module list");
    const std::uint32_t moduleCount = b.U32(moduleList);
    if (modulesSize < 4 + 108ull * moduleCount) return fail("module list too short");
    for (std::uint32_t i = 0; i < moduleCount; ++i) {
        const std::uint64_t at = moduleList + 4 + 108ull * i;
        DumpModule m;
        m.base = b.U64(at);
        m.size = b.U32(at + 8);
        // The name lies outside the stream and is reached by its own rva, which String checks.
        if (!b.String(b.U32(at + 20), m.name)) return fail("bad module name");
        modules.push_back(m);
    }

    const auto [exceptionSize, exception] = stream(6);
    if (exceptionSize > 0) {
        if (exceptionSize < 168) return fail("exception stream too short");
        hasException = true;
        exceptionThread = b.U32(exception);
        exceptionCode = b.U32(exception + 8);
        exceptionAddress = b.U64(exception + 24);
        // This context is only checked and then dropped; rip and rsp are kept for the thread list
        // alone.
        DumpThread t;
        if (!context(b.U32(exception + 160), b.U32(exception + 164), t)) return fail("bad exception context");
    }
    return true;
}

}  // namespace diag::test
