// number_format_bench - the amount formatters, which run for every visible price and income
// row every frame. Goal: parseDouble at most 50 ns a call (median) over amounts from 0 to 1e300
// with symbols (it was some 110 ns before amounts were cut straight into their text), and no
// heap allocation at all (counted below with a replaced global operator new; a run that
// allocates fails with an error).
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "game/core/convert_big_number.h"
#include "game/core/short_scale_string.h"
#include "tests/support/allocation_counter.h"


namespace {

// Amounts spread evenly over the decimal magnitudes 10^0 .. 10^300, with random mantissas,
// a few below 1 and zero among them.
std::vector<double> Amounts() {
  std::mt19937_64 random(42);
  std::uniform_real_distribution<double> exponent(0.0, 300.0);
  std::uniform_real_distribution<double> small(0.0, 1.0);
  std::vector<double> values(4096);
  for (size_t i = 0; i < values.size(); ++i) values[i] = i % 64 == 0 ? small(random) : std::pow(10.0, exponent(random));
  values[0] = 0.0;
  return values;
}

void CountAllocations(benchmark::State& state, size_t allocations, size_t calls) {
  state.counters["allocs_per_call"] = calls ? static_cast<double>(allocations) / static_cast<double>(calls) : 0.0;
  if (allocations > 0) state.SkipWithError("the formatter allocated");
}

void BM_ParseDouble(benchmark::State& state, bool useSymbol) {
  const std::vector<double> values = Amounts();
  std::string text;
  text.reserve(game::ShortScaleString::kMaxTextBytes);
  size_t i = 0;
  size_t calls = 0;
  const long long before = support::AllocationCount();
  for (auto _ : state) {
    benchmark::DoNotOptimize(game::ShortScaleString::parseDouble(text, values[i], 2, 1000, useSymbol));
    i = (i + 1) & (values.size() - 1);
    ++calls;
  }
  CountAllocations(state, static_cast<size_t>(support::AllocationCount() - before), calls);
}
BENCHMARK_CAPTURE(BM_ParseDouble, symbols, true);
BENCHMARK_CAPTURE(BM_ParseDouble, words, false);

// The common case on screen: prices and incomes of a few thousand to a few trillion.
void BM_ParseDoubleEverydayAmounts(benchmark::State& state) {
  std::vector<double> values(1024);
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> exponent(0.0, 13.0);
  for (double& v : values) v = std::pow(10.0, exponent(random));
  std::string text;
  size_t i = 0;
  size_t calls = 0;
  const long long before = support::AllocationCount();
  for (auto _ : state) {
    benchmark::DoNotOptimize(game::ShortScaleString::parseDouble(text, values[i], 2, 1000, true));
    i = (i + 1) & (values.size() - 1);
    ++calls;
  }
  CountAllocations(state, static_cast<size_t>(support::AllocationCount() - before), calls);
}
BENCHMARK(BM_ParseDoubleEverydayAmounts);

void BM_ConvertBigNumberToString(benchmark::State& state) {
  std::vector<float> values(1024);
  std::mt19937 random(3);
  std::uniform_real_distribution<float> exponent(-1.0f, 12.0f);
  for (float& v : values) v = std::pow(10.0f, exponent(random));
  std::string text;
  size_t i = 0;
  size_t calls = 0;
  const long long before = support::AllocationCount();
  for (auto _ : state) {
    benchmark::DoNotOptimize(game::ConvertBigNumberToString(text, values[i]));
    i = (i + 1) & (values.size() - 1);
    ++calls;
  }
  CountAllocations(state, static_cast<size_t>(support::AllocationCount() - before), calls);
}
BENCHMARK(BM_ConvertBigNumberToString);

}  // namespace
