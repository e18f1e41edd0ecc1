// The two ways the game runs: the desktop loop (an SDL2 window, full screen
// on F11, frames paced to the target frame rate, paused while the window has
// lost focus) and the headless loop (a fixed number of 1/60 s frames with no
// window). Both step the engine through the same frame function.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

union SDL_Event;

namespace engine {

class Engine;

struct DesktopOptions {
  int width = 1280;
  int height = 720;
  std::string title;      // empty: content/config.json "title", else "Game"
  bool fullscreen = false;
  int maxFrames = 0;      // stop after this many frames; 0 runs until quit
  // Saves a PNG of the screen after this frame (0: none).
  int64_t screenshotFrame = 0;
  std::filesystem::path screenshotFile;
};

// Where the loop hands every SDL event (the input subsystem's reader by default).
using EventSink = std::function<void(Engine&, const SDL_Event&)>;
void setEventSink(EventSink sink);

// The frame both loops run: advances the engine by `realDt` seconds.
void runOneFrame(Engine& engine, float realDt);

// Runs until the window closes or the game quits; returns the exit code.
int runDesktop(Engine& engine, const DesktopOptions& options = {});
// Runs `frames` frames without a window, or until the game quits when
// `frames` is negative (a replay ends by quitting).
int runHeadless(Engine& engine, int frames);
int runHeadless(Engine& engine, int frames, const DesktopOptions& options);

}  // namespace engine
