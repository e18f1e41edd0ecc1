// The game in a real window, as a player runs it: frames per second in full
// screen at 1920x1080 in a level (playing, and with its pause page open),
// the share of one core the main menu takes in a 1280x720 window, and the
// resident memory of a level in that window. Needs a display: run it under
// `xvfb-run -s "-screen 0 1920x1080x24"` (bench/run_window_bench.sh runs each
// figure in a process of its own). Each session is a fixed number of frames
// of the desktop loop, paced as the game paces itself (60 frames per second,
// vsync off as the boot scene asks); CPU time counts every thread of the
// process, a software GL's drawing threads included; the loop's share is
// the game's own thread alone (what remains of it with a real GPU). A frame
// that looks exactly like the one before is not drawn again: "fps" counts
// the loop's frames, "drawn_fps" those drawn, and the draw calls and pixels
// (bounding boxes of the calls, blended or written straight) are per frame
// drawn, so that the rasteriser's work can be compared without the clock.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/platform/desktop.h"
#include "engine/platform/focus_pause.h"
#include "engine/render/render.h"

namespace {

constexpr int kFrames = 300;

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// CPU time of the calling thread alone: the game's own loop, without the
// drawing threads a software GL runs beside it.
double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double residentMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      double kb = 0;
      status >> kb;
      return kb / 1024;
    }
    status.ignore(1 << 12, '\n');
  }
  return 0;
}

// Resident memory of the GL driver's code and data (Mesa's LLVM and its
// software GL), from the process's own map: none when it was never loaded.
double glDriverMegabytes() {
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool driver = false;
  double kb = 0;
  while (std::getline(smaps, line)) {
    const std::string first = line.substr(0, line.find(' '));
    if (first.empty()) continue;
    if (first.back() != ':') {  // a mapping's first line: addresses, ..., its file
      driver = line.find("libLLVM") != std::string::npos || line.find("_dri.so") != std::string::npos ||
               line.find("libgallium") != std::string::npos || line.find("libGLX_mesa") != std::string::npos;
    } else if (driver && first == "Rss:") {
      kb += std::stod(line.substr(4));
    }
  }
  return kb / 1024;
}

// Opens the scene's pause page at a given frame, as leaving the window would.
struct PauseAt : engine::Component {
  int64_t frame = 0;
  void onUpdate() override {
    if (time().frameCount == frame) engine::pauseForFocusLoss(engine());
  }
};

struct Session {
  double fps = 0, cpuShare = 0, loopCpuShare = 0, cpuMsPerFrame = 0, residentMB = 0;
  double drawnFps = 0, drawCalls = 0, blendedMpx = 0, opaqueMpx = 0, shapeCacheMB = 0;
  double presentedMpx = 0, partialShare = 0, glDriverMB = 0;
  // The longest wall time between two frames measured, and the frames that
  // came more than 25 ms after the one before (a beat of 60 Hz missed).
  double worstFrameMs = 0, lateFrames = 0;
  std::string driver;
};

// `scene` is a scene's name, or a recorded demo (a .rec file in
// content/demos) to be replayed from its scene, so that the level is played.
Session play(engine::WindowPath path, const std::string& scene, int width, int height, bool fullscreen,
             int64_t pauseFrame = 0) {
  engine::EngineOptions o;
  o.headless = false;
  o.echoLog = false;
  engine::Engine e(o);
  Session s;
  std::string first = scene;
  if (scene.ends_with(".rec")) {
    auto* input = e.subsystem<engine::Input>();
    if (!input) return s;
    first = input->startReplay(std::filesystem::path(GAME_SOURCE_DIR) / "content" / "demos" / scene, false);
  }
  if (!e.loadScene(first)) return s;
  // What the boot scene's frame-rate keeper asks of every later scene.
  e.time().targetFrameRate = 60;
  if (auto* render = engine::Render::of(e)) render->setVsync(false);
  if (pauseFrame > 0) {
    auto& hook = e.createObject("PauseAt").addComponent<PauseAt>();
    hook.frame = pauseFrame;
    e.dontDestroyOnLoad(hook.object());
  }
  engine::DesktopOptions d;
  d.width = width;
  d.height = height;
  d.sizeGiven = true;
  d.fullscreen = fullscreen;
  d.maxFrames = kFrames;
  d.windowPath = path;
  // The first frames open the window and build the scene; the figures are of the frames after.
  const auto wall0 = std::chrono::steady_clock::now();
  const double cpu0 = cpuSeconds();
  const double loop0 = threadCpuSeconds();
  // Taken at the frames' own updates, from frame 30 to the last one: not
  // the window's opening, nor its closing (leaving full screen alone takes
  // about a tenth of a second under Xvfb, which would count as frames lost).
  int64_t startFrame = -1, endFrame = -1;
  double startWall = 0, startCpu = 0, startLoop = 0, endWall = 0, endCpu = 0, endLoop = 0;
  engine::Render::FrameStats startStats, endStats;
  struct Clock : engine::Component {
    std::function<void()> fn;
    void onUpdate() override { fn(); }
  };
  auto& clock = e.createObject("Clock").addComponent<Clock>();
  e.dontDestroyOnLoad(clock.object());
  auto lastTick = std::chrono::steady_clock::now();
  clock.fn = [&] {
    const auto tick = std::chrono::steady_clock::now();
    const double wallNow = std::chrono::duration<double>(tick - wall0).count();
    if (startFrame >= 0) {
      const double ms = std::chrono::duration<double, std::milli>(tick - lastTick).count();
      s.worstFrameMs = std::max(s.worstFrameMs, ms);
      s.lateFrames += ms > 25 ? 1 : 0;
      endFrame = e.time().frameCount;
      endWall = wallNow;
      endCpu = cpuSeconds() - cpu0;
      endLoop = threadCpuSeconds() - loop0;
      // The most the process holds while it runs, looked at now and then.
      if (endFrame % 30 == 0) s.residentMB = std::max(s.residentMB, residentMegabytes());
      if (auto* render = engine::Render::of(e)) endStats = render->frameStats();
    }
    lastTick = tick;
    if (e.time().frameCount == 30) {
      startFrame = e.time().frameCount;
      startWall = wallNow;
      startCpu = cpuSeconds() - cpu0;
      startLoop = threadCpuSeconds() - loop0;
      if (auto* render = engine::Render::of(e)) startStats = render->frameStats();
    }
    if (auto* render = engine::Render::of(e)) {
      s.driver = render->driver();
      if (auto* p = render->painter()) s.shapeCacheMB = static_cast<double>(p->shapeCacheStats().bytes) / (1 << 20);
    }
  };
  engine::runDesktop(e, d);
  const double wall = endWall - startWall;
  const double cpu = endCpu - startCpu;
  const double loop = endLoop - startLoop;
  const double frames = static_cast<double>(endFrame - startFrame);
  if (startFrame < 0 || frames <= 0 || wall <= 0) return s;
  s.fps = frames / wall;
  s.cpuShare = cpu / wall;
  s.loopCpuShare = loop / wall;
  s.cpuMsPerFrame = cpu * 1000 / frames;
  s.glDriverMB = glDriverMegabytes();
  // Each update sees the frames drawn before it: frames 30 to the last one's predecessor.
  const double drawn = static_cast<double>(endStats.drawn - startStats.drawn);
  s.drawnFps = drawn / wall;
  if (drawn > 0) {
    s.drawCalls = static_cast<double>(endStats.drawnCalls - startStats.drawnCalls) / drawn;
    s.blendedMpx = (endStats.blendedPixels - startStats.blendedPixels) / drawn / 1e6;
    s.opaqueMpx = (endStats.opaquePixels - startStats.opaquePixels) / drawn / 1e6;
    s.presentedMpx = (endStats.presentedPixels - startStats.presentedPixels) / drawn / 1e6;
    s.partialShare = static_cast<double>(endStats.partial - startStats.partial) / drawn;
  }
  return s;
}

void report(benchmark::State& state, const Session& s) {
  if (s.fps <= 0) {
    state.SkipWithError("the session did not run (no display?)");
    return;
  }
  state.counters["fps"] = s.fps;
  state.counters["cpu_share"] = s.cpuShare;
  state.counters["loop_cpu_share"] = s.loopCpuShare;
  state.counters["cpu_ms_per_frame"] = s.cpuMsPerFrame;
  state.counters["resident_MB"] = s.residentMB;
  state.counters["drawn_fps"] = s.drawnFps;
  state.counters["draw_calls"] = s.drawCalls;
  state.counters["blended_Mpx"] = s.blendedMpx;
  state.counters["opaque_Mpx"] = s.opaqueMpx;
  state.counters["shape_cache_MB"] = s.shapeCacheMB;
  state.counters["presented_Mpx"] = s.presentedMpx;
  state.counters["partial_share"] = s.partialShare;
  state.counters["gl_driver_MB"] = s.glDriverMB;
  state.counters["worst_frame_ms"] = s.worstFrameMs;
  state.counters["late_frames"] = s.lateFrames;
  state.SetLabel(s.driver);
}

using engine::WindowPath;

// Each figure twice, a process of its own each (see run_window_bench.sh):
// through SDL's accelerated renderer, and in software into the window's
// pixels with only the changed rectangles drawn and presented.
void LevelFullScreen1080p(benchmark::State& state, WindowPath path) {
  for (auto _ : state) report(state, play(path, "Level1.1", 1920, 1080, true));
}

// Played as the win demo plays it: the hero runs, jumps and fights all along.
void LevelPlayedFullScreen1080p(benchmark::State& state, WindowPath path) {
  for (auto _ : state) report(state, play(path, "Level1.1-win.rec", 1920, 1080, true));
}

void LevelPausedFullScreen1080p(benchmark::State& state, WindowPath path) {
  for (auto _ : state) report(state, play(path, "Level1.1", 1920, 1080, true, 20));
}

// The pause page over a level that stands still: the whole process's CPU.
void LevelPausedWindowed(benchmark::State& state, WindowPath path) {
  for (auto _ : state) report(state, play(path, "Level1.1", 1280, 720, false, 20));
}

void MainMenuWindowed(benchmark::State& state, WindowPath path) {
  for (auto _ : state) report(state, play(path, "MainMenu", 1280, 720, false));
}

void LevelWindowedResident(benchmark::State& state, WindowPath path) {
  for (auto _ : state) report(state, play(path, "Level1.1", 1280, 720, false));
}

#define WINDOW_FIGURE(fn)                                                                               \
  BENCHMARK_CAPTURE(fn, accelerated, WindowPath::Accelerated)->Iterations(1)->Unit(benchmark::kSecond); \
  BENCHMARK_CAPTURE(fn, software, WindowPath::Software)->Iterations(1)->Unit(benchmark::kSecond)

WINDOW_FIGURE(LevelFullScreen1080p);
WINDOW_FIGURE(LevelPlayedFullScreen1080p);
WINDOW_FIGURE(LevelPausedFullScreen1080p);
WINDOW_FIGURE(LevelPausedWindowed);
WINDOW_FIGURE(MainMenuWindowed);
WINDOW_FIGURE(LevelWindowedResident);

}  // namespace
