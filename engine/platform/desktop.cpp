#include "engine/platform/desktop.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/input/input.h"
#include "engine/platform/focus_pause.h"
#include "engine/platform/frame_pacer.h"
#include "engine/platform/gl_probe.h"
#include "engine/render/render.h"

namespace engine {

namespace {

EventSink& eventSink() {
  static EventSink sink = [](Engine& e, const SDL_Event& ev) {
    if (Input* in = e.subsystem<Input>()) in->handleEvent(ev);
  };
  return sink;
}

std::string windowTitle(const Engine& e, const DesktopOptions& o) {
  if (!o.title.empty()) return o.title;
  const auto& cfg = e.config();
  if (cfg.is_object() && cfg.contains("title") && cfg["title"].is_string()) return cfg["title"].get<std::string>();
  return "Game";
}

void toggleFullscreen(SDL_Window* w) {
  bool full = (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (SDL_SetWindowFullscreen(w, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
    Log::warning(std::string("could not switch full screen: ") + SDL_GetError());
}

// The refresh rate of the display showing the window (0 when unknown).
int refreshRate(SDL_Window* w) {
  SDL_DisplayMode mode;
  int display = SDL_GetWindowDisplayIndex(w);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0) return mode.refresh_rate;
  return 0;
}

// The display holding the point, or -1.
int displayAt(int x, int y) {
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect r;
    if (SDL_GetDisplayBounds(i, &r) == 0 && x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h) return i;
  }
  return -1;
}

WindowPlace usableArea(int display, const WindowPlace& fallback) {
  SDL_Rect r;
  if (SDL_GetDisplayUsableBounds(display, &r) == 0 && r.w > 0 && r.h > 0) return {r.x, r.y, r.w, r.h};
  if (SDL_GetDisplayBounds(display, &r) == 0 && r.w > 0 && r.h > 0) return {r.x, r.y, r.w, r.h};
  return fallback;
}

WindowPlace currentPlace(SDL_Window* w) {
  WindowPlace p;
  SDL_GetWindowPosition(w, &p.x, &p.y);
  SDL_GetWindowSize(w, &p.w, &p.h);
  return p;
}

bool isFullscreen(SDL_Window* w) { return (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

void rememberPlace(Prefs& prefs, const WindowPlace& windowed, bool fullscreen) {
  prefs.setInt(kWindowXKey, windowed.x);
  prefs.setInt(kWindowYKey, windowed.y);
  prefs.setInt(kWindowWidthKey, windowed.w);
  prefs.setInt(kWindowHeightKey, windowed.h);
  prefs.setInt(kWindowFullScreenKey, fullscreen ? 1 : 0);
  prefs.save();
}

}  // namespace

WindowPlace fitWindow(const WindowPlace& usable, const WindowFrame& frame, WindowPlace wanted, bool keepPosition) {
  const int roomW = std::max(1, usable.w - frame.left - frame.right);
  const int roomH = std::max(1, usable.h - frame.top - frame.bottom);
  WindowPlace out = wanted;
  out.w = std::max(1, wanted.w);
  out.h = std::max(1, wanted.h);
  if (out.w > roomW || out.h > roomH) {
    const double scale = std::min(static_cast<double>(roomW) / out.w, static_cast<double>(roomH) / out.h);
    out.w = std::clamp(static_cast<int>(out.w * scale), 1, roomW);
    out.h = std::clamp(static_cast<int>(out.h * scale), 1, roomH);
  }
  const int minX = usable.x + frame.left, maxX = usable.x + usable.w - frame.right - out.w;
  const int minY = usable.y + frame.top, maxY = usable.y + usable.h - frame.bottom - out.h;
  if (keepPosition) {
    out.x = std::clamp(wanted.x, minX, std::max(minX, maxX));
    out.y = std::clamp(wanted.y, minY, std::max(minY, maxY));
  } else {
    out.x = minX + std::max(0, maxX - minX) / 2;
    out.y = minY + std::max(0, maxY - minY) / 2;
  }
  return out;
}

WindowPath askedWindowPath(WindowPath options) {
  if (options != WindowPath::Auto) return options;
  WindowPath path = WindowPath::Auto;
  if (const char* v = std::getenv("GAME_WINDOW_RENDERER"); v && *v) {
    if (windowPathNamed(v, path)) return path;
    Log::warning(std::string("GAME_WINDOW_RENDERER should be auto, software or accelerated, not '") + v + "'");
  }
  // A driver named for SDL's renderer is the one wanted.
  if (const char* v = std::getenv("SDL_RENDER_DRIVER"); v && *v)
    return std::string(v) == "software" ? WindowPath::Software : WindowPath::Accelerated;
  return WindowPath::Auto;
}

WindowPath settleWindowPath(WindowPath asked) {
  if (asked != WindowPath::Auto) return asked;
  const char* video = std::getenv("SDL_VIDEODRIVER");
  if (video && (std::string(video) == "dummy" || std::string(video) == "offscreen")) return WindowPath::Accelerated;
  const std::string gl = probeGlRenderer();
  const WindowPath path = chooseWindowPath(asked, gl);
  if (path == WindowPath::Software)
    Log::info("the GL driver (" + gl + ") rasterises on the processor: the window is drawn in software");
  return path;
}

void setEventSink(EventSink sink) { eventSink() = std::move(sink); }

void runOneFrame(Engine& engine, float realDt) { engine.runFrame(realDt); }

int runDesktop(Engine& engine, const DesktopOptions& options) {
  // Settled already when the run started (see settleWindowPath); asked here
  // only by a caller that left it to the loop.
  const WindowPath path = settleWindowPath(askedWindowPath(options.windowPath));
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::error(std::string("could not start the video system: ") + SDL_GetError());
    return 1;
  }
  // Gamepads are optional: without the subsystem the game still plays.
  bool pads = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  // The last run's place, unless the command line names a size; either is
  // fitted to the display it opens on, so no part of the game is off screen.
  Prefs& prefs = engine.prefs();
  const bool stored = !options.sizeGiven && prefs.hasKey(kWindowWidthKey) && prefs.hasKey(kWindowHeightKey);
  WindowPlace wanted{0, 0, std::max(options.width, 64), std::max(options.height, 64)};
  bool keepPosition = false;
  if (stored) {
    wanted.w = std::max(prefs.getInt(kWindowWidthKey), 64);
    wanted.h = std::max(prefs.getInt(kWindowHeightKey), 64);
    if (prefs.hasKey(kWindowXKey) && prefs.hasKey(kWindowYKey)) {
      wanted.x = prefs.getInt(kWindowXKey);
      wanted.y = prefs.getInt(kWindowYKey);
      keepPosition = true;
    }
  }
  const bool fullscreen = options.fullscreen || (stored && prefs.getInt(kWindowFullScreenKey) != 0);
  int display = keepPosition ? displayAt(wanted.x + wanted.w / 2, wanted.y + wanted.h / 2) : 0;
  if (display < 0) display = 0, keepPosition = false;  // that display is gone
  const WindowPlace usable = usableArea(display, {0, 0, wanted.w, wanted.h});
  WindowPlace place = fitWindow(usable, {}, wanted, keepPosition);

  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  SDL_Window* window =
      SDL_CreateWindow(windowTitle(engine, options).c_str(), place.x, place.y, place.w, place.h, flags);
  if (!window) {
    Log::error(std::string("could not open the window: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return 1;
  }
  // The frame is known once the window is on screen; a window that no longer
  // fits with it is made to.
  WindowFrame frame;
  if (SDL_GetWindowBordersSize(window, &frame.top, &frame.left, &frame.bottom, &frame.right) == 0 &&
      (frame.top || frame.left || frame.bottom || frame.right)) {
    WindowPlace framed = fitWindow(usable, frame, place, true);
    if (framed.w != place.w || framed.h != place.h) SDL_SetWindowSize(window, framed.w, framed.h);
    if (framed.x != place.x || framed.y != place.y) SDL_SetWindowPosition(window, framed.x, framed.y);
    place = framed;
  }
  if (fullscreen) toggleFullscreen(window);
  WindowPlace windowed = place;  // kept while in full screen, for the next run
  SDL_SetWindowMinimumSize(window, 320, 240);
  Render* render = Render::of(engine);
  // Presenting waits for the display unless the game switches that off; the
  // pacer keeps a frame rate the game asks for either way.
  if (render && !render->attachWindow(window, true, path)) render = nullptr;
  if (render && options.screenshotFrame > 0) render->requestScreenshot(options.screenshotFrame, options.screenshotFile);
  if (Input* in = engine.subsystem<Input>()) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    in->setWindowSize(w, h);
  }

  bool focused = true;
  bool minimized = false;
  bool paused = false;  // the focus went away and the game was asked to pause
  bool closing = false;
  int frames = 0;
  FramePacer pacer;
  VsyncWatch vsyncWatch;
  uint64_t freq = SDL_GetPerformanceFrequency();
  uint64_t last = SDL_GetPerformanceCounter();
  while (!closing && !engine.quitRequested()) {
    bool exposed = false;
    bool leaving = false;   // the focus went away during these events (it may be back already)
    bool regained = false;  // shown, restored or focused again
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
      if (ev.type == SDL_QUIT) closing = true;
      if (ev.type == SDL_KEYDOWN && ev.key.keysym.sym == SDLK_F11 && !ev.key.repeat) toggleFullscreen(window);
      if (ev.type == SDL_WINDOWEVENT) {
        switch (ev.window.event) {
          case SDL_WINDOWEVENT_FOCUS_LOST: focused = false, leaving = true; break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: focused = true, regained = true; break;
          case SDL_WINDOWEVENT_MINIMIZED: minimized = true, leaving = true; break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED: minimized = false, regained = true; break;
          case SDL_WINDOWEVENT_SHOWN: regained = true; break;
          case SDL_WINDOWEVENT_EXPOSED: exposed = true; break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            exposed = true;
            if (!isFullscreen(window)) windowed = currentPlace(window);
            break;
          case SDL_WINDOWEVENT_MOVED:
            if (!isFullscreen(window)) windowed = currentPlace(window);
            break;
          case SDL_WINDOWEVENT_CLOSE: closing = true; break;
          default: break;
        }
      }
      eventSink()(engine, ev);
    }
    if (closing) break;
    // What the window showed may be gone (uncovered, resized, back in
    // front): the next frame is drawn even if it looks like the last one.
    if ((exposed || regained) && render) render->redrawNextFrame();
    if (leaving && !paused) {
      // The player comes back to the pause page and resumes on purpose; a
      // replay plays on as it was recorded.
      paused = true;
      Input* in = engine.subsystem<Input>();
      if (!(in && in->replaying()) && pauseForFocusLoss(engine) && render) render->drawNow();
    }
    if (focused && !minimized) paused = false;
    if (!focused || minimized) {
      // Paused: no frame advances and no time passes for the game; the last
      // picture is drawn again when the window needs it.
      if (exposed && render) render->drawNow();
      SDL_WaitEventTimeout(nullptr, 100);
      last = SDL_GetPerformanceCounter();
      pacer.reset();
      continue;
    }
    uint64_t now = SDL_GetPerformanceCounter();
    const double took = static_cast<double>(now - last) / static_cast<double>(freq);
    float dt = static_cast<float>(took);
    last = now;
    const int refresh = refreshRate(window);
    const bool vsyncTaken = render && render->vsync();
    if (vsyncTaken && vsyncWatch.observe(took, refresh))
      Log::info("presenting does not wait for the display (a frame every " +
                std::to_string(static_cast<int>(vsyncWatch.medianSeconds() * 1000 + 0.5)) + " ms on a " +
                std::to_string(refresh > 0 ? refresh : 60) + " Hz display): frames are paced by sleeping");
    // A replay steps by the recorded frame times, so it stays frame-exact in a window.
    Input* input = engine.subsystem<Input>();
    if (input && input->replaying()) dt = input->replayFrameTime();
    runOneFrame(engine, std::clamp(dt, 0.0f, 1.0f));
    ++frames;
    if (options.maxFrames > 0 && frames >= options.maxFrames) break;
    pacer.wait(pacingRate(engine.time().targetFrameRate, refresh, vsyncTaken && vsyncWatch.waits()));
  }

  if (!isFullscreen(window)) windowed = currentPlace(window);
  rememberPlace(prefs, windowed, isFullscreen(window));
  if (render) render->detachWindow();
  SDL_DestroyWindow(window);
  if (pads) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  return 0;
}

int runHeadless(Engine& engine, int frames) { return runHeadless(engine, frames, DesktopOptions{}); }

int runHeadless(Engine& engine, int frames, const DesktopOptions& options) {
  Render* render = Render::of(engine);
  if (render && options.screenshotFrame > 0) render->requestScreenshot(options.screenshotFrame, options.screenshotFile);
  int limit = frames;
  if (limit < 0 && options.maxFrames > 0) limit = options.maxFrames;
  // A replay steps by the recorded frame times, so a recording made in a window plays back the same.
  Input* input = engine.subsystem<Input>();
  for (int i = 0; (limit < 0 || i < limit) && !engine.quitRequested(); ++i)
    runOneFrame(engine, input && input->replaying() ? input->replayFrameTime() : 1.0f / 60.0f);
  return 0;
}

}  // namespace engine
