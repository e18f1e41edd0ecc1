// The front door's speed: from launch to the main menu's first drawn frame
// with both splashes skipped (goal: under 300 ms), and a level loaded in the
// background from the world map, whose longest frame while the load runs is
// reported, drawing left out (goal: no frame over 16.7 ms, so the loading bar
// never stutters).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/desktop.h"
#include "engine/render/render.h"
#include "menus/LevelSelectScript.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const fs::path kContent = fs::path(GAME_SOURCE_DIR) / "content";

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

void BM_LaunchToMenuFirstFrame(benchmark::State& state) {
  engine::Log::setEcho(false);
  double worst = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    engine::Engine e(engine::EngineOptions{kContent, true, false});
    engine::Render::of(e)->useOffscreen(1280, 720);
    auto* input = e.subsystem<engine::Input>();
    e.loadScene(0);
    int frames = 0;
    bool drawnInMenu = false;
    while (!drawnInMenu && frames < 600) {
      // A key on every frame skips each splash as soon as it can be skipped.
      input->pressKey(engine::Key::Space);
      input->releaseKey(engine::Key::Space);
      bool inMenu = e.activeScene().name() == "MainMenu";
      engine::runOneFrame(e, 1.0f / 60.0f);
      drawnInMenu = inMenu;
      ++frames;
    }
    double ms = msSince(t0);
    state.SetIterationTime(ms / 1000.0);
    worst = std::max(worst, ms);
    if (!drawnInMenu) state.SkipWithError("the menu never came");
  }
  state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_LaunchToMenuFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_LevelLoadFromMapLongestFrame(benchmark::State& state) {
  engine::Log::setEcho(false);
  double longest = 0;
  int loadFrames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Without a picture to draw into: the software renderer of the headless
    // build would swamp what the load itself costs a frame.
    engine::Engine e(engine::EngineOptions{kContent, true, false});
    e.loadScene("World");
    engine::runOneFrame(e, 1.0f / 60.0f);
    engine::runOneFrame(e, 1.0f / 60.0f);
    e.findObjectOfType<LevelSelectScript>()->Selectlevel("1.1");
    while (!e.loading()) engine::runOneFrame(e, 1.0f / 60.0f);
    state.ResumeTiming();
    double worst = 0;
    int n = 0;
    auto all = Clock::now();
    // Every frame from the load's start to the level's own first frame.
    while (e.activeScene().name() != "Level1.1" && n < 600) {
      auto t = Clock::now();
      engine::runOneFrame(e, 1.0f / 60.0f);
      worst = std::max(worst, msSince(t));
      ++n;
    }
    auto t = Clock::now();
    engine::runOneFrame(e, 1.0f / 60.0f);
    worst = std::max(worst, msSince(t));
    state.SetIterationTime(msSince(all) / 1000.0);
    longest = std::max(longest, worst);
    loadFrames = n;
  }
  state.counters["longest_frame_ms"] = longest;
  state.counters["load_frames"] = loadFrames;
}
BENCHMARK(BM_LevelLoadFromMapLongestFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
