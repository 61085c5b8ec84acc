// Normalising, merging, validating and comparing large statement sets.
#include <benchmark/benchmark.h>

#include "fin/compare.h"
#include "fin/model.h"
#include "fin/validate.h"

namespace {

// Generates statement sets of one account and times whole-set operations on them: normalising,
// merging two sets, validating, comparing and copying. Each benchmark builds its input before its
// loop, with the transaction count taken from the registered argument, and reports items per
// second. The contents depend only on the index and the account id, so two calls with the same
// arguments give equal sets.
fin::StatementSet MakeSet(std::int64_t transactions, const wchar_t* acctId) {
    fin::StatementSet set;
    fin::Statement& st = set.statements.emplace_back();
    st.acctId = acctId;
    st.transactions.reserve(static_cast<std::size_t>(transactions));
    for (std::int64_t i = 0; i < transactions; ++i) {
        fin::Transaction& t = st.transactions.emplace_back();
        t.dtPosted = fin::DateTime{2024, 1 + int(i % 12), 1 + int(i % 28)};
        t.trnAmt = fin::Amount::Of(-(i % 100000) * 10000);
        // 977 payee names recur throughout the set, while the FITID below is different for every
        // transaction.
        t.payee = L"Payee number " + std::to_wstring(i % 977);
        t.memo = L"Card purchase";
        t.fitId = L"FIT" + std::to_wstring(i);
        // Every third transaction has no type text and another kind, so both forms occur in one
        // set.
        t.typeText = i % 3 ? L"DEBIT" : L"";
        t.kind = i % 3 ? 0 : 9;
        if (i % 5 == 0) t.category = L"[Savings]";
    }
    return set;
}

// The first pass over freshly read transactions; copying and freeing the set
// are left out of the time.
void BM_Normalize(benchmark::State& state) {
    const fin::StatementSet base = MakeSet(state.range(0), L"1");
    fin::StatementSet set;
    for (auto _ : state) {
        state.PauseTiming();
        // Normalize changes the set in place, so each round needs a fresh copy of the untouched
        // base; otherwise later rounds would time data that is already normalised.
        set = base;
        state.ResumeTiming();
        set.Normalize();
        benchmark::DoNotOptimize(set);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_MergeTwoFiles(benchmark::State& state) {
    const fin::StatementSet a = MakeSet(state.range(0), L"1");
    // Same account and same FITIDs as the first set, so the second Merge meets an account that is
    // already there.
    const fin::StatementSet b = MakeSet(state.range(0), L"1");
    for (auto _ : state) {
        fin::StatementSet merged;
        merged.Merge(a);
        merged.Merge(b);
        merged.Normalize();
        benchmark::DoNotOptimize(merged);
    }
    // Two sets go into each round, hence the factor of two.
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}

// A clean set: validation adds no note, so the same set serves every round.
void BM_Validate(benchmark::State& state) {
    fin::StatementSet set = MakeSet(state.range(0), L"1");
    for (auto _ : state) benchmark::DoNotOptimize(fin::Validate(set));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_CompareEqualSets(benchmark::State& state) {
    const fin::StatementSet a = MakeSet(state.range(0), L"1");
    // A plain copy, so there is no difference between the two sides to report.
    const fin::StatementSet b = a;
    for (auto _ : state) benchmark::DoNotOptimize(fin::CompareStatementSets(a, b, 3, nullptr));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_CopySet(benchmark::State& state) {
    const fin::StatementSet a = MakeSet(state.range(0), L"1");
    for (auto _ : state) {
        // The copy is destroyed at the end of each round, so the figure covers allocating, copying
        // and freeing.
        fin::StatementSet copy = a;
        benchmark::DoNotOptimize(copy);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The argument becomes state.range(0), the number of transactions in each generated set.
BENCHMARK(BM_CopySet)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Normalize)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeTwoFiles)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Validate)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareEqualSets)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
