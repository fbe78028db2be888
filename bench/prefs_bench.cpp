// prefs_bench.cpp - what the preference store costs the frame loop.
//
//   CommitTenChangedKeys  one frame that changed 10 keys, committed to the SQLite store
//                         (goal: median at most 100 microseconds; see the median_us counter)
//   ReadKey               one GetInt / GetString from the in-memory table
//   IdleCommitFrame       the end-of-frame call when nothing changed

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"

namespace {

// A store in a fresh temp folder, with a save file's worth of keys, removed afterwards.
class BenchStore {
 public:
  BenchStore() {
    engine::Log::SetStandardErrorEnabled(false);
    std::string pattern = (std::filesystem::temp_directory_path() / "island-prefs-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
    store_ = engine::OpenSqlitePreferenceStore((folder_ / "prefs.db").string());
    for (int i = 0; i < 300; ++i) store_->SetInt(Key(i), i);
    store_->SetString("player name", "Captain of the little island");
    store_->Flush();
  }
  ~BenchStore() {
    store_.reset();
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  BenchStore(const BenchStore&) = delete;
  BenchStore& operator=(const BenchStore&) = delete;

  static std::string Key(int index) { return "upgrade " + std::to_string(index) + " level"; }
  engine::PreferenceStore& store() { return *store_; }

 private:
  std::filesystem::path folder_;
  std::unique_ptr<engine::PreferenceStore> store_;
};

void CommitTenChangedKeys(benchmark::State& state) {
  BenchStore bench;
  engine::PreferenceStore& store = bench.store();
  std::vector<std::string> keys;
  for (int i = 0; i < 10; ++i) keys.push_back(BenchStore::Key(i * 7));
  std::vector<double> micros;
  micros.reserve(1 << 20);
  int32_t value = 1000;
  for (auto _ : state) {
    ++value;
    for (const std::string& key : keys) store.SetInt(key, value);
    const auto start = std::chrono::steady_clock::now();
    store.CommitFrame();
    const auto end = std::chrono::steady_clock::now();
    micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
  std::sort(micros.begin(), micros.end());
  if (!micros.empty()) {
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
  }
}
BENCHMARK(CommitTenChangedKeys)->Unit(benchmark::kMicrosecond);

void ReadKey(benchmark::State& state) {
  BenchStore bench;
  const engine::PreferenceStore& store = bench.store();
  const std::string key = BenchStore::Key(150);
  for (auto _ : state) benchmark::DoNotOptimize(store.GetInt(key, -1));
}
BENCHMARK(ReadKey);

void ReadStringKey(benchmark::State& state) {
  BenchStore bench;
  const engine::PreferenceStore& store = bench.store();
  for (auto _ : state) benchmark::DoNotOptimize(store.GetString("player name"));
}
BENCHMARK(ReadStringKey);

void IdleCommitFrame(benchmark::State& state) {
  BenchStore bench;
  engine::PreferenceStore& store = bench.store();
  for (auto _ : state) store.CommitFrame();
}
BENCHMARK(IdleCommitFrame);

}  // namespace
