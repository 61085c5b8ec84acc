/*
 * Formats calendar times and text and writes bytes to a descriptor, for code that may run inside a
 * signal handler. NoteLocalZoneOffset runs in normal context and leaves the zone offset in an
 * atomic; LocalTimeNow later adds it to the clock and hands the sum to CivilFromSeconds.
 * FixedText's text and number appends all pass through AppendChar, so the bounds check sits in one
 * place.
 */
#include "diag/fixed_text.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace diag {
namespace {

// Seconds east of UTC; localtime_r takes the zone lock, so the handlers read
// this copy instead.
std::atomic<long> g_zoneOffset{0};

}  // namespace

CivilTime CivilFromSeconds(std::int64_t seconds) {
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    // Division rounds toward zero, so times before 1970 need a borrow: -1 gives day 0 and rest -1,
    // which become day -1 and 86399, that is 1969-12-31 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Days to civil date (era of 400 years, March-based year).
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t doe = days - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March, which puts the leap day at the year's end; 10 and 11 are January
    // and February of the next civil year.
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);

    CivilTime t;
    t.year = static_cast<unsigned>(y);
    t.month = static_cast<unsigned>(m);
    t.day = static_cast<unsigned>(d);
    t.hour = static_cast<unsigned>(rest / 3600);
    t.minute = static_cast<unsigned>(rest / 60 % 60);
    t.second = static_cast<unsigned>(rest % 60);
    return t;
}

CivilTime LocalTimeNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return CivilFromSeconds(static_cast<std::int64_t>(now.tv_sec) +
                            g_zoneOffset.load(std::memory_order_relaxed));
}

void NoteLocalZoneOffset() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local)) g_zoneOffset.store(local.tm_gmtoff, std::memory_order_relaxed);
}

FixedText& FixedText::Append(const char* text) { return Append(text, text ? std::strlen(text) : 0); }

FixedText& FixedText::Append(const char* text, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) AppendChar(text[i]);
    return *this;
}

FixedText& FixedText::AppendChar(char c) {
    // One byte is held back for the terminator: a capacity of 4 takes three characters, and later
    // ones are dropped and noted in truncated_.
    if (len_ + 1 < cap_) {
        buf_[len_++] = c;
        Terminate();
    } else {
        truncated_ = true;
    }
    return *this;
}

FixedText& FixedText::AppendDec(std::uint64_t value, unsigned width) {
    // Digits come out lowest first and are appended in reverse. The 24 places hold the 20 digits
    // of the largest value and also cap the padding.
    char digits[24];
    unsigned n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n < width && n < sizeof digits) digits[n++] = '0';
    while (n > 0) AppendChar(digits[--n]);
    return *this;
}

FixedText& FixedText::AppendHex(std::uint64_t value, unsigned width, bool upper) {
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char digits[20];
    unsigned n = 0;
    do {
        digits[n++] = set[value & 0xF];
        value >>= 4;
    } while (value != 0);
    while (n < width && n < sizeof digits) digits[n++] = '0';
    while (n > 0) AppendChar(digits[--n]);
    return *this;
}

bool WriteAll(int fd, const void* data, std::size_t length) {
    // The raw system call on purpose: a sanitizer's write() interceptor checks
    // the source range, and a dump copies stack memory that holds its red zones.
    const char* p = static_cast<const char*>(data);
    while (length > 0) {
        const long n = syscall(SYS_write, fd, p, length);
        if (n < 0) {
            if (errno == EINTR) continue;
            // errno stays as the failed call set it; DumpOut::Memory looks there for EFAULT.
            return false;
        }
        if (n == 0) return false;
        p += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace diag
