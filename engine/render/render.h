// The drawing subsystem: when it has a target (the desktop window, or an
// offscreen picture for tests and screenshots) it draws every camera by depth,
// each clearing with its background and drawing the visible renderers sorted
// by sorting layer, sorting order and then z (far first), then the overlays
// (the UI) on top, then shows the frame. Headless with no target it draws nothing.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/painter.h"

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Window;

namespace engine {

class Camera;
class Renderer;
struct WorldView;

// How a window is drawn: by SDL's accelerated renderer, or by its software
// renderer straight into the window's own pixels, presenting only the
// rectangles that changed (a GL that rasterises on the processor costs far
// more than that). `Auto` chooses by the GL driver's name.
enum class WindowPath { Auto, Accelerated, Software };
// Whether a GL driver of this name (GL_RENDERER) rasterises on the
// processor: Mesa's llvmpipe, softpipe and swrast.
bool cpuRasteriser(const std::string& glRenderer);
// The path a window takes: as asked, or for `Auto` the software one when
// the GL driver rasterises on the processor, else the accelerated one.
WindowPath chooseWindowPath(WindowPath asked, const std::string& glRenderer);
// "auto", "software" or "accelerated" (any case); false for anything else.
bool windowPathNamed(const std::string& name, WindowPath& out);

class Render : public Subsystem {
public:
  explicit Render(Engine& e);
  ~Render() override;

  static Render* of(Engine& e) { return e.subsystem<Render>(); }

  // ---- targets
  // Draws into the window through its own SDL renderer (the desktop loop):
  // the accelerated one, or SDL's software renderer when that cannot start
  // (said once in the log) or when `path` asks for it (`Auto` is taken as
  // accelerated here: the desktop loop resolves it). False when neither can.
  bool attachWindow(SDL_Window* window, bool vsync, WindowPath path = WindowPath::Accelerated);
  void detachWindow();
  SDL_Window* window() const { return window_; }
  // The window's renderer: SDL's name for it ("opengl", "software", ...;
  // empty without a window), whether it is accelerated, whether presenting
  // waits for the display.
  const std::string& driver() const { return driver_; }
  bool accelerated() const { return accelerated_; }
  // The window is drawn in software into its own pixels, and only what
  // changed from one frame to the next is drawn and presented.
  bool drawsWindowPixels() const { return windowPixels_; }
  bool vsync() const;
  // Draws every frame into an offscreen picture of this size (tests, headless captures).
  void useOffscreen(int width, int height);
  void dropOffscreen();
  bool hasTarget() const;
  // Pixel size of the target (1280x720 when there is none).
  int width() const;
  int height() const;

  // ---- drawing
  // Draws the world and the overlays onto the current target now.
  void drawNow();
  // A frame that would look exactly like the one on the target is not drawn
  // again (nor shown again): the target keeps it. Whatever else may have
  // spoilt the picture (the window uncovered, resized, focused again) asks
  // for the next frame to be drawn all the same.
  void redrawNextFrame() { redrawDue_ = true; }
  struct FrameStats {
    int64_t drawn = 0;     // frames drawn onto the target
    int64_t skipped = 0;   // frames that looked like the one before and were not
    size_t drawCalls = 0;  // of the last frame recorded
    // Summed over the frames drawn: the calls made on the target (shapes
    // drawn alike in a row go as one) and the pixels they reach, blended and
    // written straight (what a rasteriser fills).
    int64_t drawnCalls = 0;
    double blendedPixels = 0, opaquePixels = 0;
    // Frames drawn only where they changed, and the pixels handed to the
    // display (the whole target for every other frame drawn).
    int64_t partial = 0;
    double presentedPixels = 0;
  };
  const FrameStats& frameStats() const { return stats_; }
  // Draws one frame into a fresh software picture of the current size; the
  // caller owns the surface (SDL_FreeSurface).
  SDL_Surface* drawToSurface();
  // The painter of the frame being drawn, or of the current target; null without one.
  Painter* painter() { return current_ ? current_ : painter_.get(); }
  // The offscreen picture (null unless useOffscreen) and one of its pixels.
  SDL_Surface* offscreenSurface() const { return surface_; }
  Color pixel(int x, int y) const;

  // Drawn over the world after every camera, lowest order first. The UI
  // draws here, so that screenshots and redraws while paused include it.
  using Overlay = std::function<void(Painter&)>;
  int addOverlay(Overlay fn, int order = 0);
  void removeOverlay(int id);
  // Drawn for every camera after it clears and before its sorted renderers
  // (the shaded 3D solids draw here, in their own depth order).
  using CameraPass = std::function<void(const WorldView&)>;
  int addCameraPass(CameraPass fn);
  void removeCameraPass(int id);
  // Declares a pass that every drawing subsystem makes for itself when it
  // is made (the pass owns what it keeps, and lives as long as the subsystem).
  struct CameraPassRegistration {
    explicit CameraPassRegistration(std::function<CameraPass(Engine&)> make);
  };

  // ---- sorting layers (content/layers.json "sortingLayers"; "Default" always exists)
  // -1 for a name that is not listed.
  int sortingLayerIndex(const std::string& name) const;
  // Whether presenting waits for the display, now and for a window attached later.
  void setVsync(bool on);
  const std::vector<std::string>& sortingLayers() const { return sortingLayers_; }

  // ---- screenshots
  // Saves a PNG of what the screen shows at the end of frame `frame` (1 = the
  // first frame run), in the window or headless. The first scene comes at the
  // end of the frame that loads it, so a picture due before any scene was on
  // screen waits for the first frame that shows one.
  void requestScreenshot(int64_t frame, std::filesystem::path file);
  // Draws and saves the pictures still waiting (a run that ended before its
  // first scene was drawn); true when there were none or all were saved.
  bool saveWaitingScreenshots();
  // Every renderer the next draw would draw for a camera, in order (tests).
  std::vector<Renderer*> drawOrder(const Camera& camera) const;

  void afterUpdate() override;
  void draw() override;
  void endFrame() override;

private:
  struct OverlayEntry {
    int id;
    int order;
    Overlay fn;
  };
  void drawScene(Painter& p);
  // Records the frame on the target's painter and draws it unless it looks
  // like the one already there; true when it was drawn.
  bool drawRecorded(bool force);
  void present();

  std::vector<std::string> sortingLayers_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* windowRenderer_ = nullptr;
  std::string driver_;
  bool accelerated_ = false;
  bool windowPixels_ = false;
  std::vector<SDL_Rect> areas_;  // to present, when `partial_`
  bool partial_ = false;
  bool vsyncOff_ = false;  // the game switched vsync off
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* surfaceRenderer_ = nullptr;
  std::unique_ptr<Painter> painter_;
  Painter* current_ = nullptr;  // while a frame is being drawn
  std::vector<OverlayEntry> overlays_;
  int nextOverlay_ = 1;
  std::vector<std::pair<int, CameraPass>> cameraPasses_;
  std::vector<std::pair<int64_t, std::filesystem::path>> screenshots_;
  bool drewThisFrame_ = false;
  bool skippedThisFrame_ = false;
  bool redrawDue_ = true;
  bool shown_ = false;  // the target holds the frame of `shownSignature_`
  uint64_t shownSignature_ = 0;
  FrameStats stats_;
  bool drewAScene_ = false;  // a frame was drawn with no scene switch waiting
};

// Saves a PNG of the screen as it is now (world and UI drawn afresh at the
// target's size, windowed or headless). False, with a logged error, on failure.
bool saveScreenshot(Engine& engine, const std::filesystem::path& file);
// The same for a picture already drawn.
bool savePng(SDL_Surface* surface, const std::filesystem::path& file);

}  // namespace engine
