// A defender's stand at its busiest: 50 soldiers closing in from both sides
// and crowding his posts, his body switched off and on every half second so
// that every soldier strikes again (a hurt, the hit reaction, a queued swing),
// while the bar and his health are held up so the stand never ends. One
// benchmark iteration is one headless frame of the shipped level (goal: well
// under 0.5 ms).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/platform/desktop.h"
#include "heroes/defender/Controls3.h"
#include "heroes/defender/DefenderKit.h"

namespace {

using namespace engine;

constexpr int kFighters = 50;

void BM_DefenderStandWith50Fighters(benchmark::State& state) {
  Log::setEcho(false);
  auto eng = std::make_unique<Engine>(EngineOptions{std::filesystem::path(GAME_SOURCE_DIR) / "content", true, false});
  if (!eng->loadScene("Level1Final")) {
    state.SkipWithError("Level1Final does not load");
    return;
  }
  runOneFrame(*eng, 1.0f / 60.0f);
  // The level's own soldiers stay far out; these are the crowd.
  for (int i = 0; i < kFighters; ++i) {
    const bool right = i % 2 == 0;
    const float x = (right ? 1.0f : -1.0f) * (1.2f + 0.25f * static_cast<float>(i / 2));
    if (!eng->instantiate(right ? "Spearman" : "Swordsman", {x, 0, 0}, Quat{})) {
      state.SkipWithError("no fighter template");
      return;
    }
  }
  Object* body = eng->find("Hero/HeroBody");
  auto* manager = eng->findObjectOfType<LevelManager3>();
  if (!body || !manager) {
    state.SkipWithError("no defender");
    return;
  }
  int frame = 0;
  long hurts = 0;
  auto step = [&] {
    Controls3::yakit = 500;
    hurts += 1000000 - manager->HealthCount;
    manager->HealthCount = 1000000;
    if (++frame % 30 == 0) body->setActive(!body->activeSelf());
    runOneFrame(*eng, 1.0f / 60.0f);
  };
  manager->HealthCount = 1000000;
  for (int i = 0; i < 240; ++i) step();  // the crowd closes in
  hurts = 0;
  for (auto _ : state) step();
  int live = 0;
  eng->forEachObject([&](Object& o) {
    if (o.tag() == "Enemy" && o.activeInHierarchy() && !o.destroyRequested()) ++live;
  });
  state.counters["enemies"] = live;
  state.counters["hurts"] = static_cast<double>(hurts);
  Log::setEcho(true);
}
BENCHMARK(BM_DefenderStandWith50Fighters)->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace
