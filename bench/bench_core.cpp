// The engine's frame cost with many objects, and loading a scene file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "engine/content/scene_builder.h"
#include "engine/core/engine.h"

using namespace engine;

namespace {

class Mover : public Component {
public:
  float speed = 1.0f;
  int ticks = 0;
  void onUpdate() override { transform().translate({speed * time().deltaTime, 0, 0}); }
  Routine Tick() {
    for (;;) {
      co_await wait(0.25);
      ++ticks;
    }
  }
  bool withRoutine = true;
  void onStart() override {
    if (withRoutine) startRoutine(Tick(), "Tick");
  }
};
static Registration<Mover> reg("BenchMover", [](auto& t) { t.field("speed", &Mover::speed); });

std::string objectName(int i) {
  std::string n = "o";
  n += std::to_string(i);
  return n;
}

EngineOptions quiet() {
  EngineOptions o;
  o.headless = true;
  o.echoLog = false;
  return o;
}

void BM_Frame(benchmark::State& state) {
  Engine e(quiet());
  const int n = static_cast<int>(state.range(0));
  const bool routines = state.range(1) != 0;
  for (int i = 0; i < n; ++i) e.createObject(objectName(i)).addComponent<Mover>().withRoutine = routines;
  e.runFrames(2);
  for (auto _ : state) e.runFrame(1.0f / 60.0f);
  state.counters["ns_per_object"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// Second argument: 1 when every object also runs a routine that waits and repeats.
BENCHMARK(BM_Frame)->ArgsProduct({{100, 1000, 10000}, {1, 0}})->Unit(benchmark::kMicrosecond);

void BM_LoadScene1000(benchmark::State& state) {
  auto dir = std::filesystem::temp_directory_path() / "bench_core_scene";
  std::filesystem::create_directories(dir);
  auto file = dir / "Thousand.json";
  {
    nlohmann::json objs = nlohmann::json::array();
    for (int i = 0; i < 1000; ++i)
      objs.push_back({{"name", objectName(i)},
                      {"position", {i * 0.5, 1.0, 0.0}},
                      {"components", {{{"type", "BenchMover"}, {"speed", 2.0}}}}});
    std::ofstream(file) << nlohmann::json{{"name", "Thousand"}, {"objects", objs}}.dump();
  }
  Engine e(quiet());
  for (auto _ : state) {
    if (!e.loadSceneFile(file)) state.SkipWithError("the scene did not load");
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadScene1000)->Unit(benchmark::kMillisecond);

}  // namespace
