// number_format_bench - the amount formatters, which run for every visible price and income
// row every frame. Goal: parseDouble at most 150 ns a call over amounts from 0 to 1e300, and no
// heap allocation at all (counted below with a replaced global operator new; a run that
// allocates fails with an error).
#include <cmath>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "game/core/convert_big_number.h"
#include "game/core/short_scale_string.h"

namespace {
bool g_counting = false;
size_t g_allocations = 0;
}  // namespace

// Plain new and delete paired on malloc and free, counting while a measured loop runs.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
  if (g_counting) ++g_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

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
  g_allocations = 0;
  g_counting = true;
  for (auto _ : state) {
    benchmark::DoNotOptimize(game::ShortScaleString::parseDouble(text, values[i], 2, 1000, useSymbol));
    i = (i + 1) & (values.size() - 1);
    ++calls;
  }
  g_counting = false;
  CountAllocations(state, g_allocations, calls);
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
  g_allocations = 0;
  g_counting = true;
  for (auto _ : state) {
    benchmark::DoNotOptimize(game::ShortScaleString::parseDouble(text, values[i], 2, 1000, true));
    i = (i + 1) & (values.size() - 1);
    ++calls;
  }
  g_counting = false;
  CountAllocations(state, g_allocations, calls);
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
  g_allocations = 0;
  g_counting = true;
  for (auto _ : state) {
    benchmark::DoNotOptimize(game::ConvertBigNumberToString(text, values[i]));
    i = (i + 1) & (values.size() - 1);
    ++calls;
  }
  g_counting = false;
  CountAllocations(state, g_allocations, calls);
}
BENCHMARK(BM_ConvertBigNumberToString);

}  // namespace
