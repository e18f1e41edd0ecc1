// Drawing the Showcase scene (every kind of drawable and widget) at 1280x720
// with SDL's software renderer into an offscreen picture: the goal is a frame
// drawn in under 4 ms. "Draw" is the drawing alone; "Frame" is a whole engine
// frame (updates, particles, skeletons, drawing).
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/render.h"

namespace {

std::unique_ptr<engine::Engine> showcase() {
  engine::EngineOptions o;
  o.headless = true;
  o.echoLog = false;
  auto e = std::make_unique<engine::Engine>(o);
  engine::Render::of(*e)->useOffscreen(1280, 720);
  if (!e->loadSceneFile(e->contentDir() / "scenes" / "Showcase.json")) return nullptr;
  e->runFrames(60);  // particles and the trail reach their steady state
  return e;
}

void ShowcaseDraw(benchmark::State& state) {
  auto e = showcase();
  if (!e) {
    state.SkipWithError("the Showcase scene did not load");
    return;
  }
  auto* render = engine::Render::of(*e);
  for (auto _ : state) {
    render->drawNow();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(ShowcaseDraw)->Unit(benchmark::kMillisecond);

void ShowcaseFrame(benchmark::State& state) {
  auto e = showcase();
  if (!e) {
    state.SkipWithError("the Showcase scene did not load");
    return;
  }
  for (auto _ : state) {
    e->runFrame(1.0f / 60.0f);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(ShowcaseFrame)->Unit(benchmark::kMillisecond);

}  // namespace

