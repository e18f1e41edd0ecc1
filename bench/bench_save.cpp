// The cost of one change to the save record: UpdateStats() (serialise, encrypt,
// set the preference, read it back, decrypt, parse) and the store commit it
// causes, on a real preference file in a temporary folder. Each change is timed
// on its own, so the median and the 99th percentile are reported as counters,
// in microseconds.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "bench/bench_support.h"
#include "engine/store/sqlite_prefs.h"
#include "persistence/SaveManager.h"

namespace {

using Orlu::Data::SaveManager;

using bench::percentile;
using bench::TempDir;

// Argument: 1 to include the commit of the preference store, 0 for UpdateStats() alone.
void updateStats(benchmark::State& state) {
  TempDir dir("bench-save");
  if (dir.path().empty()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  engine::EngineOptions options;
  options.echoLog = false;
  engine::Engine eng(options);  // the project's content, so its configured passphrase
  auto file = std::make_unique<engine::SqlitePrefs>(dir.path() / "prefs.db");
  engine::SqlitePrefs* prefs = file.get();
  if (!prefs->isOpen()) {
    state.SkipWithError("store did not open");
    return;
  }
  eng.setPrefs(std::move(file));
  for (int i = 1; i <= 30; ++i) prefs->setInt("level" + std::to_string(i), 1);
  eng.createObject("Save").addComponent<SaveManager>();
  if (!SaveManager::Instance || !prefs->hasKey("system")) {
    state.SkipWithError("the save manager did not start (passphrase?)");
    return;
  }
  prefs->save();

  const bool commit = state.range(0) != 0;
  std::vector<double> micros;
  micros.reserve(static_cast<size_t>(state.max_iterations));
  for (auto _ : state) {
    SaveManager::Instance->state.coins += 1;
    const auto start = std::chrono::steady_clock::now();
    SaveManager::Instance->UpdateStats();
    if (commit) prefs->save();
    const auto end = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(end - start).count();
    state.SetIterationTime(seconds);
    micros.push_back(seconds * 1e6);
  }
  if (commit && prefs->dirty()) {
    state.SkipWithError("a commit failed");
    return;
  }
  state.counters["median_us"] = percentile(micros, 0.5);
  state.counters["p99_us"] = percentile(micros, 0.99);
  state.counters["max_us"] = *std::max_element(micros.begin(), micros.end());
}

BENCHMARK(updateStats)->ArgName("commit")->Arg(1)->Arg(0)->Iterations(20000)->UseManualTime()->Unit(
    benchmark::kMicrosecond);

}  // namespace
