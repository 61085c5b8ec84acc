/*
 * Turns written amounts into a signed count of millionths and back. Parsing peels the text from
 * the outside in: parentheses, a DR or CR ending, then currency and signs in repeated passes,
 * until digits and separators are left. Only then is the decimal character decided and the value
 * built; text with anything else in it gives a default Amount. The formula guard and the amount
 * test call the same parser with their own options, so they share its idea of a number.
 */
#include "fin/amount.h"

#include <limits>

#include "fin/text.h"

namespace fin {

namespace {

// Nine trillion units times 1'000'000 is 9.0e18, below the int64 limit of about 9.22e18, so the
// fraction and the rounding step still fit.
constexpr std::int64_t kMaxIntegerPart = 9'000'000'000'000LL;
constexpr int kMaxStripPasses = 6;

std::wstring_view TrimView(std::wstring_view t) {
    std::size_t b = 0, e = t.size();
    while (b < e && IsWhite(t[b])) ++b;
    while (e > b && IsWhite(t[e - 1])) --e;
    return t.substr(b, e - b);
}

bool IsCurrencySymbol(wchar_t c) {
    switch (c) {
        case 0x0024:
        case 0x00A2:
        case 0x00A3:
        case 0x00A5:
        case 0x20A9:
        case 0x20AC:
        case 0x20B4:
        case 0x20B9:
        case 0x20BA:
        case 0x20BD:
        case 0x20BF: return true;
        default: return false;
    }
}

bool IsMinus(wchar_t c) { return c == L'-' || c == 0x2212; }

bool IsSeparator(wchar_t c) {
    return c == L' ' || c == L'\'' || c == L',' || c == L'.' || c == L'_' || c == 0x00A0 || c == 0x202F;
}

// "DR" or "CR" at the end of a number: removed only when a number ending in a
// digit is left, so "DR" alone or "(5) CR" keep their text.
bool StripAmountSuffix(std::wstring_view& text, std::wstring_view suffix) {
    if (text.size() <= suffix.size()) return false;
    std::wstring_view tail = text.substr(text.size() - suffix.size());
    // Just the tail is folded, so suffix must be passed in capitals.
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (FoldUpper(tail[i]) != suffix[i]) return false;
    std::wstring_view rest = TrimView(text.substr(0, text.size() - suffix.size()));
    if (rest.empty() || !IsDigit(rest.back())) return false;
    text = rest;
    return true;
}

void Collect(std::wstring* currency, std::wstring_view piece) {
    if (currency) currency->append(TrimView(piece));
}

// Currency symbols and letter codes ("USD", "Rs.", "руб.") at either end. A run
// of full stops alone is never currency: it is the number's own point.
bool StripCurrency(std::wstring_view& text, std::wstring* currency) {
    bool changed = false;
    for (;;) {
        text = TrimView(text);
        if (text.empty()) return changed;
        if (IsCurrencySymbol(text.front())) {
            Collect(currency, text.substr(0, 1));
            text.remove_prefix(1);
        } else if (IsCurrencySymbol(text.back())) {
            Collect(currency, text.substr(text.size() - 1));
            text.remove_suffix(1);
        } else {
            std::size_t lead = 0;
            bool leadLetter = false;
            while (lead < text.size() && (IsLetter(text[lead]) || text[lead] == L'.')) {
                leadLetter = leadLetter || text[lead] != L'.';
                ++lead;
            }
            // A run that reaches the end is left alone: "USD" without digits is not currency here
            // and later fails the character check.
            if (leadLetter && lead < text.size()) {
                Collect(currency, text.substr(0, lead));
                text.remove_prefix(lead);
                changed = true;
                continue;
            }
            std::size_t trail = 0;
            bool trailLetter = false;
            while (trail < text.size() &&
                   (IsLetter(text[text.size() - 1 - trail]) || text[text.size() - 1 - trail] == L'.')) {
                trailLetter = trailLetter || text[text.size() - 1 - trail] != L'.';
                ++trail;
            }
            if (!trailLetter || trail == text.size()) return changed;
            Collect(currency, text.substr(text.size() - trail));
            text.remove_suffix(trail);
        }
        changed = true;
    }
}

bool StripSigns(std::wstring_view& text, bool& negative) {
    bool changed = false;
    text = TrimView(text);
    if (!text.empty() && IsMinus(text.front())) {
        // A minus toggles the flag instead of setting it, so it combines with what was decided
        // before the call. "5-" gives -5 like "-5".
        negative = !negative;
        text = TrimView(text.substr(1));
        changed = true;
    } else if (!text.empty() && text.front() == L'+') {
        text = TrimView(text.substr(1));
        changed = true;
    }
    if (!text.empty() && IsMinus(text.back())) {
        negative = !negative;
        text = TrimView(text.substr(0, text.size() - 1));
        changed = true;
    }
    // The percent sign is dropped without scaling: "5%" is 5.
    if (!text.empty() && text.back() == L'%') {
        text = TrimView(text.substr(0, text.size() - 1));
        changed = true;
    }
    return changed;
}

wchar_t DecideDecimal(std::wstring_view text, const AmountOptions& options) {
    if (options.decimalChar != 0) return options.decimalChar;
    std::size_t stops = 0, commas = 0, lastStop = 0, lastComma = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'.') ++stops, lastStop = i;
        if (text[i] == L',') ++commas, lastComma = i;
    }
    // With both kinds present the later one is the decimal character: the comma in "1.234,56", the
    // full stop in "1,234.56".
    if (stops && commas) return lastStop > lastComma ? L'.' : L',';
    if (stops + commas == 0) return L'.';
    // A repeated separator can only be grouping, so the other one is returned: "1,234,567" gives
    // the full stop, which the text does not contain, and all digits stay whole.
    if (stops + commas >= 2) return stops ? L',' : L'.';
    // One separator alone.
    const wchar_t sep = stops ? L'.' : L',';
    if (options.singleSeparatorIsDecimal) return sep;
    const std::size_t at = stops ? lastStop : lastComma;
    const bool threeDigitsAfter = at != 0 && text.size() - at - 1 == 3 && IsDigit(text[at + 1]) &&
                                  IsDigit(text[at + 2]) && IsDigit(text[at + 3]);
    // Exactly three digits after a lone separator mean grouping: "1,234" is 1234, while "1,23" and
    // ",234" keep the comma as decimal.
    if (threeDigitsAfter) return sep == L'.' ? L',' : L'.';
    return sep;
}

}  // namespace

Amount ParseAmount(std::wstring_view input, const AmountOptions& options, std::wstring* currency) {
    // Cleared first and filled only at the very end, so a rejected text leaves currency empty.
    if (currency) currency->clear();
    std::wstring_view text = TrimView(input);
    if (text.empty()) return {};
    bool negative = false;
    if (options.parenthesesNegative && text.size() >= 2 && text.front() == L'(' && text.back() == L')') {
        negative = true;
        text = text.substr(1, text.size() - 2);
    }

    // Must run before the loop below, where currency stripping would take "DR" for a letter code
    // and lose the sign. CR also overrides the parentheses: "(5 CR)" is 5.
    const bool debit = StripAmountSuffix(text, L"DR");
    const bool credit = StripAmountSuffix(text, L"CR");
    if (credit)
        negative = false;
    else if (debit)
        negative = true;

    std::wstring found;
    std::wstring* collect = currency ? &found : nullptr;
    // Signs and currency can enclose each other. In "-$5" the first pass removes the minus, the
    // second the symbol, and the third finds nothing and stops. Text still wrapped after the last
    // pass fails the character check below.
    for (int pass = 0; pass < kMaxStripPasses; ++pass) {
        bool changed = options.stripCurrency && StripCurrency(text, collect);
        // StripSigns stands first in the || so that it runs even when currency was just removed.
        changed = StripSigns(text, negative) || changed;
        if (!changed) break;
    }

    bool anyDigit = false;
    for (wchar_t c : text) {
        if (IsDigit(c))
            anyDigit = true;
        else if (!IsSeparator(c))
            return {};
    }
    // Separators alone, such as ".", are no number.
    if (!anyDigit) return {};

    const wchar_t decimal = DecideDecimal(text, options);
    std::int64_t integer = 0, fraction = 0, roundUp = 0;
    int fractionDigits = 0;
    bool inFraction = false;
    for (wchar_t c : text) {
        if (!IsDigit(c)) {
            if (c == decimal) inFraction = true;
            continue;
        }
        const int d = c - L'0';
        if (!inFraction) {
            // Saturates just above the limit, so any length of digits is safe.
            integer = integer > kMaxIntegerPart / 10 ? kMaxIntegerPart + 1 : integer * 10 + d;
        } else if (fractionDigits < 6) {
            fraction = fraction * 10 + d;
            ++fractionDigits;
        } else if (fractionDigits == 6) {
            // The seventh fraction digit alone decides the rounding and later ones are ignored.
            // The sign is applied afterwards, so halves go away from zero: 0.1234565 becomes
            // 123457 millionths.
            roundUp = d >= 5 ? 1 : 0;
            ++fractionDigits;
        }
    }
    if (integer > kMaxIntegerPart) return {};
    // Scales a short fraction to millionths: "12.5" holds 5 here, which becomes 500000.
    for (; fractionDigits < 6; ++fractionDigits) fraction *= 10;

    // Adding roundUp to the sum lets it carry into the whole part: 0.9999995 becomes 1'000'000.
    std::int64_t value = integer * 1'000'000 + fraction + roundUp;
    if (currency) *currency = Trim(found);
    return Amount::Of(negative ? -value : value);
}

std::wstring FormatAmount(const Amount& amount, int minFraction, int maxFraction, wchar_t decimalChar,
                          bool grouping) {
    // The order of the clamps settles conflicting limits: a minimum of 8 with a maximum of 2 ends
    // as 6 and 6.
    if (minFraction < 0) minFraction = 0;
    if (maxFraction < minFraction) maxFraction = minFraction;
    if (maxFraction > 6) maxFraction = 6;
    if (minFraction > maxFraction) minFraction = maxFraction;

    const bool negative = amount.value < 0;
    // Through uint64_t so that INT64_MIN has a magnitude; 2^63 plus half a step still fits.
    std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(amount.value) : static_cast<std::uint64_t>(amount.value);
    if (maxFraction < 6) {
        std::uint64_t step = 1;
        for (int i = maxFraction; i < 6; ++i) step *= 10;
        // Adds half a step, then cuts: 1.235 at two places is 1'235'000 with a step of 10'000,
        // which gives 1'240'000 and prints as 1.24.
        magnitude = (magnitude + step / 2) / step * step;
    }

    const std::uint64_t integer = magnitude / 1'000'000;
    std::uint64_t rest = magnitude % 1'000'000;
    wchar_t fractionText[6];
    for (int i = 5; i >= 0; --i, rest /= 10) fractionText[i] = static_cast<wchar_t>(L'0' + rest % 10);
    // Trailing zeros go, but not below minFraction: 1.5 with limits 2 and 4 is "1.50".
    int fractionLength = maxFraction;
    while (fractionLength > minFraction && fractionText[fractionLength - 1] == L'0') --fractionLength;

    wchar_t digits[24];
    int n = 0;
    std::uint64_t v = integer;
    do {
        digits[n++] = static_cast<wchar_t>(L'0' + v % 10);
        v /= 10;
    } while (v);

    std::wstring out;
    out.reserve(n + n / 3 + fractionLength + 3);
    // Tested after rounding, so -0.001 at two places does not come out as a negative zero.
    if (negative && magnitude != 0) out.push_back(L'-');
    for (int i = n - 1; i >= 0; --i) {
        out.push_back(digits[i]);
        // i is the number of digits still to come, so a comma falls before each full group of
        // three.
        if (grouping && i > 0 && i % 3 == 0) out.push_back(L',');
    }
    if (fractionLength > 0) {
        out.push_back(decimalChar);
        out.append(fractionText, fractionLength);
    }
    return out;
}

bool NeedsFormulaGuard(std::wstring_view text) {
    std::wstring_view cell = TrimView(text);
    if (cell.empty()) return false;
    const wchar_t first = cell.front();
    if (first != L'+' && first != L'-' && first != L'=' && first != L'@') return false;
    AmountOptions options;
    options.parenthesesNegative = true;
    // A leading sign is harmless when the cell is a plain number: "-5" stays as it is, "-5+A1"
    // needs the guard. Currency stripping is off, so "-USD 5" is guarded too.
    return !ParseAmount(cell, options).present;
}

// Spreadsheets take a leading apostrophe as the mark of a text cell. It goes before the untrimmed
// cell, whose blanks are kept.
std::wstring CsvFormulaGuard(const std::wstring& cell) {
    return NeedsFormulaGuard(cell) ? L"'" + cell : cell;
}

bool IsAmount(std::wstring_view text) {
    AmountOptions options;
    options.parenthesesNegative = true;
    options.stripCurrency = true;
    return ParseAmount(text, options).present;
}

}  // namespace fin
