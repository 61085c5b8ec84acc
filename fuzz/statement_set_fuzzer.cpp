// A read statement set through normalising, merging, validation and the
// comparison: normalising twice equals once, a set compares equal to itself
// under every format, and nothing crashes on whatever the reader made.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fin/compare.h"
#include "fin/reader.h"
#include "fin/validate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    fin::StatementSet set;
    std::wstring error;
    fin::MakeSgmlOfxParser()->Parse(bytes, L"fuzz.ofx", fin::ParseOptions{}, set, error);

    set.Normalize();
    fin::StatementSet again = set;
    again.Normalize();
    if (!(again == set)) std::abort();

    fin::StatementSet merged;
    merged.Merge(set);
    merged.Merge(set);
    merged.Normalize();
    fin::Validate(merged);
    if (merged.CountTransactions() != std::uint64_t(set.CountTransactions()) * 2 &&
        merged.CountTransactions() != 0xFFFFFFFFu)
        std::abort();

    for (std::int32_t format = 0; format <= 8; ++format)
        if (!fin::CompareStatementSets(merged, merged, format, nullptr)) std::abort();
    return 0;
}
