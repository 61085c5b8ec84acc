/*
 * Splits delimited text into records and guesses two things about it: the delimiter and the order
 * of day, month and year. SniffCsvDelimiter runs ReadCsvRecord over the start of the text once per
 * candidate and prefers the one whose records agree best on a field count. DetectDateOrder works
 * separately, on the texts of one column, and lets each date vote. The reading position belongs to
 * the caller, so successive ReadCsvRecord calls walk through the text.
 */
#include "fin/delimited.h"

#include <cstdint>
#include <limits>
#include <unordered_map>

#include "fin/text.h"

namespace fin {

namespace {

constexpr wchar_t kQuote = L'"';

// True for empty text, so DetectDateOrder tests for empty pieces separately.
bool AllDigits(std::wstring_view text) {
    for (wchar_t c : text)
        if (!IsDigit(c)) return false;
    return true;
}

std::size_t LeadingDigits(std::wstring_view text) {
    std::size_t n = 0;
    while (n < text.size() && IsDigit(text[n])) ++n;
    return n;
}

bool HasLetterOtherThanT(std::wstring_view text) {
    for (wchar_t c : text)
        if (c != L'T' && IsLetter(c)) return true;
    return false;
}

// The bound keeps a long run of digits from overflowing; callers only compare the result with 12.
std::int64_t Number(std::wstring_view digits) {
    std::int64_t value = 0;
    ParseDigitsBounded(digits, 0, std::numeric_limits<std::int32_t>::max(), value);
    return value;
}

struct Score {
    int mode = 0;
    int share = 0;
};

// The most frequent field count of up to maxRecords non-blank records (of equal
// counts, the one met first) and its share in percent. Nothing counted: share 0.
Score FieldCountMode(std::wstring_view text, wchar_t delimiter, int maxRecords) {
    std::vector<std::size_t> counts;
    std::vector<std::wstring> fields;
    std::size_t position = 0;
    while (static_cast<int>(counts.size()) < maxRecords && ReadCsvRecord(text, position, delimiter, fields)) {
        // A blank line reads as one empty field. Skipping it keeps it out of the share and out of
        // the maxRecords limit.
        if (fields.size() == 1 && Trim(fields[0]).empty()) continue;
        counts.push_back(fields.size());
    }
    Score best;
    if (counts.empty()) return best;
    std::unordered_map<std::size_t, std::size_t> occurrences;
    for (std::size_t c : counts) ++occurrences[c];
    std::size_t bestOccurrences = 0;
    // Walks the records in file order, not the map, so that the strict comparison keeps the count
    // met first. Counts 3, 3, 1, 3 give mode 3 and share 75.
    for (std::size_t c : counts)
        if (occurrences[c] > bestOccurrences) {
            bestOccurrences = occurrences[c];
            best.mode = static_cast<int>(c);
        }
    best.share = static_cast<int>(bestOccurrences * 100 / counts.size());
    return best;
}

}  // namespace

bool ReadCsvRecord(std::wstring_view text, std::size_t& position, wchar_t delimiter,
                   std::vector<std::wstring>& fields) {
    fields.clear();
    if (position >= text.size()) return false;
    std::wstring field;
    bool fieldStarted = false;  // a character of the current field has been read
    std::size_t i = position;
    while (i < text.size()) {
        const wchar_t c = text[i];
        // A quotation mark opens a quoted part only as the first character of a field; later ones
        // are plain text. Inside the part, delimiters and line breaks are data, and a part that is
        // never closed runs to the end of the text. Characters after the closing mark join the
        // same field, so "ab"c reads as abc.
        if (c == kQuote && !fieldStarted) {
            // Quoted part: "" is one quotation mark, a single one closes it.
            fieldStarted = true;
            ++i;
            while (i < text.size()) {
                if (text[i] == kQuote) {
                    if (i + 1 < text.size() && text[i + 1] == kQuote) {
                        field.push_back(kQuote);
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field.push_back(text[i++]);
            }
            continue;
        }
        if (c == delimiter) {
            fields.push_back(std::move(field));
            field.clear();
            fieldStarted = false;
            ++i;
            continue;
        }
        if (c == L'\n') {
            ++i;
            break;
        }
        if (c == L'\r') {
            ++i;
            if (i < text.size() && text[i] == L'\n') ++i;
            break;
        }
        field.push_back(c);
        fieldStarted = true;
        ++i;
    }
    // The last field has no delimiter after it, so it is added here; an empty line therefore
    // yields one empty field.
    fields.push_back(std::move(field));
    position = i;
    return true;
}

wchar_t SniffCsvDelimiter(std::wstring_view text, int maxRecords) {
    static constexpr wchar_t kCandidates[] = {L',', L';', L'\t', L'|'};
    int bestScore = -1;
    wchar_t result = 0;
    if (maxRecords <= 0) return result;
    for (wchar_t candidate : kCandidates) {
        const Score s = FieldCountMode(text, candidate, maxRecords);
        if (s.mode < 2 || s.share < 60) continue;
        // One percent of share weighs as much as ten columns: 3 columns at 100 percent score 1003
        // and beat 12 columns at 90 percent with 912. On a tie the earlier candidate stays.
        const int score = s.mode + s.share * 10;
        if (score > bestScore) {
            bestScore = score;
            result = candidate;
        }
    }
    return result;
}

int DetectDateOrder(const std::vector<std::wstring>& dates, int defaultOrder) {
    int dayFirst = 0, monthFirst = 0, yearFirst = 0, ambiguous = 0;
    for (const std::wstring& raw : dates) {
        const std::wstring text = Trim(TrimQuotes(raw));
        if (text.empty()) continue;
        const std::size_t leading = LeadingDigits(text);
        // Catches 20240305 and 2024-03-05; a bare four-digit number is no vote.
        if (leading >= 8 || (leading == 4 && text.size() > 4)) {
            ++yearFirst;
            continue;
        }
        if (HasLetterOtherThanT(text)) continue;
        std::wstring unified = text;
        for (wchar_t& c : unified)
            if (c == L'\'' || c == L'.' || c == L'-') c = L'/';
        const std::vector<std::wstring> pieces = SplitText(unified, L'/');
        if (pieces.size() < 3) continue;
        bool numeric = true;
        for (int p = 0; p < 3; ++p) numeric = numeric && !Trim(pieces[p]).empty() && AllDigits(pieces[p]);
        if (!numeric) continue;
        const std::int64_t a = Number(pieces[0]);
        const std::int64_t b = Number(pieces[1]);
        // Only a pair with exactly one number above 12 decides: 3/25 votes month first, 25/3 day
        // first, and 3/5 stays open.
        if ((a < 13 && b < 13) || (a > 12 && b > 12))
            ++ambiguous;
        else if (a < 13)
            ++monthFirst;
        else
            ++dayFirst;
    }
    if (dayFirst > 0 && monthFirst == 0) return 2;
    if (monthFirst > 0 && dayFirst == 0) return 1;
    // In a mixed column the majority wins, and a tie goes to day first.
    if (dayFirst > 0 && monthFirst > 0) return monthFirst > dayFirst ? 1 : 2;
    // Year first needs at least one such date and no ambiguous one beside it.
    if (yearFirst == 0 || ambiguous > 0) return defaultOrder;
    return 3;
}

}  // namespace fin
