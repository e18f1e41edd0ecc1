// The two ways the game runs: the desktop loop (an SDL2 window, full screen
// on F11, frames paced to the target frame rate, paused while the window has
// lost focus) and the headless loop (a fixed number of 1/60 s frames with no
// window). Both step the engine through the same frame function.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/render/render.h"

union SDL_Event;

namespace engine {

class Engine;

struct DesktopOptions {
  // The window's size inside its frame; the stored size of the last run is
  // used instead unless `sizeGiven`. Either is made smaller (same shape) when
  // it does not fit the display's usable area.
  int width = 1280;
  int height = 720;
  bool sizeGiven = false;
  std::string title;      // empty: content/config.json "title", else "Game"
  bool fullscreen = false;
  int maxFrames = 0;      // stop after this many frames; 0 runs until quit
  // Saves a PNG of the screen after this frame (0: none).
  int64_t screenshotFrame = 0;
  std::filesystem::path screenshotFile;
  // How the window is drawn. `Auto` leaves it to the environment
  // (GAME_WINDOW_RENDERER=auto|software|accelerated; SDL_RENDER_DRIVER naming
  // a driver), else to the GL driver: software where it rasterises on the
  // processor.
  WindowPath windowPath = WindowPath::Auto;
};

// What `options` and the environment ask for (`Auto` when neither does).
WindowPath askedWindowPath(WindowPath options);
// The path the window takes on this machine: `asked` unless it is `Auto`,
// else the one the GL driver's name calls for, the driver being asked in a
// child process so this one never loads it. Called first thing in a run,
// before the engine starts a thread of its own (its sound device's, its scene
// reader's), and its answer handed to runDesktop in `windowPath`.
WindowPath settleWindowPath(WindowPath asked);

// A window's place on the desktop, inside its frame.
struct WindowPlace {
  int x = 0, y = 0, w = 0, h = 0;
};
// Frame sizes around the window's inside (title bar on top, as the window
// manager draws them).
struct WindowFrame {
  int top = 0, left = 0, bottom = 0, right = 0;
};

// Where a window of `wanted` size goes on a display whose usable area (no
// panels or docks) is `usable`: as wanted when it fits with its frame, else
// made smaller with its shape kept; at `wanted`'s position when `keepPosition`
// and it lies wholly inside, else moved inside (centred when it was not placed).
WindowPlace fitWindow(const WindowPlace& usable, const WindowFrame& frame, WindowPlace wanted, bool keepPosition);

// The store's keys for the window's place, kept from one run to the next.
inline constexpr const char* kWindowXKey = "WindowX";
inline constexpr const char* kWindowYKey = "WindowY";
inline constexpr const char* kWindowWidthKey = "WindowWidth";
inline constexpr const char* kWindowHeightKey = "WindowHeight";
inline constexpr const char* kWindowFullScreenKey = "WindowFullScreen";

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
