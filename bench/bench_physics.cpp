// The cost of our 2D physics layer over bare Box2D: the same 1,000-body level
// (boxes and balls dropped in columns onto a floor between two walls) is
// stepped once through Physics2D (objects, transforms, contact bookkeeping
// and hooks) and once in a bare Box2D world with the same bodies. Each run
// starts from a fresh level and takes 500 steps of 0.02 s, so it covers the
// fall, the piling up and the settling.
//
// BM_Interleaved steps both worlds in turn within one run, so that both see
// the same machine state, and reports their per-step times and the ratio
// (goal: at most 1.3), from the drop and once the level has settled.
//
// BM_HeapFrame is the game's view: a heap of 1,000 boxes that is never let
// sleep, run as whole frames of the engine at 60 Hz (one physics step each,
// with everything else a frame does) against one step of the bare world,
// in turn within one run; it reports the median frame of each, the 10th and
// 90th percentiles, and the ratio of the medians (goal: at most 1.1).
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/physics2d.h"
#include "engine/platform/desktop.h"

namespace {

constexpr int kColumns = 25;
constexpr int kRows = 40;
constexpr int kSteps = 500;
constexpr float kDt = 0.02f;

struct Spot {
  float x, y;
  bool ball;
};

template <class F>
void forEachSpot(F&& f, bool balls = true) {
  for (int c = 0; c < kColumns; ++c)
    for (int r = 0; r < kRows; ++r)
      f(Spot{-36.0f + 3.0f * static_cast<float>(c) + (r % 2 ? 0.15f : -0.15f), 1.0f + 1.1f * static_cast<float>(r),
             balls && (r + c) % 2 == 0});
}

// Our layer: an engine with one object per body.
class OurLevel {
public:
  explicit OurLevel(bool balls = true) {
    engine::EngineOptions o;
    o.headless = true;
    o.echoLog = false;
    engine_ = std::make_unique<engine::Engine>(o);
    physics_ = engine_->subsystem<engine::Physics2D>();
    auto wall = [&](float x, float y, float w, float h) {
      auto& obj = engine_->createObject("Wall");
      obj.transform().setPosition({x, y, 0});
      obj.addComponent<engine::BoxCollider2D>().setSize({w, h});
    };
    wall(0, -0.5f, 80, 1);
    wall(-40.5f, 25, 1, 50);
    wall(40.5f, 25, 1, 50);
    forEachSpot(
        [&](Spot s) {
          auto& obj = engine_->createObject(s.ball ? "Ball" : "Crate");
          obj.transform().setPosition({s.x, s.y, 0});
          obj.addComponent<engine::Body2D>();
          if (s.ball) obj.addComponent<engine::CircleCollider2D>().setRadius(0.4f);
          else obj.addComponent<engine::BoxCollider2D>().setSize({0.8f, 0.8f});
        },
        balls);
    physics_->syncTransforms();  // builds the fixtures outside the timed steps
  }
  void step() { physics_->fixedStep(kDt); }
  // A whole frame of the engine at 60 Hz, one physics step in it.
  void frame() { engine::runOneFrame(*engine_, 1.0f / 60.0f); }
  void neverSleep() {
    engine_->time().fixedDeltaTime = 1.0f / 60.0f;
    physics_->nativeWorld().SetAllowSleeping(false);
  }
  int bodies() const { return physics_->bodyCount(); }

private:
  std::unique_ptr<engine::Engine> engine_;
  engine::Physics2D* physics_ = nullptr;
};

// The same level in a bare Box2D world.
class BareLevel {
public:
  explicit BareLevel(bool balls = true) : world_(b2Vec2(0, -9.81f)) {
    auto wall = [&](float x, float y, float w, float h) {
      b2BodyDef def;
      def.position.Set(x, y);
      b2Body* b = world_.CreateBody(&def);
      b2PolygonShape s;
      s.SetAsBox(w * 0.5f, h * 0.5f);
      b->CreateFixture(&s, 0);
    };
    wall(0, -0.5f, 80, 1);
    wall(-40.5f, 25, 1, 50);
    wall(40.5f, 25, 1, 50);
    forEachSpot(
        [&](Spot s) {
          b2BodyDef def;
          def.type = b2_dynamicBody;
          def.position.Set(s.x, s.y);
          def.angularDamping = 0.05f;
          b2Body* b = world_.CreateBody(&def);
          b2FixtureDef fd;
          b2CircleShape circle;
          b2PolygonShape box;
          circle.m_radius = 0.4f;
          box.SetAsBox(0.4f, 0.4f);
          fd.shape = s.ball ? static_cast<b2Shape*>(&circle) : static_cast<b2Shape*>(&box);
          fd.friction = 0.4f;
          // Mass 1 kg, as our bodies have by default.
          fd.density = s.ball ? 1.0f / (b2_pi * 0.16f) : 1.0f / 0.64f;
          b->CreateFixture(&fd);
        },
        balls);
  }
  void step() { world_.Step(kDt, 8, 3); }
  void frame() { world_.Step(1.0f / 60.0f, 8, 3); }
  void neverSleep() { world_.SetAllowSleeping(false); }
  int bodies() const { return world_.GetBodyCount(); }

private:
  b2World world_;
};

void BM_BareBox2D(benchmark::State& state) {
  BareLevel level;
  for (auto _ : state) level.step();
  state.counters["bodies"] = level.bodies();
}
BENCHMARK(BM_BareBox2D)->Iterations(kSteps)->Repetitions(5)->Unit(benchmark::kMicrosecond);

void BM_OurLayer(benchmark::State& state) {
  OurLevel level;
  for (auto _ : state) level.step();
  state.counters["bodies"] = level.bodies();
}
BENCHMARK(BM_OurLayer)->Iterations(kSteps)->Repetitions(5)->Unit(benchmark::kMicrosecond);

// Arguments: steps taken before timing starts (0: from the drop; 600: a
// settled level where most bodies sleep, so the per-body upkeep shows most).
void BM_Interleaved(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const int warmup = static_cast<int>(state.range(0));
  double bare = 0, ours = 0;
  for (auto _ : state) {
    state.PauseTiming();
    BareLevel b;
    OurLevel o;
    for (int i = 0; i < warmup; ++i) {
      b.step();
      o.step();
    }
    state.ResumeTiming();
    for (int i = 0; i < kSteps; ++i) {
      auto t0 = Clock::now();
      b.step();
      auto t1 = Clock::now();
      o.step();
      auto t2 = Clock::now();
      bare += std::chrono::duration<double, std::micro>(t1 - t0).count();
      ours += std::chrono::duration<double, std::micro>(t2 - t1).count();
    }
  }
  double steps = static_cast<double>(state.iterations()) * kSteps;
  state.counters["bare_us_per_step"] = bare / steps;
  state.counters["ours_us_per_step"] = ours / steps;
  state.counters["ratio"] = ours / bare;
}
BENCHMARK(BM_Interleaved)->Arg(0)->Arg(600)->Iterations(3)->Unit(benchmark::kMillisecond);

double percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
}

void BM_HeapFrame(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> bare, ours;
  for (auto _ : state) {
    state.PauseTiming();
    BareLevel b(false);
    OurLevel o(false);
    b.neverSleep();
    o.neverSleep();
    for (int i = 0; i < 60; ++i) b.frame(), o.frame();  // the first second: the drop begins
    state.ResumeTiming();
    for (int i = 0; i < 600; ++i) {
      auto t0 = Clock::now();
      b.frame();
      auto t1 = Clock::now();
      o.frame();
      auto t2 = Clock::now();
      bare.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
      ours.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    }
  }
  double bareMedian = percentile(bare, 0.5), oursMedian = percentile(ours, 0.5);
  state.counters["bare_us_median"] = bareMedian;
  state.counters["bare_us_p10"] = percentile(bare, 0.1);
  state.counters["bare_us_p90"] = percentile(bare, 0.9);
  state.counters["ours_us_median"] = oursMedian;
  state.counters["ours_us_p10"] = percentile(ours, 0.1);
  state.counters["ours_us_p90"] = percentile(ours, 0.9);
  state.counters["ratio"] = oursMedian / bareMedian;
}
BENCHMARK(BM_HeapFrame)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
