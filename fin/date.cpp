/*
 * Turns date text into DateTime values and writes them back as OFX, display and QIF text.
 * ParseDate strips blanks and quotes, then tries its readers from the strictest shape to the
 * loosest: eight leading digits, an ISO-like shape, a month name, and last three numbers whose
 * order the caller may hint at. The readers answer unusable text with a default DateTime, while
 * ParseOfxDate reports it through its bool. The formatters return empty text for a date that
 * IsPlausible rejects. No state is kept between calls.
 */
#include "fin/date.h"

#include <ctime>
#include <limits>
#include <vector>

#include "fin/text.h"

namespace fin {

namespace {

// A date number above this is no date field; it also keeps year * 10^10 of the
// sort key inside int64.
constexpr std::int64_t kFieldLimit = 900'000'000;

bool AllDigits(std::wstring_view t) {
    if (t.empty()) return false;
    for (wchar_t c : t)
        if (!IsDigit(c)) return false;
    return true;
}

// The number of a run of digits, or -1 when it is too large to be a date field.
std::int64_t FieldNumber(std::wstring_view digits) {
    std::int64_t value = 0;
    // The bound is one above the limit, so a run of digits cut off there still differs from a
    // genuine 900000000 and comes out as -1.
    ParseDigitsBounded(digits, 0, kFieldLimit + 1, value);
    return value > kFieldLimit ? -1 : value;
}

// Characters [from, from + count) read as a number that stops at the first non-digit.
int FixedField(std::wstring_view t, std::size_t from, std::size_t count) {
    // substr throws when from lies past the end, so callers check the length first; a count that
    // reaches too far is merely cut short.
    std::int64_t value = 0;
    ParseDigitsBounded(t.substr(from, count), 0, kFieldLimit, value);
    return static_cast<int>(value);
}

// The pivot is 69: 68 gives 2068 and 69 gives 1969.
int TwoDigitYear(std::int64_t n) { return static_cast<int>(n < 69 ? 2000 + n : 1900 + n); }

DateTime DateOnly(int year, int month, int day) {
    DateTime d;
    d.year = year;
    d.month = month;
    d.day = day;
    return d;
}

// The zone text inside the brackets: signed hours, fractions allowed, as minutes
// rounded half away from zero. Text that is no number reads as 0 hours.
int ZoneMinutes(std::wstring_view zone) {
    bool negative = false;
    if (!zone.empty() && (zone.front() == L'-' || zone.front() == L'+')) {
        negative = zone.front() == L'-';
        zone.remove_prefix(1);
    }
    constexpr std::int64_t kMaxMinutes = std::numeric_limits<std::int32_t>::max();
    std::int64_t hours = 0;
    std::size_t pos = ParseDigitsBounded(zone, 0, kMaxMinutes, hours);
    // Up to nine fraction digits, which is exact enough to round to the minute.
    std::int64_t fraction = 0, scale = 1;
    if (pos < zone.size() && zone[pos] == L'.') {
        for (++pos; pos < zone.size() && IsDigit(zone[pos]); ++pos) {
            if (scale < 1'000'000'000) {
                fraction = fraction * 10 + (zone[pos] - L'0');
                scale *= 10;
            }
        }
    }
    // Adding scale before dividing by twice the scale rounds to the nearest minute. For "5.5"
    // fraction is 5 and scale 10, so (600 + 10) / 20 gives 30 and the total is 330.
    std::int64_t minutes = hours * 60 + (fraction * 60 * 2 + scale) / (2 * scale);
    if (minutes > kMaxMinutes) minutes = kMaxMinutes;
    return static_cast<int>(negative ? -minutes : minutes);
}

bool Usable(const DateTime& d) { return d.IsPlausible(); }

// printf's "%0<width>d": the sign counts towards the width.
void AppendPadded(std::wstring& out, std::int64_t value, int width) {
    // The sign is written apart from the padded magnitude, so -5 at width 4 becomes -005.
    std::wstring digits = Int64ToText(value < 0 ? -value : value);
    if (value < 0) {
        out.push_back(L'-');
        --width;
    }
    for (int i = static_cast<int>(digits.size()); i < width; ++i) out.push_back(L'0');
    out.append(digits);
}

// applies reports the shape alone. An impossible date of that shape returns empty with applies
// still true, so ParseDate gives up on 2024-13-05 instead of trying another order. 2024-3-5 is
// shorter than ten characters and is left to ReadNumeric.
DateTime ReadIsoLike(std::wstring_view t, bool& applies) {
    applies = t.size() >= 10 && IsDigit(t[0]) && IsDigit(t[1]) && IsDigit(t[2]) && IsDigit(t[3]) &&
              (t[4] == L'-' || t[4] == L'/' || t[4] == L'.') && t[7] == t[4];
    if (!applies) return {};
    DateTime d = DateOnly(FixedField(t, 0, 4), FixedField(t, 5, 2), FixedField(t, 8, 2));
    if (!IsValidDate(d.year, d.month, d.day)) return {};
    // A time needs sixteen characters, the length of "2024-03-05 14:30", and seconds need
    // nineteen; this also keeps FixedField inside the text.
    if (t.size() >= 16 && (t[10] == L'T' || t[10] == L' ')) {
        d.hour = FixedField(t, 11, 2);
        d.minute = FixedField(t, 14, 2);
        if (t.size() >= 19 && t[16] == L':') d.second = FixedField(t, 17, 2);
        d.hasTime = true;
    }
    return d;
}

// A four-digit number is the year wherever it stands; of the others, the first is the day and the
// next the year if none is known yet. "Tue, 5 Mar 24" gives 5 March 2024. Words that name no month
// and mixed pieces such as 14:30 are passed over.
DateTime ReadWithMonthName(std::wstring_view t) {
    std::wstring spaced(t);
    for (wchar_t& c : spaced)
        if (c == L',' || c == L'-' || c == L'/' || c == L'.') c = L' ';
    int year = 0, month = 0, day = 0;
    bool haveDay = false, haveYear = false;
    for (const std::wstring& raw : SplitText(spaced, L' ')) {
        std::wstring piece = Trim(raw);
        if (piece.empty()) continue;
        if (int m = MonthFromName(piece)) {
            if (month == 0) month = m;
            continue;
        }
        if (!AllDigits(piece)) continue;
        std::int64_t n = FieldNumber(piece);
        if (n < 0) continue;
        if (piece.size() == 4) {
            year = static_cast<int>(n);
            haveYear = true;
        } else if (!haveDay) {
            day = static_cast<int>(n);
            haveDay = true;
        } else if (!haveYear) {
            year = TwoDigitYear(n);
            haveYear = true;
        }
    }
    if (year == 0 || month == 0 || day == 0 || !IsValidDate(year, month, day)) return {};
    return DateOnly(year, month, day);
}

DateTime ReadNumeric(std::wstring_view t, int order) {
    // Taken before the loop below turns the apostrophe into a slash. It puts a short year in the
    // 2000s: 1/2'95 is 2095, while 1/2/95 is 1995.
    const bool apostrophe = t.find(L'\'') != std::wstring_view::npos;
    std::wstring slashed(t);
    for (wchar_t& c : slashed)
        if (c == L'\'' || c == L'.' || c == L'-' || c == L'\\') c = L'/';
    std::vector<std::wstring> pieces;
    for (const std::wstring& raw : SplitText(slashed, L'/')) {
        std::wstring piece = Trim(raw);
        // Cuts off a time after the date, so "2024 14:30" leaves 2024.
        piece = piece.substr(0, piece.find(L' '));
        if (!piece.empty()) pieces.push_back(std::move(piece));
        if (pieces.size() == 3) break;
    }
    if (pieces.size() < 3) return {};
    std::int64_t n[3];
    for (int i = 0; i < 3; ++i) {
        if (!AllDigits(pieces[i]) || (n[i] = FieldNumber(pieces[i])) < 0) return {};
    }
    int year, month, day;
    if (pieces[0].size() == 4 || (order == DateOrderYearFirst && n[0] > 31)) {
        year = static_cast<int>(n[0]);
        month = static_cast<int>(n[1]);
        day = static_cast<int>(n[2]);
    } else {
        year = static_cast<int>(n[2]);
        if (pieces[2].size() < 4) year = apostrophe ? static_cast<int>(2000 + n[2]) : TwoDigitYear(n[2]);
        // With no order given, a first number below 13 is the month: 3/5/2024 is 5 March,
        // 25/3/2024 is 25 March.
        if (order == DateOrderMonthFirst || (order != DateOrderDayFirst && n[0] < 13)) {
            month = static_cast<int>(n[0]);
            day = static_cast<int>(n[1]);
        } else {
            day = static_cast<int>(n[0]);
            month = static_cast<int>(n[1]);
        }
    }
    if (IsValidDate(year, month, day)) return DateOnly(year, month, day);
    // The order is a preference, not a demand: 25/3/2024 read month first has no month 25, so the
    // two are swapped and give 25 March.
    if (IsValidDate(year, day, month)) return DateOnly(year, day, month);
    return {};
}

}  // namespace

// The month is tested before it indexes the table. 29 February passes for 2000 and 2024 but not
// for 1900. The year itself has no range check.
bool IsValidDate(int year, int month, int day) {
    static constexpr int kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1) return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= kLengths[month - 1] + (month == 2 && leap ? 1 : 0);
}

int MonthFromName(std::wstring_view word) {
    static constexpr const wchar_t* kNames[24] = {
        L"jan", L"feb", L"mar", L"apr", L"may", L"jun", L"jul", L"aug", L"sep", L"oct", L"nov", L"dec",
        L"янв", L"фев", L"мар", L"апр", L"май", L"июн", L"июл", L"авг", L"сен", L"окт", L"ноя", L"дек"};
    std::wstring w = ToLower(Trim(word));
    if (w.size() < 3) return 0;
    std::wstring_view head(w.data(), 3);
    // The remainder folds both languages onto one number: index 14 gives 14 % 12 + 1 = 3.
    for (int i = 0; i < 24; ++i)
        if (head == kNames[i]) return i % 12 + 1;
    return 0;
}

// Reads 20240305143000.123[-5:EST] as 14:30:00 with an offset of -300 minutes. When the calendar
// check fails, out has already been overwritten, so its value counts only after a true result.
bool ParseOfxDate(std::wstring_view text, DateTime& out) {
    // Only the first fourteen digits carry fields; the count goes on so that
    // any length of digits is read without overflow.
    wchar_t digits[14];
    std::size_t count = 0, pos = 0;
    bool zone = false;
    for (; pos < text.size(); ++pos) {
        const wchar_t c = text[pos];
        if (IsDigit(c)) {
            if (count < 14) digits[count] = c;
            ++count;
        } else if (IsWhite(c)) {
            continue;
        } else if (c == L'.') {
            // The fraction is skipped unread. pos has to stop on the bracket, because the zone
            // text is cut from pos + 1.
            for (++pos; pos < text.size() && IsDigit(text[pos]); ++pos) {}
            while (pos < text.size() && IsWhite(text[pos])) ++pos;
            if (pos == text.size()) break;
            if (text[pos] != L'[') return false;
            zone = true;
            break;
        } else if (c == L'[') {
            zone = true;
            break;
        } else {
            return false;
        }
    }
    if (count < 8) return false;
    const std::wstring_view d(digits, count < 14 ? count : 14);
    out = DateOnly(FixedField(d, 0, 4), FixedField(d, 4, 2), FixedField(d, 6, 2));
    if (!IsValidDate(out.year, out.month, out.day)) return false;
    // Hours count only together with minutes, so 8 to 11 digits give a plain date, and 12 or 13
    // give zero seconds.
    if (count >= 12) {
        out.hour = FixedField(d, 8, 2);
        out.minute = FixedField(d, 10, 2);
        out.second = count >= 14 ? FixedField(d, 12, 2) : 0;
        out.hasTime = true;
    }
    if (zone) {
        std::wstring_view z = text.substr(pos + 1);
        z = z.substr(0, z.find(L']'));
        z = z.substr(0, z.find(L':'));
        const std::wstring offset = Trim(z);
        // An empty offset does not set hasZone, which keeps a missing zone apart from an offset of
        // 0.
        if (!offset.empty()) {
            out.zoneOffset = ZoneMinutes(offset);
            out.hasZone = true;
        }
    }
    return true;
}

DateTime ParseDate(std::wstring_view text, int dateOrder) {
    const std::wstring t = Trim(TrimQuotes(text));
    if (t.empty()) return {};
    // A failed OFX reading falls through to the readers below, and its partly filled d is dropped.
    if (t.size() >= 8 && AllDigits(std::wstring_view(t).substr(0, 8))) {
        DateTime d;
        if (ParseOfxDate(t, d)) return d;
    }
    bool isoLike = false;
    DateTime iso = ReadIsoLike(t, isoLike);
    // Has to come before the letter test, because the T in 2024-03-05T14:30 would send the text to
    // ReadWithMonthName.
    if (isoLike) return iso;
    for (wchar_t c : t)
        if (IsLetter(c)) return ReadWithMonthName(t);
    return ReadNumeric(t, dateOrder);
}

std::wstring FormatOfxDate(const DateTime& date, bool longForm) {
    if (!Usable(date)) return {};
    std::wstring out;
    out.reserve(24);
    AppendPadded(out, date.year, 4);
    AppendPadded(out, date.month, 2);
    AppendPadded(out, date.day, 2);
    if (!longForm) return out;
    AppendPadded(out, date.hasTime ? date.hour : 0, 2);
    AppendPadded(out, date.hasTime ? date.minute : 0, 2);
    AppendPadded(out, date.hasTime ? date.second : 0, 2);
    if (date.hasZone) {
        const std::int64_t minutes = date.zoneOffset;
        out.push_back(L'[');
        if (minutes % 60 == 0) {
            out.append(Int64ToText(minutes / 60));
        } else {
            // Hours with one decimal, as "%.1f" would write them: halves of a
            // tenth (the quarter hours) go to the even tenth.
            const std::int64_t magnitude = minutes < 0 ? -minutes : minutes;
            // A tenth of an hour is six minutes. 330 gives 55 and is written 5.5; 345 gives 57
            // with rest 3, and the odd tenth goes up to 5.8; 315 stays at 5.2.
            std::int64_t tenths = magnitude / 6;
            const std::int64_t rest = magnitude % 6;
            if (rest > 3 || (rest == 3 && tenths % 2 == 1)) ++tenths;
            // Written apart because -30 minutes has 0 whole hours, which carries no sign; the
            // result is -0.5.
            if (minutes < 0) out.push_back(L'-');
            out.append(Int64ToText(tenths / 10));
            out.push_back(L'.');
            out.push_back(static_cast<wchar_t>(L'0' + tenths % 10));
        }
        out.push_back(L']');
    }
    return out;
}

// The style numbers are not DateOrder values: 0 puts the year first, 2 and 3 both put the day
// first, and other values give month/day/year.
std::wstring FormatDisplayDate(const DateTime& date, int style) {
    if (!Usable(date)) return {};
    std::wstring out;
    out.reserve(12);
    if (style == 0) {
        AppendPadded(out, date.year, 4);
        out.push_back(L'-');
        AppendPadded(out, date.month, 2);
        out.push_back(L'-');
        AppendPadded(out, date.day, 2);
    } else if (style == 2 || style == 3) {
        AppendPadded(out, date.day, 2);
        out.push_back(L'.');
        AppendPadded(out, date.month, 2);
        out.push_back(L'.');
        AppendPadded(out, date.year, 4);
    } else {
        AppendPadded(out, date.month, 2);
        out.push_back(L'/');
        AppendPadded(out, date.day, 2);
        out.push_back(L'/');
        AppendPadded(out, date.year, 4);
    }
    return out;
}

std::wstring FormatQifDate(const DateTime& date, bool fourDigitYear) {
    if (!Usable(date)) return {};
    std::wstring out = Int64ToText(date.month);
    out.push_back(L'/');
    out.append(Int64ToText(date.day));
    if (fourDigitYear) {
        out.push_back(L'/');
        AppendPadded(out, date.year, 4);
    } else {
        // The separator tells the century: 2024 ends in '24 and 1995 in /95. ReadNumeric reads the
        // apostrophe the same way.
        out.push_back(date.year >= 2000 ? L'\'' : L'/');
        AppendPadded(out, date.year % 100, 2);
    }
    return out;
}

DateTime NowLocal() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // std::tm counts years from 1900 and months from 0. hasZone is not set here, so the local time
    // carries no offset.
    DateTime d = DateOnly(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    d.hour = local.tm_hour;
    d.minute = local.tm_min;
    d.second = local.tm_sec;
    d.hasTime = true;
    return d;
}

bool IsDate(std::wstring_view text) { return ParseDate(text, DateOrderAuto).IsPlausible(); }

}  // namespace fin
