/*
 * Draws the scene through its cameras into a window or an offscreen picture, and takes screenshots
 * of it. At most one target is attached at a time, and painter_ belongs to whichever it is. In a
 * frame, draw() records the scene and replays it only if it differs from what is shown, then
 * endFrame() serves the screenshots that are due and presents; the two share the drewThisFrame_
 * and skippedThisFrame_ flags, so they must run in that order. Calls made outside a frame, such as
 * drawNow() and drawToSurface(), force a full drawing instead.
 */
#include "engine/render/render.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/anim/skeleton_animation.h"
#include "engine/core/json_file.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/skeleton_renderer.h"
#include "engine/render/trail_renderer.h"

namespace engine {

namespace {

const SubsystemRegistration kRenderReg("Render", [](Engine& e) { return std::make_unique<Render>(e); });

constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 720;

// A layer's place in the list is its sorting index, and lower indices are drawn first. Repeated
// names keep their first place.
std::vector<std::string> readSortingLayers(const nlohmann::json& j) {
  std::vector<std::string> layers;
  try {
    if (j.contains("sortingLayers")) {
      // Caught below like any other error in here, so a malformed file is logged and does not stop
      // the start-up.
      if (!j["sortingLayers"].is_array()) throw std::runtime_error("\"sortingLayers\" must be a list of names");
      for (const auto& n : j["sortingLayers"]) {
        if (!n.is_string()) throw std::runtime_error("\"sortingLayers\" must be a list of names");
        if (std::find(layers.begin(), layers.end(), n.get<std::string>()) == layers.end())
          layers.push_back(n.get<std::string>());
      }
    }
  } catch (const std::exception& e) {
    Log::error("layers.json: " + std::string(e.what()));
    // Names read before the error are dropped too, leaving just "Default" and not half a list.
    layers.clear();
  }
  // "Default" is always present, since collect() falls back to it. When not listed it goes to the
  // back: Back, Front becomes Default, Back, Front.
  if (std::find(layers.begin(), layers.end(), "Default") == layers.end()) layers.insert(layers.begin(), "Default");
  return layers;
}

SDL_Surface* makeSurface(int w, int h) {
  // SDL surfaces need a real size, so zero or negative sides become 1.
  return SDL_CreateRGBSurfaceWithFormat(0, std::max(w, 1), std::max(h, 1), 32, SDL_PIXELFORMAT_ARGB8888);
}

// One thing to draw in a camera's pass and where it sorts.
struct DrawItem {
  int layer;
  int order;
  // Distance along the camera's forward axis; negative behind the camera.
  float depth;
  // Place in the collected list, used to settle ties.
  size_t seq;
  // Null when skeleton is set; exactly one of the two is filled in.
  Renderer* renderer;
  SkeletonAnimation* skeleton;  // a skeleton player drawn without a renderer
};

}  // namespace

static std::vector<std::function<Render::CameraPass(Engine&)>>& passKinds() {
  // A static inside the function is built on first use, so registrations running during static
  // initialisation in other source files find the list ready whatever order they run in.
  static std::vector<std::function<Render::CameraPass(Engine&)>> kinds;
  return kinds;
}

Render::CameraPassRegistration::CameraPassRegistration(std::function<CameraPass(Engine&)> make) {
  passKinds().push_back(std::move(make));
}

Render::Render(Engine& e) : Subsystem(e), sortingLayers_(readSortingLayers(e.project().layersFile())) {
  // The makers run once, here, so each Render gets its own passes. A kind registered afterwards
  // reaches only a Render built later.
  for (auto& make : passKinds()) addCameraPass(make(e));
}

// The painter goes before the renderers it draws with, and the software renderer before the
// surface it writes to.
Render::~Render() {
  painter_.reset();
  if (surfaceRenderer_) SDL_DestroyRenderer(surfaceRenderer_);
  if (surface_) SDL_FreeSurface(surface_);
  if (windowRenderer_) SDL_DestroyRenderer(windowRenderer_);
}

// Looks for the names of known CPU drivers anywhere in the GL renderer string, ignoring case, so a
// longer string that starts with llvmpipe and goes on with version details still matches.
bool cpuRasteriser(const std::string& glRenderer) {
  std::string name = glRenderer;
  // The parameter is unsigned char because tolower is undefined for negative values, which a plain
  // char can hold.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
    if (name.find(cpu) != std::string::npos) return true;
  return false;
}

// An explicit choice wins; the GL renderer string is looked at only for Auto. Software is then
// picked when GL itself would run on the CPU.
WindowPath chooseWindowPath(WindowPath asked, const std::string& glRenderer) {
  if (asked != WindowPath::Auto) return asked;
  return cpuRasteriser(glRenderer) ? WindowPath::Software : WindowPath::Accelerated;
}

// Case does not matter. On an unknown name it returns false and leaves out as it was, so a caller
// can keep its default.
bool windowPathNamed(const std::string& name, WindowPath& out) {
  std::string n = name;
  std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
  if (n == "auto") out = WindowPath::Auto;
  else if (n == "software") out = WindowPath::Software;
  else if (n == "accelerated") out = WindowPath::Accelerated;
  else return false;
  return true;
}

// SDL's software renderer on the window's own pixels. Without the hint SDL
// would give the window's pixels a GL texture of their own and present
// them through the accelerated renderer, loading the GL driver after all.
static SDL_Renderer* softwareWindowRenderer(SDL_Window* window) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // SDL_CreateRenderer takes a driver's index, not its name, so the software driver's index is
  // looked up first.
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::string(info.name) == "software")
      return SDL_CreateRenderer(window, i, SDL_RENDERER_SOFTWARE);
  }
  return nullptr;
}

// Lets go of any earlier target, window or offscreen, before making the new one. When it returns
// false there is no painter, and draw() and drawNow() do nothing until a target is attached.
bool Render::attachWindow(SDL_Window* window, bool vsync, WindowPath path) {
  detachWindow();
  dropOffscreen();
  // Commands are batched even when the environment names a driver
  // (SDL_RENDER_DRIVER), which would otherwise switch batching off.
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  // A setVsync(false) made earlier, even before there was a window, overrides the vsync argument
  // here.
  const Uint32 sync = vsync && !vsyncOff_ ? SDL_RENDERER_PRESENTVSYNC : 0;
  if (path == WindowPath::Software) windowRenderer_ = softwareWindowRenderer(window);
  if (!windowRenderer_) {
    // The accelerated renderer when there is one (SDL_RENDER_DRIVER may name
    // another), also when the software one asked for could not start; SDL's
    // software renderer, the one offscreen pictures use, when it cannot start.
    windowRenderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | sync);
    if (!windowRenderer_) {
      static bool told = false;  // once per run, not at every window
      if (!told)
        Log::warning(std::string("the accelerated renderer could not start (") + SDL_GetError() +
                     "); drawing in software");
      told = true;
      windowRenderer_ = softwareWindowRenderer(window);
    }
  }
  if (!windowRenderer_) {
    Log::error(std::string("could not draw into the window: ") + SDL_GetError());
    return false;
  }
  window_ = window;
  painter_ = std::make_unique<Painter>(windowRenderer_);
  // A new target shows nothing yet, so the first frame must be drawn in full even if its signature
  // equals the last one shown.
  shown_ = false;
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(windowRenderer_, &info) == 0) {
    driver_ = info.name;
    accelerated_ = (info.flags & SDL_RENDERER_ACCELERATED) != 0;
    // SDL's software renderer takes the vsync flag and never waits: only a
    // renderer that really syncs is said to.
    Log::info(std::string("drawing with ") + info.name + (accelerated_ ? " (accelerated" : " (software") +
              (Render::vsync() ? ", vsync)" : ")"));
  }
  // Decided by the driver actually in use and not by path, since either path can fall back to the
  // other. The software driver draws into the window's own surface, which keeps its pixels between
  // frames; drawRecorded() needs that to redraw only the changed areas.
  windowPixels_ = driver_ == "software";
  if (windowPixels_) painter_->setScaledCopies(true);
  return true;
}

bool Render::vsync() const {
  // SDL's software renderer takes the flag but never waits for the display.
  SDL_RendererInfo info;
  return windowRenderer_ && accelerated_ && SDL_GetRendererInfo(windowRenderer_, &info) == 0 &&
         (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
}

void Render::detachWindow() {
  // Without a window the painter may belong to the offscreen target, so it must not be reset here.
  if (!windowRenderer_) return;
  painter_.reset();
  SDL_DestroyRenderer(windowRenderer_);
  windowRenderer_ = nullptr;
  window_ = nullptr;
  driver_.clear();
  accelerated_ = false;
  windowPixels_ = false;
  // The changed areas described the old window; a later present() must not use them.
  partial_ = false;
}

void Render::setVsync(bool on) {
  // Remembered as well as applied, so that attachWindow() honours it for the next window.
  vsyncOff_ = !on;
  if (windowRenderer_) SDL_RenderSetVSync(windowRenderer_, on ? 1 : 0);
}

void Render::useOffscreen(int width, int height) {
  detachWindow();
  dropOffscreen();
  surface_ = makeSurface(width, height);
  if (surface_) surfaceRenderer_ = SDL_CreateSoftwareRenderer(surface_);
  // One test covers both failures: if the surface could not be made, surfaceRenderer_ is still
  // null from dropOffscreen().
  if (!surfaceRenderer_) {
    Log::error(std::string("could not make an offscreen picture: ") + SDL_GetError());
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = nullptr;
    return;
  }
  painter_ = std::make_unique<Painter>(surfaceRenderer_);
  painter_->setPixels(surface_);
  shown_ = false;
}

void Render::dropOffscreen() {
  // As in detachWindow(), the early return protects a painter that belongs to the other kind of
  // target.
  if (!surfaceRenderer_) return;
  painter_.reset();
  SDL_DestroyRenderer(surfaceRenderer_);
  SDL_FreeSurface(surface_);
  surfaceRenderer_ = nullptr;
  surface_ = nullptr;
}

bool Render::hasTarget() const { return painter_ != nullptr; }

// The size in output pixels of the current target. With no target, or a window that reports no
// size, the default is used, which also sets the size of pictures drawToSurface() makes without a
// target.
int Render::width() const {
  if (windowRenderer_) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(windowRenderer_, &w, &h);
    return w > 0 ? w : kDefaultWidth;
  }
  return surface_ ? surface_->w : kDefaultWidth;
}

int Render::height() const {
  if (windowRenderer_) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(windowRenderer_, &w, &h);
    return h > 0 ? h : kDefaultHeight;
  }
  return surface_ ? surface_->h : kDefaultHeight;
}

int Render::sortingLayerIndex(const std::string& name) const {
  auto it = std::find(sortingLayers_.begin(), sortingLayers_.end(), name);
  return it == sortingLayers_.end() ? -1 : static_cast<int>(it - sortingLayers_.begin());
}

int Render::addOverlay(Overlay fn, int order) {
  // Overlays and camera passes share this counter, so an id never stands for one of each.
  int id = nextOverlay_++;
  overlays_.push_back({id, order, std::move(fn)});
  // The stable sort keeps overlays of equal order in the order they were added, the later one on
  // top.
  std::stable_sort(overlays_.begin(), overlays_.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
  return id;
}

void Render::removeOverlay(int id) {
  overlays_.erase(std::remove_if(overlays_.begin(), overlays_.end(), [id](const auto& o) { return o.id == id; }),
                  overlays_.end());
}

int Render::addCameraPass(CameraPass fn) {
  int id = nextOverlay_++;
  // Camera passes have no order value; they run in the order they were added.
  cameraPasses_.emplace_back(id, std::move(fn));
  return id;
}

void Render::removeCameraPass(int id) {
  cameraPasses_.erase(std::remove_if(cameraPasses_.begin(), cameraPasses_.end(), [id](const auto& p) { return p.first == id; }),
                      cameraPasses_.end());
}

// Gathers what one camera sees, sorted from back to front: layer first, then order within the
// layer, then depth, then the order found. Both drawScene() and drawOrder() use it, so the
// reported order matches the drawn one.
static std::vector<DrawItem> collect(const Render& render, Engine& engine, const Camera& camera) {
  std::vector<DrawItem> items;
  int defaultLayer = std::max(render.sortingLayerIndex("Default"), 0);
  auto layerOf = [&](const std::string& name) {
    int i = render.sortingLayerIndex(name);
    // An object naming an unknown layer is still drawn, on the default one.
    return i < 0 ? defaultLayer : i;
  };
  Vec3 camPos = camera.transform().position();
  Vec3 forward = camera.transform().rotation() * Vec3{0, 0, 1};
  for (Renderer* r : engine.findObjectsOfType<Renderer>()) {
    if (!r->enabled() || !camera.cullingMask.contains(r->object().layer())) continue;
    // Projecting onto the forward axis measures depth and not straight distance: for an unrotated
    // camera at z = -10, an object at z = 5 has depth 15 however far it lies to the side.
    float depth = (r->transform().position() - camPos).dot(forward);
    items.push_back({layerOf(r->sortingLayerName), r->sortingOrder, depth, items.size(), r, nullptr});
  }
  for (SkeletonAnimation* s : engine.findObjectsOfType<SkeletonAnimation>()) {
    // Skeletons with a SkeletonRenderer are left out here, as that component takes care of drawing
    // them.
    if (!s->enabled() || s->getComponent<SkeletonRenderer>() || !camera.cullingMask.contains(s->object().layer()))
      continue;
    float depth = (s->transform().position() - camPos).dot(forward);
    items.push_back({layerOf(s->sortingLayer), s->sortingOrder, depth, items.size(), nullptr, s});
  }
  // Within a layer and order, what lies farther from the camera is drawn first.
  std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    if (a.depth != b.depth) return a.depth > b.depth;
    // std::sort does not keep equal items in order by itself; comparing seq last makes the result
    // the same for the same input.
    return a.seq < b.seq;
  });
  return items;
}

static std::vector<Camera*> camerasByDepth(Engine& engine) {
  std::vector<Camera*> cams;
  for (Camera* c : engine.findObjectsOfType<Camera>())
    if (c->enabled()) cams.push_back(c);
  // Cameras of lower depth draw first, so a higher one paints over them where their rectangles
  // overlap. Equal depths keep the order found.
  std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  return cams;
}

std::vector<Renderer*> Render::drawOrder(const Camera& camera) const {
  std::vector<Renderer*> out;
  // Skeletons drawn without a renderer have no Renderer to report and are skipped.
  for (const DrawItem& i : collect(*this, engine(), camera))
    if (i.renderer) out.push_back(i.renderer);
  return out;
}

void Render::drawScene(Painter& p) {
  // Kept and put back at the end, so a drawing started from inside another, for instance by an
  // overlay calling drawToSurface(), hands the outer painter back.
  Painter* previous = current_;
  current_ = &p;
  int w = p.width(), h = p.height();
  auto cams = camerasByDepth(engine());
  p.clear(Color::black());
  for (Camera* cam : cams) {
    // The camera's rect is in fractions with y up from the bottom, while pixels count down from
    // the top. A camera on the upper half (y = 0.5, h = 0.5) of a 720 pixel target gets top 0 and
    // height 360.
    Rect px{cam->rect.x * w, (1 - cam->rect.y - cam->rect.h) * h, cam->rect.w * w, cam->rect.h * h};
    // Set before the background is cleared, so that one camera's drawing stays within its own part
    // of the target.
    p.setClip(px);
    if (cam->clearFlags == CameraClear::SolidColor) p.clearRect(px, cam->backgroundColor);
    WorldView view(p, *cam, w, h);
    // Camera passes come before the sorted items, so what they draw lies beneath the scene's
    // objects.
    for (const auto& [id, pass] : cameraPasses_) {
      // Caught for each pass separately, so one that throws is logged and the rest of the frame is
      // still drawn.
      try {
        pass(view);
      } catch (const std::exception& e) {
        Log::error(std::string("drawing a camera pass failed: ") + e.what());
      }
    }
    for (const DrawItem& item : collect(*this, engine(), *cam)) {
      if (item.renderer) {
        Renderer* r = item.renderer;
        engine().guard(*r, "draw", [&] { r->draw(view); });
      } else {
        SkeletonAnimation* s = item.skeleton;
        engine().guard(*s, "draw", [&] { drawSkeleton(view, *s, Color::white()); });
      }
    }
    p.clearClip();
  }
  // Overlays run once, after the last camera and with the clip cleared, so they can cover the
  // whole target.
  for (const auto& o : overlays_) {
    try {
      o.fn(p);
    } catch (const std::exception& e) {
      Log::error(std::string("drawing an overlay failed: ") + e.what());
    }
  }
  current_ = previous;
}

void Render::present() {
  if (windowRenderer_ && windowPixels_) {
    // The window's pixels go to the display where they changed (with X11's
    // shared memory the X server copies them, not the game).
    SDL_RenderFlush(windowRenderer_);
    // A partial frame with no changed areas sends nothing to the display.
    if (!partial_) SDL_UpdateWindowSurface(window_);
    else if (!areas_.empty()) SDL_UpdateWindowSurfaceRects(window_, areas_.data(), static_cast<int>(areas_.size()));
  } else if (windowRenderer_) SDL_RenderPresent(windowRenderer_);
  else if (surfaceRenderer_) SDL_RenderFlush(surfaceRenderer_);
}

// Records the scene first and paints second, so that an unchanged frame costs no painting. Returns
// whether anything was painted, which tells draw() and endFrame() if there is something to
// present. Callers must make sure painter_ exists.
bool Render::drawRecorded(bool force) {
  painter_->beginRecording();
  drawScene(*painter_);
  const uint64_t signature = painter_->endRecording();
  stats_.drawCalls = painter_->recordedDrawCalls();
  // Skipping needs all four: nobody forced the drawing, no redraw is due, something has been
  // shown, and the recording has the same signature as that.
  if (!force && !redrawDue_ && shown_ && signature == shownSignature_) {
    ++stats_.skipped;
    return false;
  }
  // A window that keeps its pixels is drawn only where this frame differs
  // from the one it shows; anything that may have spoilt them draws it all.
  size_t calls = 0;
  // The comparison comes last because it fills areas_, which is wanted only when the window still
  // holds the previous frame intact.
  partial_ = windowPixels_ && !force && !redrawDue_ && shown_ && painter_->recordedChanges(areas_);
  if (partial_) {
    calls = painter_->replayRecordingIn(areas_);
    ++stats_.partial;
    for (const SDL_Rect& a : areas_) stats_.presentedPixels += static_cast<double>(a.w) * a.h;
  } else {
    calls = painter_->replayRecording();
    stats_.presentedPixels += static_cast<double>(width()) * height();
  }
  painter_->markShown();
  ++stats_.drawn;
  stats_.drawnCalls += static_cast<int64_t>(calls);
  const Painter::Coverage cover = painter_->recordedCoverage();
  stats_.blendedPixels += cover.blended;
  stats_.opaquePixels += cover.opaque;
  // Remembered only once the painting is done, as this is what the next frame is compared against.
  redrawDue_ = false;
  shown_ = true;
  shownSignature_ = signature;
  return true;
}

void Render::drawNow() {
  if (!painter_) return;
  // Forced, because the caller wants the picture painted now even if nothing has changed.
  drawRecorded(true);
  present();
}

// Returns a new ARGB surface which the caller must free, or null on failure. With a window
// attached it draws through a separate software renderer, leaving the window's pixels and recorded
// frame untouched.
SDL_Surface* Render::drawToSurface() {
  if (surface_ && surfaceRenderer_) {
    // The offscreen target is itself a software picture: draw there and copy.
    drawRecorded(true);
    SDL_RenderFlush(surfaceRenderer_);
    return SDL_ConvertSurfaceFormat(surface_, SDL_PIXELFORMAT_ARGB8888, 0);
  }
  SDL_Surface* s = makeSurface(width(), height());
  if (!s) return nullptr;
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
  if (!r) {
    SDL_FreeSurface(s);
    return nullptr;
  }
  {
    // The inner block ends the painter's life before the renderer it uses is destroyed below.
    Painter p(r);
    p.setPixels(s);
    drawScene(p);
    SDL_RenderFlush(r);
  }
  SDL_DestroyRenderer(r);
  return s;
}

Color Render::pixel(int x, int y) const {
  // Only the offscreen target can be read here; with a window, or outside the picture, the answer
  // is the clear colour.
  if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return Color::clear();
  // SDL may still hold batched commands, and without the flush the pixels read could be older than
  // the last drawing.
  if (surfaceRenderer_) SDL_RenderFlush(surfaceRenderer_);
  // pitch counts bytes, so the row is found with a byte pointer before it is indexed as 32-bit
  // pixels.
  const auto* row = static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch;
  uint32_t v = reinterpret_cast<const uint32_t*>(row)[x];
  uint8_t r, g, b, a;
  SDL_GetRGBA(v, surface_->format, &r, &g, &b, &a);
  return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

// Only queues the request. It is served by the first endFrame() whose frame count has reached
// frame, or later if no scene is on screen by then.
void Render::requestScreenshot(int64_t frame, std::filesystem::path file) {
  screenshots_.emplace_back(frame, std::move(file));
}

void Render::afterUpdate() {
  float dt = engine().time().deltaTime;
  // Walked in place every frame: a list made here would be a heap block a frame.
  engine().forEachObjectOfType<Camera>([&](Camera& c) { c.trackVelocity(dt); });
  engine().forEachObjectOfType<TrailRenderer>([](TrailRenderer& t) {
    if (t.enabled()) t.sample();
  });
}

void Render::draw() {
  // Both flags are cleared first, so without a painter endFrame() sees neither a drawn nor a
  // skipped frame and presents nothing.
  drewThisFrame_ = false;
  skippedThisFrame_ = false;
  if (!painter_) return;
  drewThisFrame_ = drawRecorded(false);
  skippedThisFrame_ = !drewThisFrame_;
  // Never set back, so screenshots stay possible while a later scene is loading.
  if (!engine().loading()) drewAScene_ = true;
}

// What the window shows this frame, read back before it is presented.
static SDL_Surface* readWindow(SDL_Renderer* r) {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(r, &w, &h) != 0) return nullptr;
  SDL_Surface* s = makeSurface(w, h);
  // The format asked for must match the one makeSurface() uses, as SDL writes straight into its
  // pixels.
  if (s && SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) != 0) {
    SDL_FreeSurface(s);
    return nullptr;
  }
  return s;
}

// Screenshots are taken before presenting, because a renderer's back buffer is not reliable once
// it has been presented.
void Render::endFrame() {
  int64_t frame = engine().time().frameCount;
  // Until the first scene is on screen a picture would show nothing of the game.
  const bool sceneOnScreen = drewAScene_ || !engine().loading();
  for (auto it = screenshots_.begin(); it != screenshots_.end();) {
    // Requests not yet due stay in the queue for a later frame.
    if (it->first > frame || !sceneOnScreen) {
      ++it;
      continue;
    }
    SDL_Surface* s = nullptr;
    if (skippedThisFrame_ && windowRenderer_) {
      // What the window shows was presented before: draw it again to read it.
      painter_->replayRecording();
      painter_->markShown();
      // The whole window was painted again, so present() must send all of it and not the areas of
      // an earlier frame.
      partial_ = false;
      drewThisFrame_ = true;
      skippedThisFrame_ = false;
    }
    if (drewThisFrame_ && windowRenderer_) s = readWindow(windowRenderer_);
    // The offscreen surface keeps its pixels, so even a skipped frame can be copied from it
    // without drawing again.
    if (!s && surface_ && surfaceRenderer_) {
      SDL_RenderFlush(surfaceRenderer_);
      s = SDL_ConvertSurfaceFormat(surface_, SDL_PIXELFORMAT_ARGB8888, 0);
    }
    // The last resort, when there is no target or reading the window failed: the scene is drawn
    // afresh.
    if (!s) s = drawToSurface();
    if (s) {
      if (savePng(s, it->second)) Log::info("screenshot saved to " + it->second.string());
      SDL_FreeSurface(s);
    } else {
      Log::error("could not draw the screenshot " + it->second.string());
    }
    // Removed whether or not it was saved, so a failing path is tried once and not every frame.
    it = screenshots_.erase(it);
  }
  if (drewThisFrame_) present();
  drewThisFrame_ = false;
  skippedThisFrame_ = false;
}

// Saves the queued screenshots at once, whatever frame they were meant for. A failure makes the
// result false, but the remaining ones are still tried and the queue ends up empty.
bool Render::saveWaitingScreenshots() {
  bool ok = true;
  for (auto& [frame, file] : screenshots_) {
    (void)frame;
    SDL_Surface* s = drawToSurface();
    if (s && savePng(s, file)) Log::info("screenshot saved to " + file.string());
    else ok = false;
    if (!s) Log::error("could not draw the screenshot " + file.string());
    if (s) SDL_FreeSurface(s);
  }
  screenshots_.clear();
  return ok;
}

// The surface stays the caller's to free. A null surface gives false without a log line, so
// callers report that case themselves.
bool savePng(SDL_Surface* surface, const std::filesystem::path& file) {
  if (!surface) return false;
  std::error_code ec;
  // Missing folders are created. An error here is not reported on its own, as the write below then
  // fails and logs the reason.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (IMG_SavePNG(surface, file.string().c_str()) != 0) {
    Log::error("could not save " + file.string() + ": " + IMG_GetError());
    return false;
  }
  return true;
}

// Draws and saves straight away, without the queue or waiting for the end of a frame.
bool saveScreenshot(Engine& engine, const std::filesystem::path& file) {
  Render* r = Render::of(engine);
  if (!r) {
    Log::error("no drawing subsystem: cannot save " + file.string());
    return false;
  }
  SDL_Surface* s = r->drawToSurface();
  if (!s) {
    Log::error(std::string("could not draw the screenshot: ") + SDL_GetError());
    return false;
  }
  bool ok = savePng(s, file);
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace engine
