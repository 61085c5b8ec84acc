// The input side of the engine: one reader interface and its factory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "fin/model.h"

namespace fin {

struct ParseOptions {
    std::wstring forcedEncoding;  // overrides detection; empty = detect
    std::int32_t dateOrder = 0;   // 0 automatic (see date.h)
    wchar_t decimalChar = 0;      // 0 = decide per value
    bool parenthesesNegative = true;
    // Reserved settings that no reader reads; kept with their defaults.
    wchar_t reservedChar = 0;
    std::int32_t reserved1 = -1, reserved2 = -1;
    bool reservedFlag1 = true;
    std::int32_t reservedColumns[13] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    bool reservedFlag2 = true;
    std::int32_t transactionLimit = 0;  // 0 or less: no limit
    std::int32_t noteLimit = 200;       // 0 or less: no limit
};

class IFinParser {
public:
    virtual ~IFinParser() = default;
    virtual std::wstring DisplayName() const = 0;
    virtual std::int32_t FormatCode() const = 0;
    virtual std::int32_t Probe(std::string_view bytes, const std::wstring& path) const = 0;
    // Appends statements and notes to the set, returns true and leaves the
    // error text empty. Only running out of memory fails: false, the error
    // "not enough memory to read <path>", and the set as it was.
    virtual bool Parse(std::string_view bytes, const std::wstring& path, const ParseOptions& options,
                       StatementSet& set, std::wstring& error) = 0;
};

std::unique_ptr<IFinParser> MakeSgmlOfxParser();

}  // namespace fin
