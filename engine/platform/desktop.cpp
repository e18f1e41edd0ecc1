#include "engine/platform/desktop.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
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

// Waits for the next frame's turn when the game asks for a frame rate.
class FramePacer {
public:
  void wait(int targetFrameRate) {
    uint64_t freq = SDL_GetPerformanceFrequency();
    uint64_t now = SDL_GetPerformanceCounter();
    if (targetFrameRate <= 0) {
      next_ = now;
      return;
    }
    uint64_t period = freq / static_cast<uint64_t>(targetFrameRate);
    if (next_ == 0 || now > next_ + period) next_ = now;  // started, or fell behind: no catching up
    next_ += period;
    while (true) {
      now = SDL_GetPerformanceCounter();
      if (now >= next_) break;
      uint64_t left = (next_ - now) * 1000 / freq;
      // Sleep while a whole millisecond is left; the last part is too short to sleep through reliably.
      if (left >= 2) SDL_Delay(static_cast<Uint32>(left - 1));
      else SDL_Delay(0);
    }
  }
  void reset() { next_ = 0; }

private:
  uint64_t next_ = 0;
};

}  // namespace

void setEventSink(EventSink sink) { eventSink() = std::move(sink); }

void runOneFrame(Engine& engine, float realDt) { engine.runFrame(realDt); }

int runDesktop(Engine& engine, const DesktopOptions& options) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::error(std::string("could not start the video system: ") + SDL_GetError());
    return 1;
  }
  // Gamepads are optional: without the subsystem the game still plays.
  bool pads = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Window* window = SDL_CreateWindow(windowTitle(engine, options).c_str(), SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, std::max(options.width, 64),
                                        std::max(options.height, 64), flags);
  if (!window) {
    Log::error(std::string("could not open the window: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return 1;
  }
  SDL_SetWindowMinimumSize(window, 320, 240);
  Render* render = Render::of(engine);
  int rate = engine.time().targetFrameRate;
  // A frame rate the game asks for is kept by our own pacing; vsync would fight it.
  if (render && !render->attachWindow(window, rate <= 0)) render = nullptr;
  if (render && options.screenshotFrame > 0) render->requestScreenshot(options.screenshotFrame, options.screenshotFile);
  if (Input* in = engine.subsystem<Input>()) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    in->setWindowSize(w, h);
  }

  bool focused = true;
  bool minimized = false;
  bool closing = false;
  int frames = 0;
  FramePacer pacer;
  uint64_t freq = SDL_GetPerformanceFrequency();
  uint64_t last = SDL_GetPerformanceCounter();
  while (!closing && !engine.quitRequested()) {
    bool exposed = false;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
      if (ev.type == SDL_QUIT) closing = true;
      if (ev.type == SDL_KEYDOWN && ev.key.keysym.sym == SDLK_F11 && !ev.key.repeat) toggleFullscreen(window);
      if (ev.type == SDL_WINDOWEVENT) {
        switch (ev.window.event) {
          case SDL_WINDOWEVENT_FOCUS_LOST: focused = false; break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: focused = true; break;
          case SDL_WINDOWEVENT_MINIMIZED: minimized = true; break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED: minimized = false; break;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED: exposed = true; break;
          case SDL_WINDOWEVENT_CLOSE: closing = true; break;
          default: break;
        }
      }
      eventSink()(engine, ev);
    }
    if (closing) break;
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
    float dt = static_cast<float>(static_cast<double>(now - last) / static_cast<double>(freq));
    last = now;
    // A replay steps by the recorded frame times, so it stays frame-exact in a window.
    Input* input = engine.subsystem<Input>();
    if (input && input->replaying()) dt = input->replayFrameTime();
    runOneFrame(engine, std::clamp(dt, 0.0f, 1.0f));
    ++frames;
    if (options.maxFrames > 0 && frames >= options.maxFrames) break;
    int wanted = engine.time().targetFrameRate;
    if (render && (wanted > 0) != (rate > 0)) render->setVsync(wanted <= 0);
    rate = wanted;
    pacer.wait(rate);
  }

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
