// One commit of one changed key in the preference store, on a real file in a
// temporary folder. Each commit is timed on its own so that the median and the
// 99th percentile (which catches the write-ahead log's checkpoints) are
// reported as counters, in microseconds.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "engine/store/sqlite_prefs.h"

namespace {

using bench::percentile;
using bench::TempDir;

// Arguments: synchronous FULL (1) or NORMAL (0); keys already in the store.
void commitOneChangedKey(benchmark::State& state) {
  TempDir dir("bench-store");
  if (dir.path().empty()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  engine::SqlitePrefsOptions options;
  options.syncFull = state.range(0) != 0;
  engine::SqlitePrefs prefs(dir.path() / "prefs.db", options);
  if (!prefs.isOpen()) {
    state.SkipWithError("store did not open");
    return;
  }
  for (int64_t i = 0; i < state.range(1); ++i) prefs.setInt("level" + std::to_string(i), static_cast<int32_t>(i));
  prefs.setString("system", std::string(600, 'S'));
  prefs.save();

  std::vector<double> micros;
  micros.reserve(static_cast<size_t>(state.max_iterations));
  int32_t value = 0;
  for (auto _ : state) {
    prefs.setInt("Bullet Count", ++value);
    const auto start = std::chrono::steady_clock::now();
    prefs.save();
    const auto end = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(end - start).count();
    state.SetIterationTime(seconds);
    micros.push_back(seconds * 1e6);
  }
  if (prefs.dirty()) {
    state.SkipWithError("a commit failed");
    return;
  }
  state.counters["median_us"] = percentile(micros, 0.5);
  state.counters["p99_us"] = percentile(micros, 0.99);
  state.counters["max_us"] = *std::max_element(micros.begin(), micros.end());
}

BENCHMARK(commitOneChangedKey)
    ->ArgNames({"full_sync", "keys"})
    ->Args({0, 200})
    ->Args({1, 200})
    ->Iterations(20000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
