// Keys, pointer, touches and controllers: what a frame sees, and when.
#include <SDL.h>

#include "input_fixture.h"

using engine::InputEvent;
using engine::Key;
using engine::PadAxis;
using engine::PadButton;
using engine::TouchPhase;
using engine::Vec2;
using inputtest::InputFixture;

namespace {

// The three answers about a key are compared as one value, so a single check also catches an edge
// that should not be there.
struct Edges {
  bool held, pressed, released;
  bool operator==(const Edges&) const = default;
};
// gtest prints both sides of a failed comparison with this, in words rather than raw bytes.
std::ostream& operator<<(std::ostream& o, const Edges& e) {
  return o << "{held " << e.held << ", pressed " << e.pressed << ", released " << e.released << "}";
}

}  // namespace

class KeyEdges : public InputFixture {
protected:
  // Reads the state of the last step. Nothing is consumed by asking, so it can be called
  // repeatedly within a frame.
  Edges of(Key k) const { return {in->keyHeld(k), in->keyPressed(k), in->keyReleased(k)}; }
};

// Walks each key through its four states: just pressed, held, just released, idle. Each edge lasts
// one step, and the last step leaves nothing behind for the next key.
TEST_F(KeyEdges, PressedAndReleasedOnlyInTheirFrame) {
  for (Key k : {Key::Space, Key::Escape, Key::Left, Key::A, Key::Num7, Key::F11, Key::Return}) {
    SCOPED_TRACE(engine::keyName(k));
    in->pressKey(k);
    step();
    EXPECT_EQ(of(k), (Edges{true, true, false}));
    EXPECT_TRUE(in->anyKeyPressed());
    step();
    EXPECT_EQ(of(k), (Edges{true, false, false}));
    in->releaseKey(k);
    step();
    EXPECT_EQ(of(k), (Edges{false, false, true}));
    step();
    EXPECT_EQ(of(k), (Edges{false, false, false}));
    EXPECT_FALSE(in->anyKeyHeld());
  }
}

// If both events took effect in one frame, the tap would be over before game code could see it.
// The release is put off to the next frame, and everything queued behind it waits too, which keeps
// the order of events.
TEST_F(KeyEdges, ATapWithinOneFrameIsHeldForOneFrame) {
  in->pressKey(Key::Space);
  in->releaseKey(Key::Space);
  in->pressKey(Key::D);  // queued after the release, so it waits with it
  step();
  EXPECT_EQ(of(Key::Space), (Edges{true, true, false}));
  EXPECT_FALSE(in->keyHeld(Key::D));
  step();
  EXPECT_EQ(of(Key::Space), (Edges{false, false, true}));
  EXPECT_EQ(of(Key::D), (Edges{true, true, false}));
}

TEST_F(KeyEdges, ScriptedForAGivenFrame) {
  // The second argument is the frame in which the event takes effect. The key counts as held from
  // the press frame up to but not including the release frame: 5, 6 and 7 for a press at 5 and a
  // release at 8.
  in->pressKey(Key::Space, 5);
  in->releaseKey(Key::Space, 8);
  std::vector<int64_t> pressed, released, held;
  for (int i = 0; i < 10; ++i) {
    step();
    if (in->keyPressed(Key::Space)) pressed.push_back(frame());
    if (in->keyReleased(Key::Space)) released.push_back(frame());
    if (in->keyHeld(Key::Space)) held.push_back(frame());
  }
  EXPECT_EQ(pressed, std::vector<int64_t>{5});
  EXPECT_EQ(released, std::vector<int64_t>{8});
  EXPECT_EQ(held, (std::vector<int64_t>{5, 6, 7}));
}

// A second down without an up gives no new press edge, and two ups in one frame give a single
// release.
TEST_F(KeyEdges, RepeatedDownsAreOneHold) {
  in->pressKey(Key::W);
  step();
  in->pressKey(Key::W);
  step();
  EXPECT_EQ(of(Key::W), (Edges{true, false, false}));
  in->releaseKey(Key::W);
  in->releaseKey(Key::W);
  step();
  EXPECT_EQ(of(Key::W), (Edges{false, false, true}));
}

TEST_F(KeyEdges, KeyNamesGoBothWays) {
  // Each key up to Count needs a name of its own that leads back to it, so a key added without
  // one, or with a name already taken, fails here.
  for (int i = 1; i < static_cast<int>(Key::Count); ++i) {
    auto k = static_cast<Key>(i);
    EXPECT_EQ(engine::keyFromName(engine::keyName(k)), k) << engine::keyName(k);
  }
  // The reading side also accepts these spellings. Case matters, and an unknown name gives
  // Key::None.
  EXPECT_EQ(engine::keyFromName("LeftArrow"), Key::Left);
  EXPECT_EQ(engine::keyFromName("Enter"), Key::Return);
  EXPECT_EQ(engine::keyFromName("space"), Key::None);
  EXPECT_EQ(engine::keyFromName("Spacebar"), Key::None);
}

TEST_F(InputFixture, PointerInPixelsNormalisedAndScreenPoints) {
  in->setWindowSize(800, 600);
  in->pressPointer({200, 150});
  step();
  EXPECT_TRUE(in->pointerPressed());
  EXPECT_TRUE(in->pointerHeld());
  // Pixels count from the top left. The fractions are 200 / 800 and 150 / 600, both 0.25, and the
  // screen point turns y over: 600 - 150 = 450.
  EXPECT_EQ(in->pointerPosition(), (Vec2{200, 150}));
  EXPECT_EQ(in->pointerNormalized(), (Vec2{0.25f, 0.25f}));
  EXPECT_EQ(in->pointerScreenPosition(), (Vec2{200, 450}));  // origin bottom left
  in->movePointer({400, 300});
  step();
  EXPECT_FALSE(in->pointerPressed());
  EXPECT_TRUE(in->pointerHeld());
  EXPECT_EQ(in->pointerPosition(), (Vec2{400, 300}));
  // No step is needed: the pixel position follows the window size at once. 400 of 800 is one half,
  // and half of 1600 is 800.
  in->setWindowSize(1600, 1200);  // the same place in a bigger window
  EXPECT_EQ(in->pointerPosition(), (Vec2{800, 600}));
  in->releasePointer();
  step();
  EXPECT_TRUE(in->pointerReleased());
  EXPECT_FALSE(in->pointerHeld());
  EXPECT_EQ(in->pointerPosition(), (Vec2{800, 600}));  // released where it was
}

// A press on button 1 leaves the others alone, and an index nothing has pressed, such as 7, reads
// as not held.
TEST_F(InputFixture, PointerButtonsAreSeparate) {
  in->pressPointer({10, 10}, 1);
  step();
  EXPECT_TRUE(in->pointerPressed(1));
  EXPECT_FALSE(in->pointerHeld(0));
  EXPECT_FALSE(in->pointerHeld(2));
  EXPECT_FALSE(in->pointerHeld(7));
}

TEST_F(InputFixture, AClaimLastsUntilTheButtonIsReleased) {
  in->pressPointer({10, 10});
  step();
  // One call is enough for the whole press; it does not have to be renewed each frame. It ends one
  // frame after the release edge, so code that acts on a release can still tell whose it was.
  in->claimPointer();
  EXPECT_TRUE(in->pointerClaimed());
  step(3);
  EXPECT_TRUE(in->pointerClaimed());
  in->releasePointer();
  step();
  EXPECT_TRUE(in->pointerReleased());
  EXPECT_TRUE(in->pointerClaimed());  // the release still belongs to the UI
  step();
  EXPECT_FALSE(in->pointerClaimed());
  in->claimPointer();  // nothing held: nothing to claim
  EXPECT_FALSE(in->pointerClaimed());
}

// The ids are the caller's own, and the list keeps the order in which the fingers came down. The
// pointer follows the first finger only.
TEST_F(InputFixture, FirstTouchDrivesThePointerAndTouchesListPhases) {
  in->setWindowSize(1000, 500);
  in->touchDown(11, {100, 100});
  step();
  ASSERT_EQ(in->touchCount(), 1);
  EXPECT_EQ(in->touches()[0].phase, TouchPhase::Began);
  EXPECT_TRUE(in->pointerPressed());
  EXPECT_EQ(in->pointerPosition(), (Vec2{100, 100}));

  in->touchDown(12, {900, 400});  // a second finger does not move the pointer
  in->touchMove(11, {150, 120});
  step();
  ASSERT_EQ(in->touchCount(), 2);
  EXPECT_EQ(in->touches()[0].phase, TouchPhase::Moved);
  EXPECT_EQ(in->touches()[1].phase, TouchPhase::Began);
  // 900 of 1000 across and 400 of 500 down.
  EXPECT_EQ(in->touches()[1].normalized, (Vec2{0.9f, 0.8f}));
  EXPECT_EQ(in->pointerPosition(), (Vec2{150, 120}));
  EXPECT_FALSE(in->pointerPressed());

  in->touchUp(11);
  step();
  EXPECT_TRUE(in->pointerReleased());
  EXPECT_FALSE(in->pointerHeld());
  // The lifted finger stays in the list for the frame that reports its end, so the count is still
  // two.
  ASSERT_EQ(in->touchCount(), 2);
  EXPECT_EQ(in->touches()[0].phase, TouchPhase::Ended);
  EXPECT_EQ(in->touches()[1].phase, TouchPhase::Stationary);

  step();
  ASSERT_EQ(in->touchCount(), 1);  // an ended touch is gone a frame later
  EXPECT_EQ(in->touches()[0].id, 12);
  EXPECT_FALSE(in->pointerHeld());  // the remaining finger did not take over a press
  in->touchUp(12);
  // The first step reports the touch as ended, the second drops it.
  step(2);
  EXPECT_EQ(in->touchCount(), 0);
}

TEST_F(InputFixture, ControllerButtonsAndAxes) {
  in->pressPad(PadButton::A);
  in->movePadAxis(PadAxis::LeftX, 0.5f);
  step();
  EXPECT_TRUE(in->padPressed(PadButton::A));
  EXPECT_TRUE(in->padHeld(PadButton::A));
  // This is the stick's plain value; the dead zone belongs to the named axes of the map and does
  // not apply here.
  EXPECT_FLOAT_EQ(in->padAxis(PadAxis::LeftX), 0.5f);
  in->movePadAxis(PadAxis::LeftX, -3.0f);  // out of range is clamped
  in->releasePad(PadButton::A);
  step();
  EXPECT_TRUE(in->padReleased(PadButton::A));
  EXPECT_FLOAT_EQ(in->padAxis(PadAxis::LeftX), -1.0f);
}

TEST_F(InputFixture, ResetLetsGoWithoutReleaseEdges) {
  in->pressKey(Key::Space);
  in->pressPointer({5, 5});
  // Due in frame 10, still waiting when reset is called.
  in->pressKey(Key::A, 10);
  step();
  in->reset();
  // Reset takes effect at once, without a step. The twelve steps after it run past frame 10, so a
  // press left in the queue would have shown.
  EXPECT_FALSE(in->keyHeld(Key::Space));
  EXPECT_FALSE(in->pointerHeld());
  step(12);
  EXPECT_FALSE(in->keyReleased(Key::Space));
  EXPECT_FALSE(in->keyHeld(Key::A));  // scheduled input is dropped too
}

// ---- SDL events as the desktop loop hands them over -------------------------

namespace {
SDL_Event keyEvent(Uint32 type, SDL_Keycode sym, bool repeat = false) {
  // Zeroed first, so the fields not filled in below have a defined value.
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = sym;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}
// The last argument is the mouse the event claims to come from. The default 0 stands for an
// ordinary one, and SDL_TOUCH_MOUSEID marks an event made up from a touch.
SDL_Event mouseButton(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  e.button.which = which;
  return e;
}
}  // namespace

TEST_F(InputFixture, SdlKeysBecomeOurKeys) {
  struct Case {
    SDL_Keycode sym;
    Key key;
  };
  // Keys are matched by SDL's key codes, which follow the keyboard layout, not by the position of
  // the key. SDLK_AC_BACK is what SDL sends for the Android back button.
  const Case cases[] = {{SDLK_SPACE, Key::Space}, {SDLK_ESCAPE, Key::Escape}, {SDLK_LEFT, Key::Left},
                        {SDLK_j, Key::J},         {SDLK_3, Key::Num3},      {SDLK_F11, Key::F11},
                        {SDLK_RETURN, Key::Return}, {SDLK_AC_BACK, Key::Back}};
  for (auto& c : cases) {
    SCOPED_TRACE(engine::keyName(c.key));
    in->handleEvent(keyEvent(SDL_KEYDOWN, c.sym));
    step();
    EXPECT_TRUE(in->keyPressed(c.key));
    in->handleEvent(keyEvent(SDL_KEYDOWN, c.sym, true));  // key repeat is not a press
    step();
    EXPECT_FALSE(in->keyPressed(c.key));
    EXPECT_TRUE(in->keyHeld(c.key));
    in->handleEvent(keyEvent(SDL_KEYUP, c.sym));
    step();
    EXPECT_TRUE(in->keyReleased(c.key));
  }
}

TEST_F(InputFixture, SdlMouseAndWindowSize) {
  SDL_Event resize{};
  resize.type = SDL_WINDOWEVENT;
  resize.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  resize.window.data1 = 400;
  resize.window.data2 = 200;
  // The new size counts as soon as the event is handled, with no step between, so the click below
  // is measured against 400 by 200: 100 / 400 and 50 / 200 are both 0.25.
  in->handleEvent(resize);
  EXPECT_EQ(in->windowWidth(), 400);
  EXPECT_EQ(in->windowHeight(), 200);

  in->handleEvent(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 50));
  step();
  EXPECT_TRUE(in->pointerPressed(0));
  EXPECT_EQ(in->pointerNormalized(), (Vec2{0.25f, 0.25f}));

  // Mouse events that SDL makes up from touches would count the touch twice.
  in->handleEvent(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 300, 150, SDL_TOUCH_MOUSEID));
  step();
  EXPECT_FALSE(in->pointerHeld(1));
  // The same event from a real mouse is accepted, so it was its source that ruled out the one
  // before. SDL's right button is our button 1.
  in->handleEvent(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 300, 150));
  step();
  EXPECT_TRUE(in->pointerPressed(1));
}

TEST_F(InputFixture, SdlFingersAreTouches) {
  SDL_Event f{};
  f.type = SDL_FINGERDOWN;
  f.tfinger.fingerId = 3;
  // SDL gives finger positions as fractions of the window already, so the test sets no window size
  // and gets the same numbers back.
  f.tfinger.x = 0.5f;
  f.tfinger.y = 0.75f;
  in->handleEvent(f);
  step();
  ASSERT_EQ(in->touchCount(), 1);
  EXPECT_EQ(in->touches()[0].id, 3);
  EXPECT_EQ(in->pointerNormalized(), (Vec2{0.5f, 0.75f}));
  EXPECT_TRUE(in->pointerPressed());
  // The event is used again with only its type changed, so the finger is lifted with the same id
  // and at the same place.
  f.type = SDL_FINGERUP;
  in->handleEvent(f);
  step();
  EXPECT_TRUE(in->pointerReleased());
}

// A virtual controller through SDL's own game-controller system: connected,
// read as our pad, and let go when it is unplugged.
TEST_F(InputFixture, SdlGameControllerFromConnectionToRemoval) {
  // Where SDL cannot start its controller support, the test is skipped rather than failed.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) GTEST_SKIP() << SDL_GetError();
  int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                         SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(device, 0) << SDL_GetError();
  // The test needs a handle of its own to set the virtual buttons and sticks; the input learns of
  // the device through events.
  SDL_Joystick* joy = SDL_JoystickOpen(device);
  ASSERT_NE(joy, nullptr) << SDL_GetError();
  // The order matters: the updates turn the device's state into events, the poll hands those to
  // the input, and the step makes them visible to the queries.
  auto pump = [&] {
    SDL_JoystickUpdate();
    SDL_GameControllerUpdate();
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) in->handleEvent(ev);
    step();
  };
  pump();
  // The device was attached before the first pump, and its arrival reaches the input as an event
  // like any other.
  ASSERT_EQ(in->controllerCount(), 1);

  // These set the virtual device's state only; nothing reaches the input until the next pump.
  SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_A, 1);
  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, -32767);
  pump();
  EXPECT_TRUE(in->padPressed(PadButton::A));
  // The same press and push are also read through the map, where A is bound to Jump and the left
  // stick to Horizontal. At full travel the dead zone takes nothing away, so both axis readings
  // agree.
  EXPECT_TRUE(in->buttonDown("Jump"));
  EXPECT_NEAR(in->padAxis(PadAxis::LeftX), -1.0f, 1e-4f);
  EXPECT_NEAR(in->axisRaw("Horizontal"), -1.0f, 1e-4f);

  // The test's own handle is closed before the device is taken away. The button and stick are left
  // as they were, so letting go of them is up to the input when it handles the removal.
  SDL_JoystickClose(joy);
  SDL_JoystickDetachVirtual(device);
  pump();
  EXPECT_EQ(in->controllerCount(), 0);
  EXPECT_TRUE(in->padReleased(PadButton::A));  // an unplugged pad holds nothing
  EXPECT_EQ(in->padAxis(PadAxis::LeftX), 0.0f);
  // Pairs with the start at the top; SDL counts these calls for each subsystem.
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}
