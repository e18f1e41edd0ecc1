// The input subsystem: turns device events, scripted calls and replayed
// frames into one state per frame, with the edges of that frame.
#include "engine/input/input.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/core/json_file.h"
#include "engine/core/random.h"

namespace engine {

namespace {

using Type = InputEvent::Type;

// Runs during static initialisation and only hands over a factory; the Input itself is made when
// that factory is called with an engine.
static SubsystemRegistration registration("Input", [](Engine& e) { return std::make_unique<Input>(e); });

// The frame length a recording leaves unsaid: writeRecordFrame omits a dt this close to it, and
// replayFrameTime returns it for frames without an entry. Changing it would change the timing of
// recordings already made.
constexpr float kFrame = 1.0f / 60.0f;

// The engine's order is left, right, middle, unlike SDL's left, middle, right. Extra buttons give
// -1, which handleEvent drops.
int pointerButtonFromSdl(uint8_t b) {
  switch (b) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
  }
}

// Lands exactly on the target instead of passing it: from 0.9 towards 1 with a step of 0.2 gives
// 1, not 1.1.
float moveTowards(float from, float to, float step) {
  if (std::fabs(to - from) <= step) return to;
  return from + (to > from ? step : -step);
}

}  // namespace

Input::Input(Engine& e) : Subsystem(e) {
  const auto& cfg = e.config();
  if (cfg.is_object() && cfg.contains("window") && cfg["window"].is_object()) {
    const auto& w = cfg["window"];
    // Both sizes must be whole numbers, or the window keeps the size it had.
    if (w.contains("width") && w["width"].is_number_integer() && w.contains("height") && w["height"].is_number_integer())
      setWindowSize(w["width"].get<int>(), w["height"].get<int>());
  }
  loadMap();
}

Input::~Input() {
  // stopRecording throws when the end of the file cannot be written, and an exception leaving a
  // destructor would end the program.
  try {
    stopRecording();
  } catch (const std::exception& ex) {
    Log::error(std::string("input recording: ") + ex.what());
  }
  // After SDL has shut down, the handles are gone with it.
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
    for (auto& [id, c] : controllers_)
      if (c.handle) SDL_GameControllerClose(static_cast<SDL_GameController*>(c.handle));
    // The SDL subsystem is closed only if handleEvent started it here; one that was already
    // running belongs to someone else.
    if (startedControllers_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
}

void Input::loadMap() {
  auto file = engine().contentDir() / "input.json";
  const auto& j = engine().project().inputFile();
  // No input file at all is not an error and leaves the map as it is; a discarded value is a file
  // that could not be parsed.
  if (j.is_null()) return;
  if (j.is_discarded()) {
    Log::error(file.string() + ": " + engine().project().inputFileProblem() + "; no named buttons or axes");
    return;
  }
  std::vector<std::string> problems;
  map_ = parseInputMap(j, file.string(), problems);
  defaults_ = map_;
  for (auto& p : problems) Log::error(p);
}

void Input::setInputMap(InputMap m) {
  defaults_ = m;
  map_ = std::move(m);
  ++bindingsRevision_;
  // The new map may lack the old axes or bind them differently, so the smoothed values start again
  // from 0.
  axisValues_.clear();
}

// ---- window ------------------------------------------------------------------

void Input::setWindowSize(int width, int height) {
  // toNormalized divides by these sizes, so zero or less must never get in. The pointer is stored
  // as a fraction and needs no update here, but touches also hold pixels, which are worked out
  // again.
  if (width <= 0 || height <= 0) return;
  windowW_ = width;
  windowH_ = height;
  for (auto& t : touches_) t.position = toPixels(t.normalized);
}

// Positions are kept as fractions of the window, so x = 640 in a window 1280 wide is 0.5, and a
// recording still fits a window of another size.
Vec2 Input::toNormalized(Vec2 p) const {
  return {p.x / static_cast<float>(windowW_), p.y / static_cast<float>(windowH_)};
}

Vec2 Input::toPixels(Vec2 n) const {
  return {n.x * static_cast<float>(windowW_), n.y * static_cast<float>(windowH_)};
}

// ---- queries -------------------------------------------------------------------

bool Input::keyHeld(Key k) const {
  auto i = static_cast<size_t>(k);
  // Index 0 is Key::None and never reads as held; the upper bound keeps a value outside the
  // enumeration from indexing past the bitset.
  return i > 0 && i < kKeys && keys_[i];
}
bool Input::keyPressed(Key k) const {
  auto i = static_cast<size_t>(k);
  return i > 0 && i < kKeys && keysDown_[i];
}
bool Input::keyReleased(Key k) const {
  auto i = static_cast<size_t>(k);
  return i > 0 && i < kKeys && keysUp_[i];
}
bool Input::anyKeyHeld() const { return keys_.any(); }
bool Input::anyKeyPressed() const { return keysDown_.any(); }

Vec2 Input::pointerPosition() const { return toPixels(pointer_); }
Vec2 Input::pointerNormalized() const { return pointer_; }
// Flips y to count from the bottom edge: in a window 720 high, a pointer 100 pixels below the top
// reads 620.
Vec2 Input::pointerScreenPosition() const {
  Vec2 p = toPixels(pointer_);
  return {p.x, static_cast<float>(windowH_) - p.y};
}

static bool validButton(int b) { return b >= 0 && b < 3; }

bool Input::pointerHeld(int b) const { return validButton(b) && ptrHeld_[b]; }
bool Input::pointerPressed(int b) const { return validButton(b) && ptrDown_[b]; }
bool Input::pointerReleased(int b) const { return validButton(b) && ptrUp_[b]; }

// A claim takes hold only on a button that is held or went down this frame. It outlasts the frame
// of the release, because beginFrame drops claims before it applies new events, so the release can
// still be seen as claimed.
void Input::claimPointer(int b) {
  if (validButton(b) && (ptrHeld_[b] || ptrDown_[b])) ptrClaimed_[b] = true;
}
bool Input::pointerClaimed(int b) const { return validButton(b) && ptrClaimed_[b]; }

bool Input::padHeld(PadButton b) const {
  auto i = static_cast<size_t>(b);
  return i < kPadButtons && pad_.buttons[i];
}
bool Input::padPressed(PadButton b) const {
  auto i = static_cast<size_t>(b);
  return i < kPadButtons && padDown_[i];
}
bool Input::padReleased(PadButton b) const {
  auto i = static_cast<size_t>(b);
  return i < kPadButtons && padUp_[i];
}
float Input::padAxis(PadAxis a) const {
  auto i = static_cast<size_t>(a);
  return i < pad_.axes.size() ? pad_.axes[i] : 0.0f;
}

bool Input::backPressed() const {
  // The claim covers this one frame: clearEdges takes it back at the start of the next.
  if (backClaimed_) return false;
  return keyPressed(Key::Escape) || keyPressed(Key::Back) || padPressed(PadButton::Back) || padPressed(PadButton::B);
}

// Logs a name the first time only, so a query made every frame does not flood the log. The result
// is always false, which lets the button queries return it directly.
bool Input::noteUnknown(const std::string& name, const char* what) const {
  if (unknownNamed_.insert(name).second) Log::error(std::string("input: no ") + what + " named '" + name + "' in input.json");
  return false;
}

namespace {
// One state (held, pressed or released) asked of each kind of bound input.
struct BindingState {
  // Pointers to the query methods, so that button, buttonDown and buttonUp share one walk over the
  // bindings and differ only in the state they ask for.
  bool (Input::*key)(Key) const;
  bool (Input::*pad)(PadButton) const;
  bool (Input::*pointer)(int) const;
};
constexpr BindingState kHeld{&Input::keyHeld, &Input::padHeld, &Input::pointerHeld};
constexpr BindingState kPressed{&Input::keyPressed, &Input::padPressed, &Input::pointerPressed};
constexpr BindingState kReleased{&Input::keyReleased, &Input::padReleased, &Input::pointerReleased};

bool anyBoundIn(const Input& in, const ButtonBinding& b, const BindingState& state) {
  return std::any_of(b.keys.begin(), b.keys.end(), [&](Key k) { return (in.*state.key)(k); }) ||
         std::any_of(b.pad.begin(), b.pad.end(), [&](PadButton p) { return (in.*state.pad)(p); }) ||
         std::any_of(b.pointer.begin(), b.pointer.end(), [&](int p) { return (in.*state.pointer)(p); });
}
}  // namespace

bool Input::button(const std::string& name) const {
  auto it = map_.buttons.find(name);
  if (it == map_.buttons.end()) return noteUnknown(name, "button");
  return anyBoundIn(*this, it->second, kHeld);
}

bool Input::buttonDown(const std::string& name) const {
  auto it = map_.buttons.find(name);
  if (it == map_.buttons.end()) return noteUnknown(name, "button");
  return anyBoundIn(*this, it->second, kPressed);
}

bool Input::buttonUp(const std::string& name) const {
  auto it = map_.buttons.find(name);
  if (it == map_.buttons.end()) return noteUnknown(name, "button");
  // With several inputs bound, the button is up only when none of them is still held: letting go
  // of a key while a bound controller button stays down gives no release.
  return anyBoundIn(*this, it->second, kReleased) && !button(name);
}

// -1, 0 or 1 from the keys and controller buttons of an axis.
float Input::axisTarget(const AxisBinding& b) const {
  bool neg = std::any_of(b.negative.begin(), b.negative.end(), [&](Key k) { return keyHeld(k); }) ||
             std::any_of(b.padNegative.begin(), b.padNegative.end(), [&](PadButton p) { return padHeld(p); });
  bool pos = std::any_of(b.positive.begin(), b.positive.end(), [&](Key k) { return keyHeld(k); }) ||
             std::any_of(b.padPositive.begin(), b.padPositive.end(), [&](PadButton p) { return padHeld(p); });
  // Both directions held at once cancel out to 0.
  return (pos ? 1.0f : 0.0f) - (neg ? 1.0f : 0.0f);
}

namespace {
// The strongest stick of an axis, rescaled past the dead zone so it still reaches 1.
float stickValue(const AxisBinding& b, const Input& in) {
  float best = 0;
  for (PadAxis a : b.padAxes) {
    float v = in.padAxis(a);
    float m = std::fabs(v);
    if (m < b.deadZone) continue;
    // With a dead zone of 0.2, a stick at 0.6 gives (0.6 - 0.2) / 0.8 = 0.5 and a full push still
    // gives 1. Without the rescaling the value would jump from 0 to 0.2 at the zone's edge.
    float s = std::min(1.0f, (m - b.deadZone) / (1.0f - b.deadZone));
    v = v < 0 ? -s : s;
    if (b.invert) v = -v;
    if (std::fabs(v) > std::fabs(best)) best = v;
  }
  return best;
}
}  // namespace

float Input::axisRaw(const std::string& name) const {
  auto it = map_.axes.find(name);
  if (it == map_.axes.end()) {
    noteUnknown(name, "axis");
    return 0.0f;
  }
  float keys = axisTarget(it->second), stick = stickValue(it->second, *this);
  // The larger magnitude wins and a tie goes to the keys. The two are not added, so the result
  // stays within -1 and 1.
  return std::fabs(stick) > std::fabs(keys) ? stick : keys;
}

float Input::axis(const std::string& name) const {
  auto it = map_.axes.find(name);
  if (it == map_.axes.end()) {
    noteUnknown(name, "axis");
    return 0.0f;
  }
  auto v = axisValues_.find(name);
  // Only the key part is smoothed, by updateAxes once a frame; the stick is read as it stands. An
  // axis that has not been updated yet counts as 0.
  float keys = v == axisValues_.end() ? 0.0f : v->second;
  float stick = stickValue(it->second, *this);
  return std::fabs(stick) > std::fabs(keys) ? stick : keys;
}

void Input::updateAxes(float dt) {
  for (auto& [name, b] : map_.axes) {
    float target = axisTarget(b);
    float& cur = axisValues_[name];
    // With snap, reversing starts from 0 instead of first working off the old direction: at 0.8
    // with the target now -1, the value drops to 0 and then moves towards -1 in this same frame.
    if (b.snap && target != 0 && cur != 0 && (target > 0) != (cur > 0)) cur = 0;
    // Sensitivity and gravity are units per second. A sensitivity of 3 at 60 frames per second
    // adds 0.05 a frame, so a held key takes about 20 frames from 0 to 1; gravity sets the way
    // back once nothing is held.
    cur = target != 0 ? moveTowards(cur, target, b.sensitivity * dt) : moveTowards(cur, 0, b.gravity * dt);
  }
}

// ---- events ------------------------------------------------------------------

void Input::queueEvent(const InputEvent& ev, int64_t frame) {
  // A replay is the sole source of input while it runs, so scripted and device events alike are
  // dropped, not saved for afterwards.
  if (replay_) return;
  // A frame that has come or gone counts as the next one: the event waits in pending_ for the
  // coming beginFrame. Later frames go to scheduled_ until they are due.
  if (frame == kNextFrame || frame <= engine().time().frameCount)
    pending_.push_back(ev);
  else
    scheduled_.push_back({frame, ev});
}

void Input::pressKey(Key k, int64_t frame) { queueEvent({Type::KeyDown, static_cast<int>(k), 0, {}, 0}, frame); }
void Input::releaseKey(Key k, int64_t frame) { queueEvent({Type::KeyUp, static_cast<int>(k), 0, {}, 0}, frame); }
// Pixels are converted when the event is queued, using the window size of that moment, so a resize
// before it applies keeps the same relative spot.
void Input::movePointer(Vec2 px, int64_t frame) { queueEvent({Type::PointerMove, 0, 0, toNormalized(px), 0}, frame); }
void Input::pressPointer(Vec2 px, int b, int64_t frame) {
  if (validButton(b)) queueEvent({Type::PointerDown, b, 0, toNormalized(px), 0}, frame);
}
void Input::releasePointer(int b, int64_t frame) {
  // Released where the pointer is by then.
  if (validButton(b)) queueEvent({Type::PointerUp, b, 0, {std::nanf(""), 0}, 0}, frame);
}
void Input::touchDown(int64_t id, Vec2 px, int64_t frame) { queueEvent({Type::TouchDown, 0, id, toNormalized(px), 0}, frame); }
void Input::touchMove(int64_t id, Vec2 px, int64_t frame) { queueEvent({Type::TouchMove, 0, id, toNormalized(px), 0}, frame); }
void Input::touchUp(int64_t id, int64_t frame) { queueEvent({Type::TouchUp, 0, id, {std::nanf(""), 0}, 0}, frame); }
void Input::pressPad(PadButton b, int64_t frame) { queueEvent({Type::PadDown, static_cast<int>(b), 0, {}, 0}, frame); }
void Input::releasePad(PadButton b, int64_t frame) { queueEvent({Type::PadUp, static_cast<int>(b), 0, {}, 0}, frame); }
void Input::movePadAxis(PadAxis a, float v, int64_t frame) {
  queueEvent({Type::PadAxisMove, static_cast<int>(a), 0, {}, std::clamp(v, -1.0f, 1.0f)}, frame);
}

void Input::handleEvent(const SDL_Event& ev) {
  if (!triedControllers_) {
    // One attempt, on the first event: a failure is warned about once and not repeated. Nothing is
    // started when headless, without video, or when the subsystem already runs.
    triedControllers_ = true;
    if (!engine().headless() && SDL_WasInit(SDL_INIT_VIDEO) && !SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
      if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
        startedControllers_ = true;
      else
        Log::warning(std::string("input: no game controllers: ") + SDL_GetError());
    }
  }
  // Window and controller events are handled even during a replay, so the window size and the set
  // of open controllers stay right for when it ends.
  switch (ev.type) {
    case SDL_WINDOWEVENT:
      if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || ev.window.event == SDL_WINDOWEVENT_RESIZED)
        setWindowSize(ev.window.data1, ev.window.data2);
      return;
    case SDL_CONTROLLERDEVICEADDED: {
      // In this event `which` is a device index, while the removal, button and axis events carry
      // an instance id. The table is therefore keyed by the id asked for below.
      SDL_GameController* gc = SDL_GameControllerOpen(ev.cdevice.which);
      if (!gc) {
        Log::warning(std::string("input: could not open a game controller: ") + SDL_GetError());
        return;
      }
      int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
      if (controllers_.count(id)) {
        SDL_GameControllerClose(gc);  // SDL opens by reference count; we hold it once
        return;
      }
      controllers_[id].handle = gc;
      const char* name = SDL_GameControllerName(gc);
      Log::info(std::string("input: game controller connected: ") + (name ? name : "(unnamed)"));
      return;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto it = controllers_.find(ev.cdevice.which);
      if (it == controllers_.end()) return;
      if (it->second.handle) SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second.handle));
      controllers_.erase(it);
      // Merging again without the removed controller queues releases for whatever it alone was
      // holding, so no button stays stuck.
      padFromControllers();
      return;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      auto it = controllers_.find(ev.cbutton.which);
      if (it == controllers_.end() || ev.cbutton.button >= kPadButtons) return;
      it->second.state.buttons[ev.cbutton.button] = ev.type == SDL_CONTROLLERBUTTONDOWN;
      padFromControllers();
      return;
    }
    case SDL_CONTROLLERAXISMOTION: {
      auto it = controllers_.find(ev.caxis.which);
      if (it == controllers_.end() || ev.caxis.axis >= it->second.state.axes.size()) return;
      // SDL's range is -32768 to 32767, so the lowest value divides to just under -1 and needs the
      // clamp.
      it->second.state.axes[ev.caxis.axis] = std::clamp(static_cast<float>(ev.caxis.value) / 32767.0f, -1.0f, 1.0f);
      padFromControllers();
      return;
    }
    default: break;
  }
  if (replay_) return;
  switch (ev.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Repeats from a key kept down are not new presses.
      if (ev.key.repeat) return;
      Key k = keyFromSdl(ev.key.keysym.sym);
      if (k != Key::None) queueEvent({ev.type == SDL_KEYDOWN ? Type::KeyDown : Type::KeyUp, static_cast<int>(k), 0, {}, 0});
      return;
    }
    case SDL_MOUSEMOTION:
      if (ev.motion.which == SDL_TOUCH_MOUSEID) return;  // touches come as touches
      queueEvent({Type::PointerMove, 0, 0, toNormalized({static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)}), 0});
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (ev.button.which == SDL_TOUCH_MOUSEID) return;
      int b = pointerButtonFromSdl(ev.button.button);
      if (b < 0) return;
      queueEvent({ev.type == SDL_MOUSEBUTTONDOWN ? Type::PointerDown : Type::PointerUp, b, 0,
                  toNormalized({static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)}), 0});
      return;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      Type t = ev.type == SDL_FINGERDOWN ? Type::TouchDown : ev.type == SDL_FINGERUP ? Type::TouchUp : Type::TouchMove;
      // SDL already gives finger positions as fractions of the window, so they are stored without
      // toNormalized.
      queueEvent({t, 0, static_cast<int64_t>(ev.tfinger.fingerId), {ev.tfinger.x, ev.tfinger.y}, 0});
      return;
    }
    default: return;
  }
}

// All controllers read as one: a button is held while any holds it, an axis
// reads the controller that pushes it furthest.
void Input::padFromControllers() {
  PadState now;
  for (auto& [id, c] : controllers_) {
    now.buttons |= c.state.buttons;
    for (size_t a = 0; a < now.axes.size(); ++a)
      if (std::fabs(c.state.axes[a]) > std::fabs(now.axes[a])) now.axes[a] = c.state.axes[a];
  }
  // Changes are found against the last merged state, not against pad_, which lags while events
  // wait in the queue. Turning them into events sends controllers through the same deferral and
  // recording as everything else.
  if (!replay_) {
    for (size_t b = 0; b < kPadButtons; ++b)
      if (now.buttons[b] != padSeen_.buttons[b])
        queueEvent({now.buttons[b] ? Type::PadDown : Type::PadUp, static_cast<int>(b), 0, {}, 0});
    for (size_t a = 0; a < now.axes.size(); ++a)
      if (now.axes[a] != padSeen_.axes[a]) queueEvent({Type::PadAxisMove, static_cast<int>(a), 0, {}, now.axes[a]});
  }
  // Follows the controllers during a replay too. reset clears it, so a button still held when a
  // replay ends shows up as a press at the next controller event.
  padSeen_ = now;
}

namespace {
// The pointer is good only until touches_ next grows or shrinks.
TouchPoint* findTouch(std::vector<TouchPoint>& ts, int64_t id) {
  for (auto& t : ts)
    if (t.id == id) return &t;
  return nullptr;
}
}  // namespace

// Returns false only when the event must wait for a later frame, and then input state has not been
// changed by it; ignored events count as applied. With mayDefer, a key pressed and released
// between two frames gives one frame with the press and the next with the release. Applied
// together, the game would see a press of a key that is not held.
bool Input::apply(const InputEvent& ev, bool mayDefer) {
  noteDevice(ev);
  switch (ev.type) {
    case Type::KeyDown:
    case Type::KeyUp: {
      auto k = static_cast<size_t>(ev.code);
      // Unusable codes are used up, not deferred, or they would block the queue behind them for
      // ever.
      if (k == 0 || k >= kKeys) return true;
      bool down = ev.type == Type::KeyDown;
      // No change means no edge, so a second KeyDown for a held key does not read as another
      // press.
      if (keys_[k] == down) return true;
      if (mayDefer && (down ? keysUp_[k] : keysDown_[k])) return false;
      keys_[k] = down;
      (down ? keysDown_ : keysUp_).set(k);
      return true;
    }
    case Type::PointerMove:
      // While a touch drives the pointer, mouse moves must not pull it away.
      if (!ptrFromTouch_) pointer_ = ev.point;
      return true;
    case Type::PointerDown:
    case Type::PointerUp: {
      int b = ev.code;
      if (!validButton(b) || (b == 0 && ptrFromTouch_)) return true;  // the touch owns the primary button
      bool down = ev.type == Type::PointerDown;
      if (ptrHeld_[b] == down) return true;
      if (mayDefer && (down ? ptrUp_[b] : ptrDown_[b])) return false;
      if (!std::isnan(ev.point.x)) pointer_ = ev.point;
      ptrHeld_[b] = down;
      (down ? ptrDown_ : ptrUp_)[b] = true;
      return true;
    }
    case Type::TouchDown: {
      if (TouchPoint* t = findTouch(touches_, ev.id)) {
        // A second "down" for a touch that is still on the screen is taken as a move. An ended
        // touch with the same id stays listed until the next frame, so the new one waits for that.
        if (t->phase != TouchPhase::Ended) return apply({Type::TouchMove, 0, ev.id, ev.point, 0}, mayDefer);
        if (mayDefer) return false;
        // Reached only without deferral, as in a replay: the ended touch makes room so that an id
        // is not listed twice.
        touches_.erase(touches_.begin() + (t - touches_.data()));
      }
      // The first touch acts as the primary button unless a mouse already holds it. Touches that
      // come later are listed but do not move the pointer.
      if (!hasPrimaryTouch_ && !ptrHeld_[0]) {
        // If the button was released this frame, the new press waits. The test stands before any
        // change, so a deferred touch leaves nothing half set.
        if (mayDefer && ptrUp_[0]) return false;
        hasPrimaryTouch_ = true;
        primaryTouch_ = ev.id;
        ptrFromTouch_ = true;
        pointer_ = ev.point;
        ptrHeld_[0] = true;
        ptrDown_[0] = true;
      }
      touches_.push_back({ev.id, toPixels(ev.point), ev.point, TouchPhase::Began});
      return true;
    }
    case Type::TouchMove: {
      TouchPoint* t = findTouch(touches_, ev.id);
      if (!t || t->phase == TouchPhase::Ended) return true;
      t->normalized = ev.point;
      t->position = toPixels(ev.point);
      // A touch keeps Began for the whole of its first frame even if it moves, so its start is not
      // missed.
      if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
      if (hasPrimaryTouch_ && primaryTouch_ == ev.id) pointer_ = ev.point;
      return true;
    }
    case Type::TouchUp: {
      TouchPoint* t = findTouch(touches_, ev.id);
      if (!t || t->phase == TouchPhase::Ended) return true;
      // A tap shorter than a frame still shows as Began for one frame before it ends.
      if (mayDefer && t->phase == TouchPhase::Began) return false;
      if (!std::isnan(ev.point.x)) {
        t->normalized = ev.point;
        t->position = toPixels(ev.point);
      }
      t->phase = TouchPhase::Ended;
      if (hasPrimaryTouch_ && primaryTouch_ == ev.id) {
        pointer_ = t->normalized;
        // Fingers still down do not take over the pointer; it stays where this one lifted until a
        // new touch or the mouse moves it.
        hasPrimaryTouch_ = false;
        ptrFromTouch_ = false;
        ptrHeld_[0] = false;
        ptrUp_[0] = true;
      }
      return true;
    }
    case Type::PadDown:
    case Type::PadUp: {
      auto b = static_cast<size_t>(ev.code);
      if (b >= kPadButtons) return true;
      bool down = ev.type == Type::PadDown;
      if (pad_.buttons[b] == down) return true;
      if (mayDefer && (down ? padUp_[b] : padDown_[b])) return false;
      pad_.buttons[b] = down;
      (down ? padDown_ : padUp_).set(b);
      return true;
    }
    case Type::PadAxisMove: {
      auto a = static_cast<size_t>(ev.code);
      // Axes have no edges, so their moves never wait: of several in one frame, the last one
      // counts.
      if (a < pad_.axes.size()) pad_.axes[a] = std::clamp(ev.value, -1.0f, 1.0f);
      return true;
    }
  }
  return true;
}

// Lets go of everything and forgets queued and scheduled events, but leaves the pointer's place
// and the open controllers alone. A key physically held across a reset reads as up until it is
// pressed again, since its repeats are ignored.
void Input::reset() {
  keys_.reset();
  keysDown_.reset();
  keysUp_.reset();
  ptrHeld_.fill(false);
  ptrDown_.fill(false);
  ptrUp_.fill(false);
  ptrClaimed_.fill(false);
  ptrFromTouch_ = false;
  hasPrimaryTouch_ = false;
  touches_.clear();
  pad_ = {};
  padSeen_ = {};
  padDown_.reset();
  padUp_.reset();
  pending_.clear();
  scheduled_.clear();
  axisValues_.clear();
}

// Clears what lasts one frame; what is held stays held.
void Input::clearEdges() {
  backClaimed_ = false;
  keysDown_.reset();
  keysUp_.reset();
  ptrDown_.fill(false);
  ptrUp_.fill(false);
  padDown_.reset();
  padUp_.reset();
}

// Puts a snapshot in place as already held: nothing is deferred, and the edges and Began phases it
// raises are wiped, so the first frame reports no presses for it.
void Input::applyStart(const std::vector<InputEvent>& held) {
  for (auto& e : held) apply(e, false);
  clearEdges();
  for (auto& t : touches_) t.phase = TouchPhase::Stationary;
}

// ---- the frame -----------------------------------------------------------------

void Input::beginFrame() {
  const Time& time = engine().time();
  clearEdges();
  // Done before this frame's events: a button that is up here was released in an earlier frame, so
  // its claim has served its purpose.
  for (int b = 0; b < kPointerButtons; ++b)
    if (!ptrHeld_[b]) ptrClaimed_[b] = false;
  // Ended touches were visible for the frame they ended in and go now; the rest are Stationary
  // unless an event below moves them.
  std::erase_if(touches_, [](const TouchPoint& t) { return t.phase == TouchPhase::Ended; });
  for (auto& t : touches_) t.phase = TouchPhase::Stationary;

  std::vector<InputEvent> applied;
  if (replay_) {
    // The first replayed frame is 1, matching recFrame_, which is also raised before its frame is
    // written. The recorded frames must be in ascending order, because playIndex_ moves on only at
    // an exact match.
    ++playFrame_;
    auto& frames = replay_->frames;
    if (playIndex_ < frames.size() && frames[playIndex_].frame == playFrame_) {
      // No deferral here: the recording holds the events that were applied in this frame, so that
      // choice has already been made.
      for (auto& e : frames[playIndex_].events) apply(e, false);
      if (recordOut_) applied = frames[playIndex_].events;
      ++playIndex_;
    }
  } else {
    if (!scheduled_.empty()) {
      // Moves the due events to the back with both groups keeping their order, so events for the
      // same frame apply in the order they were scheduled, after those already pending.
      auto due = std::stable_partition(scheduled_.begin(), scheduled_.end(),
                                       [&](const Scheduled& s) { return s.frame > time.frameCount; });
      for (auto it = due; it != scheduled_.end(); ++it) pending_.push_back(it->ev);
      scheduled_.erase(due, scheduled_.end());
    }
    size_t n = 0;
    for (; n < pending_.size(); ++n) {
      InputEvent e = pending_[n];
      // A release at "wherever the pointer is" gets that place now, so the
      // recording holds a real position.
      if ((e.type == Type::PointerUp || e.type == Type::TouchUp) && std::isnan(e.point.x)) {
        // Earlier events of this frame have been applied, so a release queued after a move lands
        // where the move went. A touch uses its own position, since the pointer may belong to
        // another finger.
        e.point = pointer_;
        if (e.type == Type::TouchUp)
          if (TouchPoint* t = findTouch(touches_, e.id)) e.point = t->normalized;
      }
      // Stops at the first event that must wait, even if later ones could apply. Skipping it would
      // put events out of order; it and the rest stay queued for the next frame.
      if (!apply(e, true)) break;
      if (recordOut_) applied.push_back(e);
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(n));
  }
  // Comes after the events, so a key pressed this frame already moves its axis. Real time is used,
  // so axes still respond when the time scale is 0.
  updateAxes(time.unscaledDeltaTime);
  if (recordOut_) {
    // Counts frames that write no line as well, so numbers in the file stay true to the frames
    // run.
    ++recFrame_;
    writeRecordFrame(applied, time.unscaledDeltaTime);
  }
}

void Input::endFrame() {
  // Checked at the end of the frame so the game gets to use the last one: with 100 frames, the
  // hundredth beginFrame sets playFrame_ to 100 and the replay ends here.
  if (replay_ && playFrame_ >= replay_->frameCount) {
    Log::info("input: replay finished after " + std::to_string(playFrame_) + " frames");
    replay_.reset();
    replayDone_ = true;
    // Releases what the recording left held, so live input starts from nothing.
    reset();
    if (quitAtEnd_) engine().quit();
  }
}

// ---- recording -----------------------------------------------------------------

std::vector<InputEvent> Input::heldSnapshot() const {
  std::vector<InputEvent> out;
  out.push_back({Type::PointerMove, 0, 0, pointer_, 0});
  for (size_t k = 1; k < kKeys; ++k)
    if (keys_[k]) out.push_back({Type::KeyDown, static_cast<int>(k), 0, {}, 0});
  // A primary button pressed by a touch is left out, since applying that touch presses it again,
  // and a PointerDown before it would stop the touch from becoming the primary one. A button held
  // by the mouse does go first, for that same effect on the touches.
  for (int b = 0; b < kPointerButtons; ++b)
    if (ptrHeld_[b] && !(b == 0 && ptrFromTouch_)) out.push_back({Type::PointerDown, b, 0, pointer_, 0});
  // The touch that drives the pointer first, so it drives it again on replay.
  std::vector<const TouchPoint*> ts;
  for (auto& t : touches_)
    if (t.phase != TouchPhase::Ended) ts.push_back(&t);
  std::stable_partition(ts.begin(), ts.end(), [&](const TouchPoint* t) { return hasPrimaryTouch_ && t->id == primaryTouch_; });
  for (auto* t : ts) out.push_back({Type::TouchDown, 0, t->id, t->normalized, 0});
  for (size_t b = 0; b < kPadButtons; ++b)
    if (pad_.buttons[b]) out.push_back({Type::PadDown, static_cast<int>(b), 0, {}, 0});
  for (size_t a = 0; a < pad_.axes.size(); ++a)
    if (pad_.axes[a] != 0) out.push_back({Type::PadAxisMove, static_cast<int>(a), 0, {}, pad_.axes[a]});
  return out;
}

void Input::startRecording(const std::filesystem::path& file, const std::string& scene, const std::string& content) {
  // Finishes a recording already under way, and throws before the new file is opened if that one
  // cannot be ended.
  stopRecording();
  // Held locally until the header is written, so a failure leaves no recording half started.
  auto out = std::make_unique<std::ofstream>(file, std::ios::binary | std::ios::trunc);
  if (!*out) throw InputFileError(file.string() + ": cannot be written");
  using Json = nlohmann::json;
  Json start = Json::object();
  for (auto& e : heldSnapshot()) {
    switch (e.type) {
      case Type::PointerMove: start["pointer"] = {static_cast<double>(e.point.x), static_cast<double>(e.point.y)}; break;
      // push_back turns a missing entry into an array, so kinds with nothing held leave no field
      // in the header.
      case Type::KeyDown: start["keys"].push_back(keyName(static_cast<Key>(e.code))); break;
      case Type::PointerDown: start["buttons"].push_back(e.code); break;
      case Type::TouchDown:
        start["touches"].push_back({e.id, static_cast<double>(e.point.x), static_cast<double>(e.point.y)});
        break;
      case Type::PadDown: start["pad"].push_back(padButtonName(static_cast<PadButton>(e.code))); break;
      case Type::PadAxisMove: start["axes"][padAxisName(static_cast<PadAxis>(e.code))] = static_cast<double>(e.value); break;
      default: break;
    }
  }
  // How far an axis has ramped cannot be worked out from the held keys, so it is saved too;
  // without it a replay would start its axes from 0.
  for (auto& [name, v] : axisValues_)
    if (v != 0) start["smoothed"][name] = static_cast<double>(v);
  // Written by hand so the fields stay in reading order.
  uint64_t seed = (static_cast<uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
  std::string header = R"({"format":"game-input","version":1,"scene":)" + Json(scene).dump() + R"(,"window":[)" +
                       std::to_string(windowW_) + "," + std::to_string(windowH_) + R"(],"seed":)" + std::to_string(seed);
  if (!content.empty()) header += R"(,"content":)" + Json(content).dump();
  header += R"(,"start":)" + start.dump() + "}";
  *out << header << '\n' << std::flush;
  if (!*out) throw InputFileError(file.string() + ": cannot be written");
  Random::seed(seed);
  recordOut_ = std::move(out);
  recordPath_ = file;
  recFrame_ = 0;
  Log::info("input: recording to " + file.string() + " from scene '" + scene + "'");
}

void Input::writeRecordFrame(const std::vector<InputEvent>& applied, float dt) {
  // Ordinary frames without events leave no line, which keeps the file small: an idle frame of
  // 1/60 s is skipped, while an idle one of 0.02 s is written with its dt alone.
  bool oddDt = std::fabs(dt - kFrame) > 1e-6f;
  if (applied.empty() && !oddDt) return;
  std::string line = "{\"f\":" + std::to_string(recFrame_);
  if (oddDt) line += ",\"dt\":" + nlohmann::json(static_cast<double>(dt)).dump();
  if (!applied.empty()) {
    line += ",\"e\":[";
    for (size_t i = 0; i < applied.size(); ++i) {
      if (i) line += ',';
      line += eventToJson(applied[i]);
    }
    line += ']';
  }
  line += "}\n";
  *recordOut_ << line << std::flush;
  // A full disk must not stop the game, so this logs and drops the stream instead of throwing;
  // later frames then skip recording.
  if (!*recordOut_) {
    Log::error("input: could not write the recording " + recordPath_.string() + "; recording stopped");
    recordOut_.reset();
  }
}

void Input::stopRecording() {
  if (!recordOut_) return;
  *recordOut_ << "{\"end\":" << recFrame_ << "}\n" << std::flush;
  // The result is read before the stream goes, and the stream goes before the throw, so a second
  // call, such as the destructor's, finds nothing to do.
  bool ok = static_cast<bool>(*recordOut_);
  recordOut_.reset();
  if (!ok) throw InputFileError(recordPath_.string() + ": could not write the end of the recording");
  Log::info("input: recorded " + std::to_string(recFrame_) + " frames to " + recordPath_.string());
}

// ---- replay --------------------------------------------------------------------

std::string Input::startReplay(const std::filesystem::path& file, bool quitAtEnd) {
  InputRecording rec = readRecording(file);
  // Copied first, because rec is moved away below.
  std::string scene = rec.scene;
  Log::info("input: replaying " + std::to_string(rec.frameCount) + " frames of " + file.string() + " from scene '" +
            scene + "'");
  startReplay(std::move(rec), quitAtEnd);
  return scene;
}

void Input::startReplay(InputRecording recording, bool quitAtEnd) {
  // Has to come first: it would otherwise wipe the starting state and the smoothed axes set below.
  reset();
  if (recording.hasSeed) Random::seed(recording.seed);
  applyStart(recording.start);
  // Axes the current map no longer has are passed over, so no value is kept for an axis that
  // updateAxes would not touch.
  for (auto& [name, v] : recording.smoothed)
    if (map_.axes.count(name)) axisValues_[name] = v;
  // Moved in only after its seed, starting state and axis values have been used.
  replay_ = std::make_unique<InputRecording>(std::move(recording));
  playIndex_ = 0;
  playFrame_ = 0;
  replayDone_ = false;
  quitAtEnd_ = quitAtEnd;
}

// Stopping early sets neither replayDone_ nor quits the engine; those belong to a replay that ran
// to its end in endFrame.
void Input::stopReplay() {
  if (!replay_) return;
  replay_.reset();
  reset();
}

float Input::replayFrameTime() const {
  if (!replay_) return kFrame;
  auto& frames = replay_->frames;
  // Meant to be asked before beginFrame, which is why it looks one frame ahead: with playFrame_ at
  // 6 it gives the length of frame 7.
  if (playIndex_ < frames.size() && frames[playIndex_].frame == playFrame_ + 1) return frames[playIndex_].dt;
  return kFrame;
}

}  // namespace engine
