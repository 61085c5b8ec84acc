/*
 * Writes a minidump of one thread to an open descriptor: system facts, registers, a window of its
 * stack, the module list and, for a signal, an exception record. PrepareMinidumpWriter collects
 * the system facts ahead of time, because the calls it uses do not belong in a signal handler.
 * WriteMinidump then works in two passes: it fixes the offset of each part, then emits the parts
 * in that same order through DumpOut, so the descriptor is never rewound. The module table, names
 * and register record live in static storage that g_busy reserves for one dump at a time.
 */
#include "diag/minidump_writer.h"

#include <signal.h>
#include <sys/utsname.h>
#include <unistd.h>
#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "diag/fixed_text.h"
#include "diag/process_maps.h"

namespace diag {
namespace {

// Stream types and constants of the layout.
constexpr std::uint32_t kThreadListStream = 3;
constexpr std::uint32_t kModuleListStream = 4;
constexpr std::uint32_t kMemoryListStream = 5;
constexpr std::uint32_t kExceptionStream = 6;
constexpr std::uint32_t kSystemInfoStream = 7;
constexpr std::uint32_t kThreadInfoListStream = 17;
constexpr std::uint64_t kDumpWithThreadInfo = 0x1000;
#if defined(__x86_64__)
constexpr std::uint16_t kArch = 9;  // AMD64
#else
constexpr std::uint16_t kArch = 0xFFFF;  // unknown
#endif
constexpr std::uint32_t kPlatformLinux = 0x8201;
constexpr std::uint32_t kContextAmd64Full = 0x0010000B;  // CONTEXT_AMD64 | CONTROL | INTEGER | FLOATING_POINT

// Sizes of the records in the file. Each must equal the bytes that WriteMinidump emits for its
// record, for example 8 + 4 + 8 + 4 + 52 + 16 + 16 = 108 for a module, since the layout pass
// reserves space from these numbers.
constexpr std::uint32_t kHeaderSize = 32;
constexpr std::uint32_t kDirectoryEntrySize = 12;
constexpr std::uint32_t kSystemInfoSize = 56;
constexpr std::uint32_t kThreadSize = 48;
constexpr std::uint32_t kThreadInfoSize = 64;
constexpr std::uint32_t kMemoryDescriptorSize = 16;
constexpr std::uint32_t kModuleSize = 108;
constexpr std::uint32_t kExceptionStreamSize = 168;

constexpr std::size_t kMaxModules = 1024;
constexpr std::size_t kNamePool = 256 * 1024;

// Storage for the one dump that can be written at a time.
MappedModule g_modules[kMaxModules];
char g_names[kNamePool];
// File offsets of the module names, set in the layout pass and read twice while writing: in the
// module records and again before the names themselves.
std::uint32_t g_nameRva[kMaxModules];
unsigned char g_context[kAmd64ContextSize];
// Set while a dump uses the storage above. A second caller is refused instead of made to wait,
// since a crash inside the dump code would otherwise wait for itself.
std::atomic<bool> g_busy{false};

// Facts cached by PrepareMinidumpWriter.
struct SystemFacts {
    // These defaults go into the dump when PrepareMinidumpWriter has not run or one of its queries
    // fails.
    char version[512] = "Linux";
    std::uint32_t major = 0, minor = 0, build = 0;
    std::uint16_t level = 0, revision = 0;
    std::uint8_t processors = 1;
    std::uint32_t vendor[3] = {0, 0, 0};
    std::uint32_t versionInfo = 0, features = 0, amdFeatures = 0;
} g_system;

// Rounds up to a multiple of `to`, which must not be 0: five directory entries end at 32 + 5 * 12
// = 92, and Align(92, 8) gives 96.
constexpr std::uint32_t Align(std::uint32_t value, std::uint32_t to) { return (value + to - 1) / to * to; }

// Calls `unit` with each UTF-16 unit of UTF-8 bytes; ill-formed bytes become
// U+FFFD. Returns the count.
template <typename Unit>
std::uint32_t ForEachUtf16(const char* text, std::size_t length, Unit unit) {
    std::uint32_t count = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    std::size_t i = 0;
    while (i < length) {
        const unsigned b = p[i];
        // Number of continuation bytes the lead byte calls for; 9 marks a byte that cannot start a
        // sequence.
        unsigned need = b < 0x80             ? 0
                        : (b & 0xE0) == 0xC0 ? 1
                        : (b & 0xF0) == 0xE0 ? 2
                        : (b & 0xF8) == 0xF0 ? 3
                                             : 9;
        std::uint32_t cp = need == 0 ? b : need == 1 ? (b & 0x1F) : need == 2 ? (b & 0x0F) : (b & 0x07);
        std::size_t j = 1;
        for (; need != 9 && j <= need && i + j < length && (p[i + j] & 0xC0) == 0x80; ++j)
            cp = cp << 6 | (p[i + j] & 0x3F);
        // A bad sequence costs one byte, and decoding resumes at the next: E2 82 41 gives U+FFFD,
        // U+FFFD and "A". Each pass over the same bytes therefore yields the same count, on which
        // StringSize and String rely.
        if (need == 9 || j != need + 1 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            cp = 0xFFFD;
            j = 1;
        }
        i += j;
        // Above U+FFFF a surrogate pair is needed: U+1F600 leaves 0xF600, which splits into D83D
        // and DE00.
        if (cp >= 0x10000) {
            unit(static_cast<std::uint16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            unit(static_cast<std::uint16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
            count += 2;
        } else {
            unit(static_cast<std::uint16_t>(cp));
            ++count;
        }
    }
    return count;
}

// A little-endian writer that buffers in static memory and counts its position.
class DumpOut {
public:
    // The descriptor stays the caller's; nothing here closes it or seeks in it.
    explicit DumpOut(int fd) : fd_(fd) {}

    void U8(std::uint8_t v) { Byte(v); }
    void U16(std::uint16_t v) { Byte(v & 0xFF), Byte(v >> 8); }
    void U32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) Byte(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void U64(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) Byte(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void Location(std::uint32_t size, std::uint32_t rva) { U32(size), U32(rva); }
    void Zeros(std::uint32_t count) {
        while (count-- > 0) Byte(0);
    }
    void Bytes(const unsigned char* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) Byte(data[i]);
    }
    // Pads to an offset that the layout fixed; a writer past it is an error.
    void At(std::uint32_t offset) {
        // Bytes already past the offset mean that a record outgrew its reserved size, so the
        // offsets in the directory would point at the wrong data.
        if (pos_ > offset) ok_ = false;
        while (pos_ < offset) Byte(0);
    }
    // Process memory written straight from its address; a page the kernel
    // cannot read becomes zeros.
    void Memory(std::uint64_t address, std::uint64_t size) {
        // Memory bypasses the buffer, so the bytes waiting there must reach the file first.
        Flush();
        char zeros[512] = {};
        while (ok_ && size > 0) {
            // Pieces end at 4096-byte boundaries, so an unreadable page loses just its own part.
            // From an address ending in 0xF80 the first piece is 128 bytes, the next up to 4096.
            const std::uint64_t piece = size < 4096 - (address & 4095) ? size : 4096 - (address & 4095);
            // The kernel reads the source itself and answers EFAULT for a bad address, where a
            // copy made here would raise a new fault.
            if (!WriteAll(fd_, reinterpret_cast<const void*>(address), piece)) {
                if (errno != EFAULT) ok_ = false;
                // The gap is filled at full length so that later bytes keep their distance from
                // the start of the range.
                for (std::uint64_t left = piece; ok_ && left > 0;) {
                    const std::uint64_t n = left < sizeof zeros ? left : sizeof zeros;
                    ok_ = WriteAll(fd_, zeros, n);
                    left -= n;
                }
            }
            address += piece;
            size -= piece;
            // These bytes did not go through Byte, so the position is advanced by hand.
            pos_ += static_cast<std::uint32_t>(piece);
        }
    }
    bool Finish() {
        Flush();
        return ok_;
    }
    std::uint32_t pos() const { return pos_; }

private:
    void Byte(std::uint8_t b) {
        buf_[used_++] = b;
        ++pos_;
        if (used_ == sizeof buf_) Flush();
    }
    void Flush() {
        // After a failure the buffer is still emptied but no longer written. Callers can go on
        // emitting without checks and learn the result from Finish.
        if (used_ > 0 && ok_) ok_ = WriteAll(fd_, buf_, used_);
        used_ = 0;
    }

    int fd_;
    // Part of the object, so a local DumpOut takes a little over 4 KiB of the stack it runs on.
    unsigned char buf_[4096];
    std::size_t used_ = 0;
    std::uint32_t pos_ = 0;
    bool ok_ = true;
};

// Stores the low `bytes` bytes of the value, lowest first; the caller makes sure that they fit.
void Put(unsigned char* at, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// The x86-64 CONTEXT record from a signal's ucontext; returns RIP and RSP.
void FillContext(const ucontext_t& uc, std::uint64_t& rip, std::uint64_t& rsp) {
    // The record is reused between dumps; clearing it makes fields that are not set below read as
    // zero.
    std::memset(g_context, 0, sizeof g_context);
#if defined(__x86_64__)
    const greg_t* r = uc.uc_mcontext.gregs;
    const auto g = [r](int index) { return static_cast<std::uint64_t>(r[index]); };
    Put(g_context + 0x30, kContextAmd64Full, 4);
    const std::uint64_t segments = g(REG_CSGSFS);         // cs, gs, fs, ss in 16-bit pieces
    Put(g_context + 0x38, segments & 0xFFFF, 2);          // SegCs
    Put(g_context + 0x3E, (segments >> 32) & 0xFFFF, 2);  // SegFs
    Put(g_context + 0x40, (segments >> 16) & 0xFFFF, 2);  // SegGs
    Put(g_context + 0x42, (segments >> 48) & 0xFFFF, 2);  // SegSs
    Put(g_context + 0x44, g(REG_EFL), 4);
    // The record's register order differs from the index order of gregs, hence the table. RSP is
    // entry 4 and lands at 0x78 + 32 = 0x98; the sixteen entries end at 0xF8, where RIP follows.
    const int order[16] = {REG_RAX, REG_RCX, REG_RDX, REG_RBX, REG_RSP, REG_RBP, REG_RSI, REG_RDI,
                           REG_R8,  REG_R9,  REG_R10, REG_R11, REG_R12, REG_R13, REG_R14, REG_R15};
    for (int i = 0; i < 16; ++i) Put(g_context + 0x78 + 8 * i, g(order[i]), 8);
    Put(g_context + 0xF8, g(REG_RIP), 8);
    // Without a saved floating-point state that area stays zero.
    if (uc.uc_mcontext.fpregs) {
        // The FXSAVE image has the same layout on both sides.
        std::memcpy(g_context + 0x100, uc.uc_mcontext.fpregs, 512);
        Put(g_context + 0x34, uc.uc_mcontext.fpregs->mxcsr, 4);
    }
    rip = g(REG_RIP);
    rsp = g(REG_RSP);
#else
    (void)uc;
    rip = rsp = 0;
#endif
}

// A 4-byte length, the UTF-16 units and a 2-byte terminator: "Linux" takes 4 + 10 + 2 = 16 bytes.
// Must match what String emits.
std::uint32_t StringSize(std::uint32_t units) { return 4 + 2 * units + 2; }

void String(DumpOut& out, const char* text, std::size_t length) {
    // The length comes before the text, so the units are counted in a first pass. The stored
    // length is in bytes and leaves out the terminator.
    const std::uint32_t units = ForEachUtf16(text, length, [](std::uint16_t) {});
    out.U32(2 * units);
    ForEachUtf16(text, length, [&out](std::uint16_t u) { out.U16(u); });
    out.U16(0);
}

}  // namespace

// Fills g_system with plain writes, so it must finish before a dump can start.
void PrepareMinidumpWriter() {
    utsname names{};
    if (uname(&names) == 0) {
        std::snprintf(g_system.version, sizeof g_system.version, "%s %s %s %s", names.sysname, names.release,
                      names.version, names.machine);
        // A release such as "6.1.0-13-amd64" gives 6, 1 and 0; numbers that are absent stay 0.
        unsigned major = 0, minor = 0, build = 0;
        std::sscanf(names.release, "%u.%u.%u", &major, &minor, &build);
        g_system.major = major, g_system.minor = minor, g_system.build = build;
    }
    const long cpus = sysconf(_SC_NPROCESSORS_ONLN);
    // The field is one byte wide, so 300 processors are stored as 255, and a failed query (-1) as
    // 1.
    g_system.processors = static_cast<std::uint8_t>(cpus < 1 ? 1 : cpus > 255 ? 255 : cpus);
#if defined(__x86_64__) || defined(__i386__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(0, &a, &b, &c, &d)) {
        // EBX, EDX, ECX is the order in which the vendor text reads correctly.
        g_system.vendor[0] = b, g_system.vendor[1] = d, g_system.vendor[2] = c;
    }
    if (__get_cpuid(1, &a, &b, &c, &d)) {
        g_system.versionInfo = a;
        g_system.features = d;
        // Family and model are split between base and extended bits. For 0x906EA the family is 6
        // and the model 0xE plus 9 << 4, that is 0x9E; with stepping 0xA the revision becomes
        // 0x9E0A.
        unsigned family = (a >> 8) & 0xF, model = (a >> 4) & 0xF;
        if (family == 0xF) family += (a >> 20) & 0xFF;
        if (family == 6 || family >= 0xF) model += ((a >> 16) & 0xF) << 4;
        g_system.level = static_cast<std::uint16_t>(family);
        g_system.revision = static_cast<std::uint16_t>(model << 8 | (a & 0xF));
    }
    if (__get_cpuid(0x80000001, &a, &b, &c, &d)) g_system.amdFeatures = c;
#endif
}

bool WriteMinidump(int fd, const CrashContext& crash) {
    // The null test comes first, so a call refused for a missing context does not leave g_busy
    // set.
    if (!crash.context || g_busy.exchange(true)) return false;

    std::uint64_t rip = 0, rsp = 0;
    FillContext(*crash.context, rip, rsp);
    ProcessMaps maps(g_modules, kMaxModules, g_names, kNamePool);
    maps.Read(rsp);
    const MemoryRegion& region = maps.probeRegion();
    std::uint64_t stackStart = rsp, stackSize = 0;
    // Without a readable region the stack size stays 0 and the dump is still written, with an
    // empty stack.
    if (region.end != 0 && region.readable) {
        // The x86-64 ABI lets a function use 128 bytes below RSP. The start is then rounded down
        // to 16: an RSP ending in 0x1238 gives 0x11B0. The test keeps a small RSP from wrapping
        // around.
        const std::uint64_t low = rsp >= 128 ? (rsp - 128) & ~std::uint64_t{15} : 0;  // keep the red zone
        stackStart = low > region.start ? low : region.start;
        // Comparing the distance avoids a sum that could overflow near the top of the address
        // space.
        const std::uint64_t end =
            region.end - stackStart > kStackWindowBytes ? stackStart + kStackWindowBytes : region.end;
        stackSize = end - stackStart;
    }

    // Layout: header, directory, the fixed streams, module names, then the stack.
    const bool withException = crash.signal != 0;
    const std::uint32_t streams = withException ? 6 : 5;
    std::uint32_t at = kHeaderSize + streams * kDirectoryEntrySize;
    // Here and below, `at` is the next free offset: it is aligned, kept as the part's start, then
    // moved past the part. The writing code must visit the parts in this order, since DumpOut only
    // moves forward.
    const std::uint32_t systemRva = at = Align(at, 8);
    at += kSystemInfoSize;
    const std::size_t versionLength = std::strlen(g_system.version);
    const std::uint32_t versionRva = at = Align(at, 4);
    at += StringSize(ForEachUtf16(g_system.version, versionLength, [](std::uint16_t) {}));
    const std::uint32_t threadsRva = at = Align(at, 8);
    at += 4 + kThreadSize;
    const std::uint32_t threadInfoRva = at = Align(at, 8);
    at += 12 + kThreadInfoSize;
    const std::uint32_t memoryRva = at = Align(at, 8);
    at += 4 + kMemoryDescriptorSize;
    const std::uint32_t exceptionRva = at = Align(at, 8);
    if (withException) at += kExceptionStreamSize;
    const std::uint32_t contextRva = at = Align(at, 16);
    at += kAmd64ContextSize;
    const std::uint32_t modulesRva = at = Align(at, 8);
    const std::size_t moduleCount = maps.moduleCount();
    at += 4 + kModuleSize * static_cast<std::uint32_t>(moduleCount);
    // The names follow the whole module table, because its records have a fixed size and refer to
    // them by offset.
    for (std::size_t i = 0; i < moduleCount; ++i) {
        const MappedModule& m = maps.module(i);
        g_nameRva[i] = at = Align(at, 4);
        at += StringSize(ForEachUtf16(maps.name(m), m.nameLength, [](std::uint16_t) {}));
    }
    const std::uint32_t stackRva = at = Align(at, 16);
    const auto stackBytes = static_cast<std::uint32_t>(stackSize);

    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    timespec cpu{};
    // CPU time of the thread that runs this function.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);

    DumpOut out(fd);
    out.U32(kMinidumpSignature);
    out.U32(kMinidumpVersion);
    out.U32(streams);
    out.U32(kHeaderSize);  // the directory follows the header
    out.U32(0);            // checksum
    out.U32(static_cast<std::uint32_t>(now.tv_sec));
    out.U64(kDumpWithThreadInfo);

    // The directory: type, size and offset of each stream. The number of entries must equal
    // `streams`, so a new stream has to be added to that count, to the layout and here.
    out.U32(kSystemInfoStream), out.Location(kSystemInfoSize, systemRva);
    out.U32(kThreadListStream), out.Location(4 + kThreadSize, threadsRva);
    out.U32(kThreadInfoListStream), out.Location(12 + kThreadInfoSize, threadInfoRva);
    out.U32(kMemoryListStream), out.Location(4 + kMemoryDescriptorSize, memoryRva);
    out.U32(kModuleListStream),
        out.Location(4 + kModuleSize * static_cast<std::uint32_t>(moduleCount), modulesRva);
    if (withException) out.U32(kExceptionStream), out.Location(kExceptionStreamSize, exceptionRva);

    out.At(systemRva);
    out.U16(kArch);
    out.U16(g_system.level), out.U16(g_system.revision);
    out.U8(g_system.processors), out.U8(0);  // product type
    out.U32(g_system.major), out.U32(g_system.minor), out.U32(g_system.build), out.U32(kPlatformLinux);
    out.U32(versionRva);
    out.U16(0), out.U16(0);  // suite mask, reserved
    out.U32(g_system.vendor[0]), out.U32(g_system.vendor[1]), out.U32(g_system.vendor[2]);
    out.U32(g_system.versionInfo), out.U32(g_system.features), out.U32(g_system.amdFeatures);
    out.At(versionRva);
    String(out, g_system.version, versionLength);

    out.At(threadsRva);
    out.U32(1);
    out.U32(crash.threadId), out.U32(0), out.U32(0),
        out.U32(0);  // id, suspend count, priority class, priority
    out.U64(0);      // thread environment block
    // The thread record and the memory list below both point at the one copy of the stack at the
    // end of the file.
    out.U64(stackStart), out.Location(stackBytes, stackRva);
    out.Location(kAmd64ContextSize, contextRva);

    out.At(threadInfoRva);
    out.U32(12), out.U32(kThreadInfoSize), out.U32(1);
    out.U32(crash.threadId), out.U32(0), out.U32(0), out.U32(0);  // id, dump flags, dump error, exit status
    out.U64(0), out.U64(0), out.U64(0);                           // create, exit and kernel time
    // CPU time in units of 100 ns: 1.5 s becomes 10,000,000 + 5,000,000.
    out.U64(static_cast<std::uint64_t>(cpu.tv_sec) * 10000000u +
            static_cast<std::uint64_t>(cpu.tv_nsec) / 100);
    out.U64(0), out.U64(0);  // start address, affinity

    out.At(memoryRva);
    out.U32(1);
    out.U64(stackStart), out.Location(stackBytes, stackRva);

    if (withException) {
        out.At(exceptionRva);
        out.U32(crash.threadId), out.U32(0);
        out.U32(static_cast<std::uint32_t>(crash.signal)),
            out.U32(static_cast<std::uint32_t>(crash.signalCode));
        out.U64(0), out.U64(rip);  // no nested record; the instruction's address
        const bool memoryFault = crash.signal == SIGSEGV || crash.signal == SIGBUS;
        // A memory fault carries two parameters, the kind of access and the address; other signals
        // declare none.
        out.U32(memoryFault ? 2 : 0), out.U32(0);
#if defined(__x86_64__)
        // Bit 1 of the x86 page-fault error code is set when the access was a write.
        const bool write = (crash.context->uc_mcontext.gregs[REG_ERR] & 2) != 0;
#else
        const bool write = false;
#endif
        out.U64(memoryFault && write ? 1 : 0), out.U64(memoryFault ? crash.faultAddress : 0);
        // The record has 15 parameter slots whatever the count says; two were written above, so 13
        // remain.
        out.Zeros(13 * 8);
        out.Location(kAmd64ContextSize, contextRva);
    }

    out.At(contextRva);
    out.Bytes(g_context, sizeof g_context);

    out.At(modulesRva);
    out.U32(static_cast<std::uint32_t>(moduleCount));
    for (std::size_t i = 0; i < moduleCount; ++i) {
        const MappedModule& m = maps.module(i);
        const std::uint64_t size = m.end - m.base;
        out.U64(m.base);
        // The field has 32 bits; a larger span is capped, not wrapped to a small number.
        out.U32(size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(size));
        out.U32(0), out.U32(0);  // checksum, time stamp
        out.U32(g_nameRva[i]);
        out.Zeros(52);                           // version information
        out.Location(0, 0), out.Location(0, 0);  // CodeView and misc records
        out.U64(0), out.U64(0);
    }
    for (std::size_t i = 0; i < moduleCount; ++i) {
        const MappedModule& m = maps.module(i);
        out.At(g_nameRva[i]);
        String(out, maps.name(m), m.nameLength);
    }

    out.At(stackRva);
    out.Memory(stackStart, stackSize);
    // Finish writes out what is still buffered, so its result covers the whole dump.
    const bool ok = out.Finish();
    // Released after the last use of the static storage. A return added between the exchange at
    // the top and this line would have to release it too, or later dumps would be refused.
    g_busy.store(false);
    return ok;
}

}  // namespace diag
