// The archery range under load: 200 arrows in flight among 30 targets, one
// frame of physics (and of drawing, into a 1280x720 picture) at a time; and
// a bow shooting steadily, counting the heap allocations per shot once the
// range has run for a second (Bullet's included), and apart from them the
// blocks Bullet asks of its allocator, which the pool serves.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <vector>

#include "archery/Bows.h"
#include "archery/ObjectsPooler.h"
#include "archery/RotateArrow.h"
#include "archery/Target.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/physics/physics3d.h"
#include "engine/platform/desktop.h"
#include "engine/render/camera.h"
#include "engine/render/render.h"
#include "engine/render/renderer.h"
#include "engine/render/solid_renderer.h"
#include "engine/render/triangle_fill.h"

#include "engine/physics/bullet_memory.h"

// Every allocation of the program is counted, so that a benchmark can tell
// how many a stretch of frames made. Bullet's blocks come from the physics
// layer's pool, which takes its chunks through this same operator new, so
// what Bullet costs the heap is counted here too.
namespace {
std::atomic<long long> gAllocations{0};
}
// Below operator new, every call to the C heap is counted too, whoever
// makes it (Bullet, SDL, the C++ library): the check that nothing reaches
// the heap by a way the counts above miss.
namespace {
std::atomic<long long> gHeapCalls{0};
}
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
void* malloc(size_t n) {
  gHeapCalls.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
  gHeapCalls.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
  gHeapCalls.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, n);
}
void free(void* p) { __libc_free(p); }
}

// The replacements pair malloc with free throughout; GCC cannot see that.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using engine::Object;
using engine::Vec3;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kArrows = 200;
constexpr int kTargets = 30;

struct Range {
  std::unique_ptr<engine::Engine> eng;
  ObjectsPooler* pool = nullptr;
  Object* arrowsParent = nullptr;
  std::vector<Object*> arrows, targets;
  std::vector<Vec3> spots;

  explicit Range(int arrowCopies) {
    engine::Log::setEcho(false);
    eng = std::make_unique<engine::Engine>(
        engine::EngineOptions{std::filesystem::path(GAME_SOURCE_DIR) / "content", true, false});
    Object& cam = eng->createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.transform().setPosition({2, 2.5f, -12.5f});
    auto& c = cam.addComponent<engine::Camera>();
    c.orthographic = false;
    c.fieldOfView = 45;
    Object& wall = eng->createObject("AimWall");
    wall.transform().setPosition({0, 10, 1.1f});
    wall.addComponent<engine::BoxCollider3D>().setSize({200, 100, 1});
    Object& ground = eng->createObject("Ground");
    ground.transform().setPosition({2, -0.5f, -10});
    ground.addComponent<engine::BoxCollider3D>().setSize({160, 1, 100});
    arrowsParent = &eng->createObject("Arrows");
    Object& p = eng->createObject("Pool");
    p.setActive(false);
    pool = &p.addComponent<ObjectsPooler>();
    pool->SetEntries({{{"Arrow"}, arrowCopies, false}, {{"Target"}, kTargets, false}});
    p.setActive(true);
  }

  void hangTargets() {
    for (int i = 0; i < kTargets; ++i) {
      Vec3 at{static_cast<float>(i % 6) * 1.9f - 1.0f, 0.8f + static_cast<float>(i / 6) * 1.3f, 0};
      Object* t = pool->InstantiatePooledObject("Target", at, engine::Quat::identity());
      t->getComponent<Target>()->deactivateTime = 1e9f;
      t->setActive(false);
      t->setActive(true);
      targets.push_back(t);
      spots.push_back(at);
    }
  }

  // Looses (or looses again) an arrow from the left of the range.
  void loose(Object& a, int i) {
    a.transform().setParent(&arrowsParent->transform(), true);
    a.transform().setPosition({-8.0f - static_cast<float>(i % 7) * 0.3f, 0.5f + static_cast<float>(i % 11) * 0.55f, 0});
    auto* body = a.getComponent<engine::Body3D>();
    body->setIsKinematic(false);
    body->setVelocity({16.0f + static_cast<float>(i % 5), 4.0f + static_cast<float>(i % 3), 0});
  }

  void fly() {
    for (int i = 0; i < kArrows; ++i) {
      Object* a = pool->InstantiatePooledObject("Arrow", {}, engine::Quat::identity());
      a->getComponent<RotateArrow>()->deactivateTime = 1e9f;
      loose(*a, i);
      arrows.push_back(a);
    }
  }

  // Keeps 200 in the air and the targets up: what landed, stuck or left is loosed again.
  void keepGoing(int frame) {
    for (int i = 0; i < kArrows; ++i) {
      Object* a = arrows[static_cast<size_t>(i)];
      Vec3 p = a->transform().position();
      bool stuck = a->getComponent<RotateArrow>()->CollisionOccurred();
      if (p.x > 14 || p.y < 0.2f || (stuck && (frame + i) % 30 == 0)) {
        if (stuck) a->setActive(false), a->setActive(true);
        loose(*a, i + frame);
      }
    }
    for (size_t i = 0; i < targets.size(); ++i) {
      Object* t = targets[i];
      auto* body = t->getComponent<engine::Body3D>();
      if (!body->isKinematic() && t->transform().position().y < 0.5f) {
        body->setIsKinematic(true);
        t->transform().setPosition(spots[i]);
        t->transform().setRotation(engine::Quat::identity());
      }
    }
  }
};

void RangeFrame(benchmark::State& state, bool draw) {
  Range r(kArrows + 10);
  if (draw) engine::Render::of(*r.eng)->useOffscreen(1280, 720);
  r.hangTargets();
  r.fly();
  int frame = 0;
  for (int i = 0; i < 60; ++i) {
    r.keepGoing(frame++);
    engine::runOneFrame(*r.eng, kFrame);
  }
  for (auto _ : state) {
    r.keepGoing(frame++);
    engine::runOneFrame(*r.eng, kFrame);
  }
  int inFlight = 0;
  for (Object* a : r.arrows) inFlight += a->getComponent<engine::Body3D>()->isKinematic() ? 0 : 1;
  state.counters["arrows_flying"] = inFlight;
}

void RangeFramePhysics(benchmark::State& state) { RangeFrame(state, false); }
void RangeFrameDrawn(benchmark::State& state) { RangeFrame(state, true); }
// Ten seconds of the range each run, whatever the machine: the range
// changes as it goes (targets knocked down and put back, arrows stuck), so a
// run of another length would average other frames.
BENCHMARK(RangeFramePhysics)->Unit(benchmark::kMillisecond)->Iterations(600);
BENCHMARK(RangeFrameDrawn)->Unit(benchmark::kMillisecond)->Iterations(600);

// The drawing's two halves on the same range, apart: cutting the solids
// into lit, projected, far-first faces, and filling those faces into a
// 1280x720 picture.
struct RangeSolids {
  Range r{kArrows + 10};
  engine::SolidFaces solids;
  RangeSolids() {
    engine::Render::of(*r.eng)->useOffscreen(1280, 720);
    r.hangTargets();
    r.fly();
    for (int i = 0; i < 60; ++i) {
      r.keepGoing(i);
      engine::runOneFrame(*r.eng, kFrame);
    }
  }
  void cut() {
    auto* render = engine::Render::of(*r.eng);
    engine::WorldView view(*render->painter(), *engine::Camera::main(*r.eng), render->width(), render->height());
    engine::collectSolids(*r.eng, view, solids);
  }
};

void RangeSolidsCut(benchmark::State& state) {
  RangeSolids s;
  for (auto _ : state) s.cut();
  state.counters["faces"] = static_cast<double>(s.solids.faces.size());
}
BENCHMARK(RangeSolidsCut)->Unit(benchmark::kMicrosecond);

void RangeSolidsFilled(benchmark::State& state) {
  RangeSolids s;
  s.cut();
  std::vector<uint32_t> picture(1280 * 720);
  for (auto _ : state) {
    engine::TriangleFill fill(picture.data(), 1280, 0, 0, 1280, 720);
    engine::fillSolids(fill, s.solids);
    benchmark::DoNotOptimize(picture.data());
  }
  state.counters["faces"] = static_cast<double>(s.solids.faces.size());
}
BENCHMARK(RangeSolidsFilled)->Unit(benchmark::kMicrosecond);

long long bulletBlocks() { return engine::bullet_memory::stats().blocksHandedOut; }
long long bulletHeap() { return engine::bullet_memory::stats().heapCalls; }

// A triple bow shooting as fast as it reloads, each volley a drag and a
// release, from the sixth second on. What a shot costs is what the frames
// make beyond the same frames with the bow left alone (the engine's own
// frame work allocates a little every frame, shots or not).
void ShotAllocations(benchmark::State& state) {
  Range r(150);
  Object& o = r.eng->createObject("Bow");
  o.transform().setPosition({-3.5f, 1.6f, 0});
  o.setActive(false);
  auto& bow = o.addComponent<TripleArrow>();
  bow.ArrowManager.reset(r.arrowsParent);
  bow.arrows = 1 << 30;
  o.setActive(true);
  auto* input = r.eng->subsystem<engine::Input>();
  auto* cam = engine::Camera::main(*r.eng);
  Vec3 s = cam->worldToScreenPoint({-6.5f, 2.1f, 0.6f});
  engine::Vec2 finger{s.x, cam->pixelHeight() - s.y};
  int phase = 0;
  long long shots = 0;
  auto frame = [&] {
    // Press, hold two frames, release, wait out the reload.
    if (phase == 0 && bow.LoadedArrows() == 3) input->pressPointer(finger), phase = 1;
    else if (phase >= 1 && phase < 3) ++phase;
    else if (phase == 3) input->releasePointer(), phase = 4, ++shots;
    else if (phase == 4) phase = 0;
    engine::runOneFrame(*r.eng, kFrame);
  };
  for (int i = 0; i < 60 * 5; ++i) frame();  // the pool's copies have all been round once
  long long before = gAllocations.load(), bulletBefore = bulletBlocks(), heapBefore = bulletHeap(), shotsBefore = shots;
  long long cBefore = gHeapCalls.load();
  int frames = 0;
  for (auto _ : state) frame(), ++frames;
  long long made = gAllocations.load() - before, shot = shots - shotsBefore, cMade = gHeapCalls.load() - cBefore;
  long long bulletMade = bulletBlocks() - bulletBefore, bulletHeapMade = bulletHeap() - heapBefore;
  // The same number of frames with nobody at the bow.
  for (int i = 0; i < 60 * 5; ++i) engine::runOneFrame(*r.eng, kFrame);
  long long idleBefore = gAllocations.load(), bulletIdleBefore = bulletBlocks(), heapIdleBefore = bulletHeap();
  long long cIdleBefore = gHeapCalls.load();
  for (int i = 0; i < frames; ++i) engine::runOneFrame(*r.eng, kFrame);
  long long idle = gAllocations.load() - idleBefore, bulletIdle = bulletBlocks() - bulletIdleBefore;
  long long bulletHeapIdle = bulletHeap() - heapIdleBefore, cIdle = gHeapCalls.load() - cIdleBefore;
  state.counters["shots"] = static_cast<double>(shot);
  state.counters["allocs_per_frame_idle"] = frames ? static_cast<double>(idle) / frames : 0.0;
  state.counters["heap_calls_per_frame_idle"] = frames ? static_cast<double>(cIdle) / frames : 0.0;
  state.counters["heap_calls_per_shot"] = shot ? static_cast<double>(cMade - cIdle) / static_cast<double>(shot) : 0.0;
  state.counters["allocs_per_shot"] = shot ? static_cast<double>(made - idle) / static_cast<double>(shot) : 0.0;
  state.counters["bullet_allocs_per_shot"] =
      shot ? static_cast<double>(bulletMade - bulletIdle) / static_cast<double>(shot) : 0.0;
  // Of those, the ones the pool had to take from the heap (already in allocs_per_shot).
  state.counters["bullet_heap_per_shot"] =
      shot ? static_cast<double>(bulletHeapMade - bulletHeapIdle) / static_cast<double>(shot) : 0.0;
}
BENCHMARK(ShotAllocations)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace
