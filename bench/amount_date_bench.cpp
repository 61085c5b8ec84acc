// Parsing speed of the amount and date texts that every transaction carries.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "fin/amount.h"
#include "fin/date.h"

namespace {

// The texts differ in form on purpose: "1,234.56" and "1.234,56" swap the group and decimal marks,
// and others carry parentheses, a currency or a DR suffix.
const std::vector<std::wstring> kAmounts = {L"-1234.56",  L"1,234.56",  L"1.234,56",  L"(100.00)",
                                            L"USD 12.00", L"100.00 DR", L"0.0000005", L"1 234,56 \u20AC"};
const std::vector<std::wstring> kDates = {L"20240115", L"20240115120000.000[-5:EST]", L"2024-01-15T10:30:45Z",
                                          L"15 Jan 2024", L"01/02/2024"};

// One iteration parses the whole list, so the time shown is for eight texts while the item rate is
// per text: 10 iterations count as 80 items.
void BM_ParseAmount(benchmark::State& state) {
    fin::AmountOptions options;
    options.parenthesesNegative = true;
    options.stripCurrency = true;
    for (auto _ : state)
        for (const std::wstring& text : kAmounts) benchmark::DoNotOptimize(fin::ParseAmount(text, options));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kAmounts.size()));
}
BENCHMARK(BM_ParseAmount);

void BM_FormatAmount(benchmark::State& state) {
    const fin::Amount amount = fin::Amount::Of(-1'234'567'891'000);
    for (auto _ : state) benchmark::DoNotOptimize(fin::FormatAmount(amount, 2, 2, L'.', true));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatAmount);

// With the automatic order the parser must settle texts such as "01/02/2024" itself, which could
// be 2 January or 1 February.
void BM_ParseDate(benchmark::State& state) {
    for (auto _ : state)
        for (const std::wstring& text : kDates)
            benchmark::DoNotOptimize(fin::ParseDate(text, fin::DateOrderAuto));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kDates.size()));
}
BENCHMARK(BM_ParseDate);

}  // namespace

BENCHMARK_MAIN();
