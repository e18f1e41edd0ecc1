// The engine's frame cost with many objects as the game runs them (every
// module the game links is in, so drawing's and the UI's share of the frame
// shows), tearing a scene down, switching levels, a level's demo replayed,
// and loading a scene file.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "engine/content/scene_builder.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/platform/desktop.h"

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

// A mover whose routine waits half a second and repeats; each starts at its
// own frame, so a frame sees a few routines fire rather than all at once.
class SpreadMover : public Component {
public:
  int startFrame = 0;
  int ticks = 0;
  void onUpdate() override { transform().translate({time().deltaTime, 0, 0}); }
  Routine Tick() {
    co_await wait(static_cast<float>(startFrame) / 60.0f);
    for (;;) {
      co_await wait(0.5);
      ++ticks;
    }
  }
  void onStart() override { startRoutine(Tick(), "Tick"); }
};
static Registration<SpreadMover> spreadReg("BenchSpreadMover", [](auto&) {});

using Clock = std::chrono::steady_clock;

double usSince(Clock::time_point t) { return std::chrono::duration<double, std::micro>(Clock::now() - t).count(); }

// Median and spread (10th and 90th percentiles) of the timed frames or runs, in
// microseconds.
void reportFrames(benchmark::State& state, std::vector<double>& us) {
  if (us.empty()) return;
  state.counters["p10_us"] = bench::percentile(us, 0.1);
  state.counters["median_us"] = bench::percentile(us, 0.5);
  state.counters["p90_us"] = bench::percentile(us, 0.9);
}

// Beside the scene of n movers runs an engine with no objects at all, its
// frames taken in turn with the scene's, so that the cost the objects add
// (the median frame less the empty engine's median frame, per object) is
// read on the same machine at the same moment; every subsystem's fixed share
// of a frame is in the empty one.
void BM_FrameSpreadRoutines(benchmark::State& state) {
  Engine empty(quiet());
  empty.runFrames(2);
  Engine e(quiet());
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) e.createObject(objectName(i)).addComponent<SpreadMover>().startFrame = i % 30;
  e.runFrames(2);
  std::vector<double> us, emptyUs;
  for (auto _ : state) {
    auto t0 = Clock::now();
    empty.runFrame(1.0f / 60.0f);
    emptyUs.push_back(usSince(t0));
    auto t = Clock::now();
    e.runFrame(1.0f / 60.0f);
    double d = usSince(t);
    us.push_back(d);
    state.SetIterationTime(d / 1e6);
  }
  if (us.empty()) return;
  const double emptyMedian = bench::percentile(emptyUs, 0.5);
  reportFrames(state, us);
  state.counters["empty_frame_us"] = emptyMedian;
  state.counters["ns_per_object"] = state.counters["median_us"] * 1000.0 / n;
  state.counters["added_ns_per_object"] = (state.counters["median_us"] - emptyMedian) * 1000.0 / n;
}
BENCHMARK(BM_FrameSpreadRoutines)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Tearing down a scene of n objects, each with a running routine and a child:
// the switch to an empty scene, timed alone.
void BM_Teardown(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  bench::TempDir dir("bench_core_teardown");
  auto empty = dir.path() / "Empty.json";
  std::ofstream(empty) << nlohmann::json{{"name", "Empty"}, {"objects", nlohmann::json::array()}}.dump();
  Engine e(quiet());
  std::vector<double> us;
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) {
      Object& o = e.createObject(objectName(i));
      o.addComponent<SpreadMover>().startFrame = i % 30;
      e.createObject("child", &o);
    }
    e.runFrames(2);
    auto t = Clock::now();
    if (!e.loadSceneFile(empty)) state.SkipWithError("the empty scene did not load");
    double d = usSince(t);
    us.push_back(d);
    state.SetIterationTime(d / 1e6);
  }
  reportFrames(state, us);
}
BENCHMARK(BM_Teardown)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

const std::filesystem::path kContent = std::filesystem::path(GAME_SOURCE_DIR) / "content";

// Level1.1's win demo replayed headless (no picture drawn), every frame timed.
void BM_Level11WinDemo(benchmark::State& state) {
  Log::setEcho(false);
  std::vector<double> us;
  for (auto _ : state) {
    Engine e(EngineOptions{kContent, true, false});
    auto* input = e.subsystem<Input>();
    std::string scene = input->startReplay(kContent / "demos" / "Level1.1-win.rec");
    if (!e.loadScene(scene)) {
      state.SkipWithError("the demo's scene did not load");
      break;
    }
    // The first frames load the level; the demo's own frames follow.
    for (int i = 0; i < 3; ++i) runOneFrame(e, 1.0f / 60.0f);
    double total = 0;
    for (int i = 0; i < 60 * 150 && !e.quitRequested(); ++i) {
      auto t = Clock::now();
      runOneFrame(e, 1.0f / 60.0f);
      double d = usSince(t);
      total += d;
      us.push_back(d);
    }
    state.SetIterationTime(total / 1e6);
  }
  reportFrames(state, us);
  state.counters["frames"] = static_cast<double>(us.size());
}
BENCHMARK(BM_Level11WinDemo)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The frame that makes the switch, in a function of its own so that a
// profiler can count it alone (callgrind --toggle-collect='*switchFrame*').
[[gnu::noinline]] void switchFrame(Engine& e) { runOneFrame(e, 1.0f / 60.0f); }

// The page faults this thread has taken (memory touched for the first time,
// each a trip into the kernel): a cost that instruction counts do not show.
long minorFaults() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return u.ru_minflt;
}

// Plays Level1.1 for half a second, asks for Level1.2 and times the frame
// that makes the switch, with the page faults it takes. With `pauseFirst`
// the machine gets 0.2 s of wall time before the switch, as a player plays a
// level far longer than these frames take: what the switch reads that the
// level's frames do not (the next scene's parsed file, the templates, the
// builder's own code) has then left the processor's caches, as in the game.
bool timeSwitchFrame(benchmark::State& state, Engine& e, bool pauseFirst, std::vector<double>& us,
                     std::vector<double>& faults) {
  e.loadScene("Level1.1");
  for (int i = 0; i < 30; ++i) runOneFrame(e, 1.0f / 60.0f);
  if (pauseFirst) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  e.loadScene("Level1.2");
  const long faultsBefore = minorFaults();
  auto t = Clock::now();
  switchFrame(e);
  double d = usSince(t);
  faults.push_back(static_cast<double>(minorFaults() - faultsBefore));
  us.push_back(d);
  state.SetIterationTime(d / 1e6);
  if (e.activeScene().name() == "Level1.2") return true;
  state.SkipWithError("the switch did not happen in its frame");
  return false;
}

// The frame that replaces Level1.1 with Level1.2, again and again in one run
// (as a player's second and later visits do); argument 1: after the pause.
void BM_SwitchLevel11To12(benchmark::State& state) {
  Log::setEcho(false);
  Engine e(EngineOptions{kContent, true, false});
  std::vector<double> us, faults;
  for (auto _ : state)
    if (!timeSwitchFrame(state, e, state.range(0) != 0, us, faults)) break;
  reportFrames(state, us);
  if (!faults.empty()) state.counters["faults"] = bench::percentile(faults, 0.5);
}
BENCHMARK(BM_SwitchLevel11To12)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The first switch from Level1.1 to Level1.2 of a run: a new engine each
// time, so Level1.2's file, the templates only it places and its assets are
// met for the first time. The first argument 1: the engine reads the next
// scene ahead, as the game does; the second 1: the pause before the switch
// (which also gives the reader ahead its time). Compare read ahead or not
// with the same pause: without it the switch finds its caches warm.
void BM_FirstSwitchLevel11To12(benchmark::State& state) {
  Log::setEcho(false);
  const bool ahead = state.range(0) != 0;
  std::vector<double> us, faults;
  for (auto _ : state) {
    Engine e(EngineOptions{kContent, true, false});
    e.readScenesAhead(ahead);
    if (!timeSwitchFrame(state, e, state.range(1) != 0, us, faults)) break;
  }
  reportFrames(state, us);
  if (!faults.empty()) state.counters["faults"] = bench::percentile(faults, 0.5);
}
BENCHMARK(BM_FirstSwitchLevel11To12)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace
