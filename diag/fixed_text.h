// Text built in a fixed buffer without allocation, locks or stdio, so that the
// crash handlers can format their lines and names inside a signal handler.
#pragma once

#include <cstddef>
#include <cstdint>

namespace diag {

// Local calendar time fields.
struct CivilTime {
    unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// Calendar fields of a count of seconds since 1970-01-01 00:00:00 (proleptic
// Gregorian, integer arithmetic only).
CivilTime CivilFromSeconds(std::int64_t seconds);

// The local time now, from the realtime clock and the zone offset that the log
// last saw (see NoteLocalZoneOffset). Async-signal-safe.
CivilTime LocalTimeNow();

// Records the local zone's current offset from UTC; called outside signal
// context (the log does it on every line, the crash handlers when installed).
void NoteLocalZoneOffset();

class FixedText {
public:
    FixedText(char* buffer, std::size_t capacity) : buf_(buffer), cap_(capacity) { Terminate(); }

    FixedText& Append(const char* text);
    FixedText& Append(const char* text, std::size_t length);
    FixedText& AppendChar(char c);
    // Decimal, at least `width` digits (zero-padded).
    FixedText& AppendDec(std::uint64_t value, unsigned width = 0);
    // Hexadecimal, at least `width` digits (zero-padded).
    FixedText& AppendHex(std::uint64_t value, unsigned width = 0, bool upper = false);

    const char* c_str() const { return buf_; }
    std::size_t size() const { return len_; }
    bool truncated() const { return truncated_; }

private:
    void Terminate() {
        if (cap_ > 0) buf_[len_] = '\0';
    }

    char* buf_;
    std::size_t cap_;
    std::size_t len_ = 0;
    bool truncated_ = false;
};

// Writes all bytes with raw write calls (retrying short writes and EINTR).
bool WriteAll(int fd, const void* data, std::size_t length);

}  // namespace diag
