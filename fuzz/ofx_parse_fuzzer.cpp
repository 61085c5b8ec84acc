// Feeds arbitrary bytes to the OFX reader under every file extension it treats
// differently, with and without limits. Parse must return true, leave the error
// text empty, and keep its note limit whatever the input.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fin/reader.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks the extension and the options; the rest is the file.
    const std::uint8_t selector = data[0];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    static const wchar_t* const kPaths[] = {L"in.ofx", L"in.qfx", L"in.qbo", L"in"};
    const std::wstring path = kPaths[selector & 3];

    fin::ParseOptions options;
    if (selector & 4) options.transactionLimit = 3;
    if (selector & 8) options.noteLimit = 2;
    if (selector & 16) options.decimalChar = L',';
    if (selector & 32) options.parenthesesNegative = false;
    if (selector & 64) options.dateOrder = 2;
    if (selector & 128) options.forcedEncoding = L"utf-16";

    auto parser = fin::MakeSgmlOfxParser();
    fin::StatementSet set;
    std::wstring error = L"stale";
    Check(parser->Parse(bytes, path, options, set, error));
    Check(error.empty());
    const std::size_t limit = static_cast<std::size_t>(options.noteLimit);
    Check(set.notes.size() <= limit + 1);
    if (options.transactionLimit > 0)
        Check(set.CountTransactions() <= std::uint32_t(options.transactionLimit));
    for (const fin::Note& note : set.notes) Check(note.sourcePath == path && note.line >= 0);

    const std::int32_t score = parser->Probe(bytes, path);
    Check(score >= 0 && score <= 100);
    return 0;
}
