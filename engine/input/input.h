// Input: the keyboard, the pointer (mouse and first touch), touches and game
// controllers, read once at the start of every frame so that every component
// sees the same state; named buttons and axes from content/input.json; and
// recording to and replaying from a file, which drives the demos and the tests.
//
// Where the state comes from: the desktop loop hands SDL events to
// handleEvent(); tests and tools use the scripted calls (pressKey, movePointer,
// ...); a replay feeds the frames of a recording. All three become the same
// small events, applied in beginFrame() in arrival order. A control that goes
// down and up again before a frame begins is held for one frame: the release
// waits for the next frame, so a quick tap is never lost.
//
// Recording file (text, UTF-8, one JSON object per line):
//   line 1:  {"format":"game-input","version":1,"scene":"Level1.1",
//             "window":[1280,720],"seed":12345,"start":{...},"content":"<optional checksum>"}
//            "seed" seeds the game's random numbers (engine::Random) at the start
//            of the recording and again at the start of its replay.
//            "start" is what was held when the recording began (all optional):
//            {"keys":["Space"],"pointer":[0.5,0.5],"buttons":[0],
//             "touches":[[id,x,y]],"pad":["A"],"axes":{"LeftX":0.25},
//             "smoothed":{"Horizontal":0.5}}   (named axes part way to a held key)
//   frames:  {"f":12,"e":[["kd","Space"],["pm",0.5,0.25]]}
//            "f" counts frames from 1 (the first frame after startRecording);
//            only frames in which something changed are written, in order.
//            An optional "dt" gives the frame's real time when it was not 1/60 s.
//   last:    {"end":340}  the number of frames recorded.
//   Events:  ["kd",key] ["ku",key]            key down / up (names as keyName)
//            ["pm",x,y]                       mouse moved
//            ["pd",button,x,y] ["pu",button,x,y]  mouse button down / up
//            ["td",id,x,y] ["tm",id,x,y] ["tu",id,x,y]  touch began / moved / ended
//            ["bd",padButton] ["bu",padButton] controller button down / up
//            ["ax",padAxis,value]             controller axis, -1..1 (triggers 0..1)
//   Positions are normalised to the window (0..1, origin top left), so a
//   recording made in one window size replays in another.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"

union SDL_Event;

namespace engine {

// Keyboard keys by our own names (keyName gives the name used in content and
// recordings: "Space", "A", "0", "Left", "F11", "Return", "Escape", ...).
enum class Key : uint16_t {
  None,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  Space, Return, Escape, Backspace, Tab, Delete, Insert, Home, End, PageUp, PageDown,
  Left, Right, Up, Down,
  LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
  Minus, Equals, Comma, Period, Slash, Semicolon, Apostrophe, LeftBracket, RightBracket, Backslash, Grave,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Back,  // a phone's back key
  Count
};

// Game controller buttons and axes (the SDL game-controller layout).
enum class PadButton : uint8_t {
  A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
  DpadUp, DpadDown, DpadLeft, DpadRight, Count
};
enum class PadAxis : uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

const char* keyName(Key k);
// Key::None for a name we do not know. Accepts "LeftArrow" etc. and "Enter" too.
Key keyFromName(std::string_view name);
// Key::None for keys the game has no name for.
Key keyFromSdl(int sdlKeycode);
const char* padButtonName(PadButton b);
bool padButtonFromName(std::string_view name, PadButton& out);
const char* padAxisName(PadAxis a);
bool padAxisFromName(std::string_view name, PadAxis& out);

enum class TouchPhase { Began, Moved, Stationary, Ended };

// Where the last deliberate input came from (a press or a move of the pointer,
// a key, a controller button or a stick pushed well off centre).
enum class InputDevice { None, Keyboard, Pointer, Touch, Pad };

// Short names for the player to read ("Space", "Ctrl", "A", "LB", "D-pad up").
std::string keyLabel(Key k);
std::string padButtonLabel(PadButton b);
// A stick's way or a trigger, as the player reads it: LeftX with `rawSign` -1
// is "Left stick left", LeftY with -1 "Left stick up" (the controller's y
// points down), a trigger "Right trigger" whatever the sign.
std::string padAxisLabel(PadAxis a, int rawSign);
bool isPadTrigger(PadAxis a);

// A stick's way or a trigger that works a control: the controller axis, and
// the sign of its own reading that moves the control's way.
struct PadAxisUse {
  PadAxis axis = PadAxis::LeftX;
  int rawSign = 1;
  bool operator==(const PadAxisUse&) const = default;
};

struct TouchPoint {
  int64_t id = 0;
  Vec2 position;    // window pixels, origin top left
  Vec2 normalized;  // 0..1 of the window, origin top left
  TouchPhase phase = TouchPhase::Began;
};

// One change of input state; what recordings hold.
struct InputEvent {
  enum class Type : uint8_t {
    KeyDown, KeyUp, PointerMove, PointerDown, PointerUp,
    TouchDown, TouchMove, TouchUp, PadDown, PadUp, PadAxisMove
  };
  Type type = Type::KeyDown;
  int code = 0;      // Key, pointer button, PadButton or PadAxis
  int64_t id = 0;    // touch id
  Vec2 point;        // normalised position
  float value = 0;   // axis value
};

// A named button or axis of content/input.json.
struct ButtonBinding {
  std::vector<Key> keys;
  std::vector<PadButton> pad;
  std::vector<int> pointer;  // mouse buttons (0 left, 1 right, 2 middle)
};
struct AxisBinding {
  std::vector<Key> negative, positive;
  std::vector<PadButton> padNegative, padPositive;  // e.g. the d-pad
  std::vector<PadAxis> padAxes;
  bool invert = false;       // controller y axes point down
  float deadZone = 0.19f;    // stick values below this read as 0
  float sensitivity = 3;     // units per second towards a held key's value
  float gravity = 3;         // units per second back to 0 when released
  bool snap = true;          // reversing direction starts again from 0
};
struct InputMap {
  std::map<std::string, ButtonBinding> buttons;
  std::map<std::string, AxisBinding> axes;
};
// Reads an input map (the format of content/input.json):
//   {"buttons": {"Jump": {"keys": ["Space", "W", "Up"], "pad": ["A"], "pointer": [0]}},
//    "axes": {"Horizontal": {"negative": ["A", "Left"], "positive": ["D", "Right"],
//             "pad": ["LeftX"], "padNegative": ["DpadLeft"], "padPositive": ["DpadRight"],
//             "invert": false, "deadZone": 0.19,
//             "sensitivity": 3, "gravity": 3, "snap": true}}}
// Every problem (unknown key names above all) is added to `problems` with
// `where` in front; a bad entry is left out of the map.
InputMap parseInputMap(const nlohmann::json& j, const std::string& where, std::vector<std::string>& problems);

// A recording read from a file (see the format at the top).
struct InputRecording {
  struct Frame {
    int64_t frame = 0;  // from 1
    float dt = 1.0f / 60.0f;
    std::vector<InputEvent> events;
  };
  std::string scene;
  int windowWidth = 0, windowHeight = 0;
  std::string content;            // optional checksum or version of the content
  bool hasSeed = false;
  uint64_t seed = 0;              // for engine::Random
  std::vector<InputEvent> start;  // what was held when it began
  std::map<std::string, float> smoothed;  // named axes' smoothed values then
  std::vector<Frame> frames;      // only frames with changes, in order
  int64_t frameCount = 0;         // frames recorded in all
};

// A recording that cannot be read: the message names the file and line.
struct InputFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// Throws InputFileError.
InputRecording readRecording(std::istream& in, const std::string& name);
InputRecording readRecording(const std::filesystem::path& file);
std::string eventToJson(const InputEvent& e);  // one event as written in a frame line

class Input : public Subsystem {
public:
  explicit Input(Engine& e);
  ~Input() override;

  // Frame numbers for the scripted calls: the next frame to run.
  static constexpr int64_t kNextFrame = -1;

  // ---- keyboard
  bool keyHeld(Key k) const;
  bool keyPressed(Key k) const;   // went down in this frame
  bool keyReleased(Key k) const;  // went up in this frame
  bool anyKeyHeld() const;
  bool anyKeyPressed() const;

  // ---- the pointer: the mouse, or the first touch while one is down
  Vec2 pointerPosition() const;        // window pixels, origin top left
  Vec2 pointerNormalized() const;      // 0..1 of the window, origin top left
  Vec2 pointerScreenPosition() const;  // pixels, origin bottom left, y up (camera screen points)
  bool pointerHeld(int button = 0) const;
  bool pointerPressed(int button = 0) const;
  bool pointerReleased(int button = 0) const;
  // The UI claims a press that landed on one of its controls; the claim
  // lasts until that button is released. Game code may skip claimed presses.
  void claimPointer(int button = 0);
  bool pointerClaimed(int button = 0) const;
  // Touches down now, and those that ended in this frame (phase Ended).
  const std::vector<TouchPoint>& touches() const { return touches_; }
  int touchCount() const { return static_cast<int>(touches_.size()); }

  // ---- window size, for pixels <-> normalised positions
  void setWindowSize(int width, int height);
  int windowWidth() const { return windowW_; }
  int windowHeight() const { return windowH_; }

  // ---- named buttons and axes (content/input.json); an unknown name is
  // logged once and reads as released / 0.
  bool button(const std::string& name) const;      // held
  bool buttonDown(const std::string& name) const;  // one of its controls went down in this frame
  bool buttonUp(const std::string& name) const;    // released in this frame and none held now
  float axis(const std::string& name) const;       // smoothed, -1..1
  float axisRaw(const std::string& name) const;    // keys -1/0/1, sticks after the dead zone
  bool hasButton(const std::string& name) const { return map_.buttons.count(name) > 0; }
  bool hasAxis(const std::string& name) const { return map_.axes.count(name) > 0; }
  const InputMap& inputMap() const { return map_; }
  void setInputMap(InputMap m);

  // The device's back key: Escape (or a phone's back key), or a controller's
  // Back or B; false once something claimed it in this frame.
  bool backPressed() const;
  // One back press goes back one step: whatever acts on it first (a page's
  // back button) claims it, so the scene behind does not act on it too.
  void claimBack() { backClaimed_ = true; }

  // The device of the last key, pointer, touch or controller press.
  InputDevice lastDevice() const { return lastDevice_; }

  // ---- the player's own bindings, kept in a file of the data folder over the
  // content's input map. A control is a button name, or an axis name followed
  // by "-" or "+" for one of its directions.
  // Reads the file (a missing file is no problem); a file that cannot be read
  // or holds anything wrong is reported and left out whole: the content's
  // bindings stay. False when it was left out.
  bool loadUserBindings(const std::filesystem::path& file);
  const std::filesystem::path& userBindingsFile() const { return userFile_; }
  // Why the file was left out (empty when it was read or absent).
  const std::string& userBindingsProblem() const { return userProblem_; }
  // The controls that can be bound: the buttons by name, then the axes' directions.
  std::vector<std::string> controls() const;
  bool hasControl(const std::string& control) const;
  // The keys and controller buttons of a control as bound now.
  std::vector<Key> controlKeys(const std::string& control) const;
  std::vector<PadButton> controlPad(const std::string& control) const;
  // The sticks' ways and triggers of an axis's direction as bound now (none
  // for a button, and none of a trigger turned the other way).
  std::vector<PadAxisUse> controlSticks(const std::string& control) const;
  // True for an axis's direction, which a stick or a trigger can work.
  bool acceptsPadAxis(const std::string& control) const;
  // Binds a control to this one key (or controller button) in place of its
  // old ones and writes the file; false for an unknown control or a write
  // that failed (the binding is in use all the same, for this run).
  bool bindKey(const std::string& control, Key k);
  bool bindPad(const std::string& control, PadButton b);
  // Binds an axis's direction to a stick or trigger moved its way (`rawSign`
  // is the sign of the reading the player gave it). The whole axis follows:
  // the stick's other way works the other direction. False for a button.
  bool bindPadAxis(const std::string& control, PadAxis a, int rawSign);
  // Back to the content's bindings; the file is removed.
  bool resetBindings();
  // Grows whenever the bindings change, so labels know when to redraw.
  int bindingsRevision() const { return bindingsRevision_; }

  // ---- game controllers (all connected ones read as one)
  bool padHeld(PadButton b) const;
  bool padPressed(PadButton b) const;
  bool padReleased(PadButton b) const;
  float padAxis(PadAxis a) const;
  int controllerCount() const { return static_cast<int>(controllers_.size()); }

  // ---- events from the desktop loop: keys, mouse, touches, controllers
  // (opened on SDL_CONTROLLERDEVICEADDED) and window size changes. Device
  // input is ignored while a replay runs. The first event starts SDL's
  // game-controller system if the loop has not, so connected pads announce
  // themselves.
  void handleEvent(const SDL_Event& ev);
  // An event of ours, as if it had come from a device.
  void queueEvent(const InputEvent& ev, int64_t frame = kNextFrame);

  // ---- scripted input for tests and tools. `frame` is the engine frame
  // (time().frameCount during that frame) in which the change is seen;
  // positions are window pixels.
  void pressKey(Key k, int64_t frame = kNextFrame);
  void releaseKey(Key k, int64_t frame = kNextFrame);
  void movePointer(Vec2 pixels, int64_t frame = kNextFrame);
  void pressPointer(Vec2 pixels, int button = 0, int64_t frame = kNextFrame);
  void releasePointer(int button = 0, int64_t frame = kNextFrame);
  void touchDown(int64_t id, Vec2 pixels, int64_t frame = kNextFrame);
  void touchMove(int64_t id, Vec2 pixels, int64_t frame = kNextFrame);
  void touchUp(int64_t id, int64_t frame = kNextFrame);
  void pressPad(PadButton b, int64_t frame = kNextFrame);
  void releasePad(PadButton b, int64_t frame = kNextFrame);
  void movePadAxis(PadAxis a, float value, int64_t frame = kNextFrame);
  // Lets go of everything at once (no release edges), and drops queued events.
  void reset();

  // ---- recording: from the next frame on, every frame's changes go to
  // `file`, whose first line names `scene`, the scene the run starts in.
  // Call it right after asking for that scene (engine.loadScene) and before
  // the first frame, and do the same with startReplay, so both runs count
  // the same frames. The game's random numbers are seeded afresh and the seed
  // written down. Throws InputFileError when the file cannot be made.
  void startRecording(const std::filesystem::path& file, const std::string& scene, const std::string& content = {});
  // Writes the closing line; also done when the engine shuts down.
  void stopRecording();
  bool recording() const { return static_cast<bool>(recordOut_); }

  // ---- replay: reads the whole file first (throws InputFileError with the
  // file and line of the first problem; nothing is replayed then), lets go of
  // everything, and from the next frame on feeds the recorded frames. Live
  // device events are ignored meanwhile. After the last recorded frame the
  // engine is asked to quit (engine.quit()) unless quitAtEnd is false.
  // Returns the scene the recording started in; the caller loads it.
  std::string startReplay(const std::filesystem::path& file, bool quitAtEnd = true);
  void startReplay(InputRecording recording, bool quitAtEnd = true);
  void stopReplay();
  bool replaying() const { return replay_ != nullptr; }
  bool replayFinished() const { return replayDone_; }
  // The real time of the next frame to replay (1/60 s unless recorded
  // otherwise); a windowed loop steps by it while replaying.
  float replayFrameTime() const;
  // Frames of the recording (or replay) done so far.
  int64_t recordedFrames() const { return recFrame_; }
  int64_t replayedFrames() const { return playFrame_; }

  // ---- subsystem hooks
  void beginFrame() override;
  void endFrame() override;

private:
  struct PadState {
    std::bitset<static_cast<size_t>(PadButton::Count)> buttons;
    std::array<float, static_cast<size_t>(PadAxis::Count)> axes{};
  };
  struct Controller {
    void* handle = nullptr;  // SDL_GameController
    PadState state;
  };
  struct Scheduled {
    int64_t frame;
    InputEvent ev;
  };
  static constexpr size_t kKeys = static_cast<size_t>(Key::Count);
  static constexpr size_t kPadButtons = static_cast<size_t>(PadButton::Count);
  static constexpr int kPointerButtons = 3;

  void loadMap();
  Vec2 toNormalized(Vec2 pixels) const;
  Vec2 toPixels(Vec2 normalized) const;
  // False when the event must wait for the next frame (its control went down in this one).
  bool apply(const InputEvent& ev, bool edges);
  void applyStart(const std::vector<InputEvent>& held);
  // Forgets which keys, pointer and controller buttons went down or up this frame.
  void clearEdges();
  std::vector<InputEvent> heldSnapshot() const;
  void padFromControllers();
  void updateAxes(float dt);
  float axisTarget(const AxisBinding& b) const;
  void writeRecordHeader();
  void writeRecordFrame(const std::vector<InputEvent>& applied, float dt);
  bool noteUnknown(const std::string& name, const char* what) const;

  int windowW_ = 1280, windowH_ = 720;
  std::bitset<kKeys> keys_, keysDown_, keysUp_;
  Vec2 pointer_;  // normalised
  std::array<bool, kPointerButtons> ptrHeld_{}, ptrDown_{}, ptrUp_{}, ptrClaimed_{};
  bool ptrFromTouch_ = false;
  int64_t primaryTouch_ = 0;
  bool hasPrimaryTouch_ = false;
  std::vector<TouchPoint> touches_;
  PadState pad_;
  PadState padSeen_;  // the controllers' combined state as last queued
  std::bitset<kPadButtons> padDown_, padUp_;
  std::map<int, Controller> controllers_;  // by SDL joystick instance id
  bool startedControllers_ = false;        // we started SDL's controller system
  bool triedControllers_ = false;

  bool saveUserBindings();
  void noteDevice(const InputEvent& ev);

  InputMap map_;
  InputMap defaults_;  // the content's map, before the player's bindings
  std::filesystem::path userFile_;
  std::string userProblem_;
  bool userFileBroken_ = false;  // kept aside before the first write over it
  int bindingsRevision_ = 0;
  bool backClaimed_ = false;
  InputDevice lastDevice_ = InputDevice::None;
  std::map<std::string, float> axisValues_;
  mutable std::set<std::string> unknownNamed_;

  std::vector<InputEvent> pending_;     // arrived, not yet applied
  std::vector<Scheduled> scheduled_;    // scripted for a later frame

  std::unique_ptr<std::ofstream> recordOut_;
  std::filesystem::path recordPath_;
  int64_t recFrame_ = 0;
  bool recordHeaderDue_ = false;
  std::string recordScene_, recordContent_;

  std::unique_ptr<InputRecording> replay_;
  size_t playIndex_ = 0;
  int64_t playFrame_ = 0;
  bool replayDone_ = false;
  bool quitAtEnd_ = true;
};

}  // namespace engine
