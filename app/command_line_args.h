// The switch map of the command line: each switch (a token that begins with
// "-") with the values that follow it, and the texts that start-up shows about
// it. Filled once at start-up, read-only afterwards.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace app {

class CommandLineArgs {
public:
    // Raised by GetValue for a missing switch or value.
    class MissingValue : public std::out_of_range {
    public:
        using std::out_of_range::out_of_range;
    };

    // Empties the map, then tokenises and files the text. Returns the number
    // of distinct switches filed.
    int Parse(std::wstring_view commandLine);

    // Longer than one character, begins with "-", and its second character
    // is no decimal digit: "-5" and "-" are values, "?" is never a switch.
    static bool IsSwitch(std::wstring_view token);

    bool HasSwitch(std::wstring_view name) const;
    // -1 when the switch is absent.
    int GetValueCount(std::wstring_view name) const;
    // Throws MissingValue when the switch is absent or the index is too large.
    const std::wstring& GetValue(std::wstring_view name, std::size_t index) const;
    std::wstring GetValueOr(std::wstring_view name, std::size_t index, std::wstring_view fallback) const;

    // Tokens of the last Parse: switches, values and loose tokens alike.
    int TokenCount() const { return static_cast<int>(tokens_.size()); }
    const std::vector<std::wstring>& Tokens() const { return tokens_; }
    const std::map<std::wstring, std::vector<std::wstring>, std::less<>>& Switches() const { return map_; }

    // Start-up shows the usage text for a "?" token, for -help among other
    // tokens, and for a switch that the program does not know. A lone quoted
    // path (a file opened from the desktop) shows nothing.
    bool WantsUsage() const;
    // -in and -out both given, and no usage text asked for.
    bool WantsConversion() const;

private:
    std::map<std::wstring, std::vector<std::wstring>, std::less<>> map_;
    std::vector<std::wstring> tokens_;
};

// The switches that the usage text lists.
bool IsKnownSwitch(std::wstring_view name);

// A switch value as a decimal integer: leading white space skipped, an
// optional sign, digits up to the first other character; 0 when there are
// none. Values beyond the 32-bit range stop at its ends.
std::int32_t ParseCommandLineNumber(std::wstring_view text);

// The usage text with the program's file name in place of each placeholder:
// 24 lines joined by CR LF, no line break after the last.
std::wstring FormatUsageText(std::wstring_view programName);

// The command-line text of argv, as the rules about "the command line" read
// it: a single argument that does not begin with "-" is put in double quotes
// (the form a file association gives); otherwise argv[1..] are joined by one
// blank each, an argument that holds a blank in double quotes. Arguments are
// bytes: invalid UTF-8 is carried as U+DC80..U+DCFF like any path.
std::wstring CommandLineText(int argc, const char* const* argv);

}  // namespace app
