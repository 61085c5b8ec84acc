/*
 * Turns the command line into tokens, files them under their switches and answers questions about
 * the result. CommandLineText builds from argv a text that Parse can split again; Parse refills
 * both the token list and the switch map, and the queries read only what the last Parse left. The
 * token list also holds words that belong to no switch, which is why the usage check looks at
 * both. Numbers stay text in the map until ParseCommandLineNumber reads them.
 */
#include "app/command_line_args.h"

#include <array>
#include <limits>

#include "fin/text.h"
#include "locale/placeholders.h"
#include "platform/path.h"

namespace app {

namespace {

// A quoted run closes on a piece whose text, after trimming, ends with a
// double quote. The opening quote itself does not close it, so a lone '"'
// followed by words keeps them together.
bool ClosesRun(const std::wstring& run) { return run.size() >= 2 && run.back() == L'"'; }

std::vector<std::wstring> Tokenise(std::wstring_view line) {
    std::vector<std::wstring> tokens;
    // A text without a blank gives no tokens at all, so a single word, even -help, files no switch
    // and asks for no usage text.
    if (line.find(L' ') == std::wstring_view::npos) return tokens;

    std::wstring run;
    bool inRun = false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t blank = line.find(L' ', start);
        // Each blank ends a piece, so two blanks in a row outside quotes yield an empty token,
        // which Parse has to cope with.
        const std::wstring piece = fin::Trim(
            line.substr(start, blank == std::wstring_view::npos ? std::wstring_view::npos : blank - start));
        if (!inRun) {
            if (!piece.empty() && piece.front() == L'"') {
                run = piece;
                inRun = true;
            } else {
                tokens.push_back(piece);
            }
        } else {
            run = fin::Trim(run + L' ' + piece);
        }
        // Tested after the opening piece too, so a quoted word without blanks closes at once. For
        // "my pic.jpg" in quotes the first piece opens the run and the second closes it; the token
        // keeps its quotes, and the readers of paths strip them.
        if (inRun && ClosesRun(run)) {
            tokens.push_back(run);
            inRun = false;
        }
        if (blank == std::wstring_view::npos) break;
        start = blank + 1;
    }
    // A run whose closing quote is missing reaches to the end of the line and still counts as one
    // token.
    if (inRun) tokens.push_back(run);
    return tokens;
}

// The size is part of the type and has to grow with the list. The usage text is kept separately,
// so a new switch needs an entry there as well.
constexpr std::array<std::wstring_view, 19> kKnownSwitches = {
    L"-in",         L"-out",           L"-w",          L"-h",
    L"-aspect",     L"-switchSides",   L"-smartCrop",  L"-heightPriority",
    L"-notSmaller", L"-interpolation", L"-cw",         L"-ch",
    L"-cc",         L"-suffix",        L"-outformat",  L"-help",
    L"-autorotate", L"-grayscale",     L"-autobalance"};

}  // namespace

// The comparison is exact and case-sensitive: "-In" is unknown and leads to the usage text.
bool IsKnownSwitch(std::wstring_view name) {
    for (std::wstring_view known : kKnownSwitches)
        if (known == name) return true;
    return false;
}

bool CommandLineArgs::IsSwitch(std::wstring_view token) {
    return token.size() > 1 && token[0] == L'-' && !fin::IsDigit(token[1]);
}

int CommandLineArgs::Parse(std::wstring_view commandLine) {
    map_.clear();
    tokens_ = Tokenise(commandLine);

    // Each switch takes the token after it as its first value unless that is
    // a switch too; loose tokens join the current switch's list. The first
    // occurrence of a switch wins: a repeat's own value is dropped, but the
    // loose tokens after it still join the list.
    std::vector<std::wstring>* current = nullptr;
    // For "-in a.jpg b.jpg -in c.jpg d.jpg" the list of -in ends as a.jpg, b.jpg, d.jpg: c.jpg is
    // the repeat's own value and is dropped, while d.jpg is a loose token.
    for (std::size_t i = 0; i < tokens_.size(); ++i) {
        const std::wstring& token = tokens_[i];
        if (IsSwitch(token)) {
            const bool hasValue = i + 1 < tokens_.size() && !IsSwitch(tokens_[i + 1]);
            // Stepping the index here consumes the value, so the loop does not file it a second
            // time as a loose token.
            const std::wstring* value = hasValue ? &tokens_[++i] : nullptr;
            auto found = map_.find(token);
            if (found == map_.end()) {
                found = map_.emplace(token, std::vector<std::wstring>{}).first;
                // An empty value is consumed but not stored. With two blanks in "-w  800" the
                // empty token is skipped this way, and 800 then joins as a loose token and still
                // becomes value 0.
                if (value && !value->empty()) found->second.push_back(*value);
            }
            // Map entries do not move when others are added, so this pointer stays valid for the
            // rest of the loop. Tokens before the first switch find it null and stay in the token
            // list only.
            current = &found->second;
        } else if (current) {
            current->push_back(token);
        }
    }
    return static_cast<int>(map_.size());
}

bool CommandLineArgs::HasSwitch(std::wstring_view name) const { return map_.find(name) != map_.end(); }

int CommandLineArgs::GetValueCount(std::wstring_view name) const {
    const auto found = map_.find(name);
    // A switch that is present without values gives 0, which tells it apart from an absent one.
    return found == map_.end() ? -1 : static_cast<int>(found->second.size());
}

// The reference points into the map and holds only until the next Parse.
const std::wstring& CommandLineArgs::GetValue(std::wstring_view name, std::size_t index) const {
    const auto found = map_.find(name);
    if (found == map_.end() || index >= found->second.size())
        throw MissingValue("command-line switch or value missing");
    return found->second[index];
}

// A switch given without a value yields the fallback just like an absent one; callers that must
// tell them apart use HasSwitch.
std::wstring CommandLineArgs::GetValueOr(std::wstring_view name, std::size_t index,
                                         std::wstring_view fallback) const {
    try {
        return GetValue(name, index);
    } catch (const MissingValue&) { return std::wstring(fallback); }
}

bool CommandLineArgs::WantsUsage() const {
    if (tokens_.empty()) return false;
    // The token must be exactly "?", wherever it stands, even as the value of a switch.
    for (const std::wstring& token : tokens_)
        if (token == L"?") return true;
    for (const auto& [name, values] : map_)
        if (name == L"-help" || !IsKnownSwitch(name)) return true;
    return false;
}

bool CommandLineArgs::WantsConversion() const {
    // The usage test comes first, so one unknown switch stops a conversion even when both paths
    // are given.
    return !WantsUsage() && HasSwitch(L"-in") && HasSwitch(L"-out");
}

std::int32_t ParseCommandLineNumber(std::wstring_view text) {
    std::size_t i = 0;
    while (i < text.size() && fin::IsWhite(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    // Accumulated as a magnitude up to one past the 32-bit range, then clamped.
    constexpr std::int64_t kCap = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    // Reading stops at the first character that is no digit: "800px" gives 800 and "12.5" gives
    // 12.
    for (; i < text.size() && fin::IsDigit(text[i]); ++i) {
        magnitude = magnitude * 10 + (text[i] - L'0');
        // Clamping after every digit keeps the next multiplication far inside 64 bits, however
        // long the text is.
        if (magnitude > kCap) magnitude = kCap;
    }
    // The cap is 2147483648, so its negative is exactly the lowest 32-bit value and needs no
    // further clamp; the positive side has to stop one lower.
    if (negative) return static_cast<std::int32_t>(-magnitude);
    return magnitude >= kCap ? std::numeric_limits<std::int32_t>::max()
                             : static_cast<std::int32_t>(magnitude);
}

std::wstring FormatUsageText(std::wstring_view programName) {
    static constexpr std::wstring_view kLines[] = {
        L"Usage of command line converter:",
        L"%s -in \"inputFile\" -out \"outputFolder\" [options]",
        L"Where [options] are",
        L"-w Width:\twidth of the resulting image in pixels",
        L"-h Height:\theight of the resulting image in pixels",
        L"-outformat [jpeg|gif|bmp|png|pcx|tif|tga]:\tformat of output image",
        L"-aspect:\tMaintain original aspect ratio",
        L"-switchSides:\tSwitch width and height to match long sides",
        L"-smartCrop:\tSmart cropping",
        L"-heightPriority:\tPredefine height",
        L"-notSmaller:\tDo not resize when original size is less then a new one",
        L"-autorotate:\tAutorotate image using Exif information",
        L"-grayscale:\tConvert to grayscale",
        L"-cw Canvas Width:\tEnable the canvas resizing. Width of the canvas for resulting image.",
        L"-ch Canvas Height:\tEnable the canvas resizing. Height of the canvas for resulting image.",
        L"-cc Canvas Color:\tEnable the canvas resizing. Color of the canvas (In #RRGGBB format, #FF0000 - Red). "
        L"Default value is #FFFFFF - White.",
        L"-autobalance:\tAuto-balance",
        L"-interpolation:\tInterpolation mode (1-18, see program help for details)",
        L"-suffix Suffix:\tRename output file - add a suffix",
        L"-------------",
        L"Examples",
        L"1) %s -in \"c:\\in\\file.jpg\" -out \"d:\\results\" -w 1024 -h 768 -aspect -notSmaller",
        L"2) %s -in \"c:\\in\\file.jpg\" -out \"d:\\results\" -aspect -outformat png -autorotate",
        L"3) %s -in \"c:\\in\\file.jpg\" -out \"d:\\results\" -aspect -w 800 -h 600 -cw 800 -ch 600 -cc #FFFFFF",
    };
    std::wstring format;
    for (std::wstring_view line : kLines) {
        if (!format.empty()) format += L"\r\n";
        format += line;
    }
    // One name for each of the four placeholders: the syntax line and the three examples. Another
    // line with a placeholder needs another argument here.
    return locale::FormatText(format, {programName, programName, programName, programName});
}

std::wstring CommandLineText(int argc, const char* const* argv) {
    if (argc < 2) return {};
    // The quotes mark the argument as a path to open and hold it together if it contains blanks.
    if (argc == 2 && argv[1][0] != '-') return L"\"" + platform::FromNativePath(argv[1]) + L"\"";
    std::wstring text;
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = platform::FromNativePath(argv[i]);
        if (i > 1) text += L' ';
        // Tokenise splits at blanks, so "/p/my pic.jpg" would fall into two tokens without the
        // added quotes.
        if (arg.find(L' ') != std::wstring::npos)
            text += L"\"" + arg + L"\"";
        else
            text += arg;
    }
    return text;
}

}  // namespace app
