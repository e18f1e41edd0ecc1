// Named buttons and axes of the input map, the back key, and the checks that
// refuse a map naming keys we do not have.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/content/scene_builder.h"
#include "engine/core/log.h"
#include "input_fixture.h"

using engine::Key;
using engine::PadAxis;
using engine::PadButton;
using inputtest::InputFixture;

namespace {

enum class Source { Key, Pad };
// Only the field that source selects is used; the other keeps a filler value. One table can then
// mix keys and controller buttons.
struct Control {
  Source source;
  Key key = Key::None;
  PadButton pad = PadButton::A;
};
Control key(Key k) { return {Source::Key, k, PadButton::A}; }
Control pad(PadButton b) { return {Source::Pad, Key::None, b}; }

// Only hands the press to the input. It shows in the queries after the next step, so each test
// steps before it looks.
void press(engine::Input& in, const Control& c) {
  if (c.source == Source::Key) in.pressKey(c.key);
  else in.pressPad(c.pad);
}
void release(engine::Input& in, const Control& c) {
  if (c.source == Source::Key) in.releaseKey(c.key);
  else in.releasePad(c.pad);
}

}  // namespace

// Takes each control through press, hold and release. Rows with bound set to false run the same
// checks and must read as idle all the way, which shows that a control not in the map has no
// effect on the button.
TEST_F(InputFixture, NamedButtonsFollowEveryBoundControl) {
  struct Case {
    const char* button;
    Control control;
    bool bound;
  };
  const Case cases[] = {
      {"Jump", key(Key::Space), true},      {"Jump", key(Key::W), true},        {"Jump", key(Key::Up), true},
      {"Jump", pad(PadButton::A), true},    {"Jump", key(Key::Return), false},  {"Jump", pad(PadButton::B), false},
      {"Cancel", key(Key::Escape), true},   {"Cancel", pad(PadButton::B), true}, {"Fire1", key(Key::LeftCtrl), true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " by " + (c.control.source == Source::Key ? engine::keyName(c.control.key) : engine::padButtonName(c.control.pad)));
    press(*in, c.control);
    step();
    EXPECT_EQ(in->buttonDown(c.button), c.bound);
    EXPECT_EQ(in->button(c.button), c.bound);
    // In the second frame the press edge is gone while the button still reads as held.
    step();
    EXPECT_FALSE(in->buttonDown(c.button));
    EXPECT_EQ(in->button(c.button), c.bound);
    release(*in, c.control);
    step();
    EXPECT_EQ(in->buttonUp(c.button), c.bound);
    EXPECT_FALSE(in->button(c.button));
    // One more frame clears the release edge, so the next row starts from idle.
    step();
  }
}

// Space and W are both bound to Jump. Letting go of Space alone gives no release edge, because the
// button stays down until none of its controls is held.
TEST_F(InputFixture, ButtonUpWaitsForTheLastControl) {
  in->pressKey(Key::Space);
  in->pressKey(Key::W);
  step();
  in->releaseKey(Key::Space);
  step();
  EXPECT_FALSE(in->buttonUp("Jump"));
  EXPECT_TRUE(in->button("Jump"));
  in->releaseKey(Key::W);
  step();
  EXPECT_TRUE(in->buttonUp("Jump"));
}

TEST_F(InputFixture, PointerBoundButton) {
  // No key or controller button is touched here, so Fire1 can only come from the pointer, which
  // the test map binds to it beside the left Ctrl key.
  in->pressPointer({1, 1});
  step();
  EXPECT_TRUE(in->buttonDown("Fire1"));
}

// Space is held so that a misspelt name falling back to the real Jump would be noticed.
TEST_F(InputFixture, UnknownNamesReadAsIdleAndAreLoggedOnce) {
  in->pressKey(Key::Space);
  step();
  EXPECT_FALSE(in->button("Jupm"));
  EXPECT_FALSE(in->buttonDown("Jupm"));
  EXPECT_EQ(in->axis("Sideways"), 0.0f);
  // Two different queries asked for 'Jupm', yet one line is expected: the name is remembered
  // across both. The count relies on the fixture clearing the log before each test.
  int lines = 0;
  for (auto& l : engine::Log::lines())
    if (l.text.find("'Jupm'") != std::string::npos) ++lines;
  EXPECT_EQ(lines, 1);
  EXPECT_TRUE(engine::Log::contains("no axis named 'Sideways'"));
}

TEST_F(InputFixture, RawAxisFromKeysAndDpad) {
  struct Case {
    std::vector<Control> held;
    float raw;
  };
  // Each direction adds its full step whatever device it comes from: D-pad left gives -1 and the
  // Right key +1, which makes 0.
  const Case cases[] = {
      {{}, 0.0f},
      {{key(Key::D)}, 1.0f},
      {{key(Key::Left)}, -1.0f},
      {{key(Key::A), key(Key::D)}, 0.0f},  // both ways cancel out
      {{pad(PadButton::DpadRight)}, 1.0f},
      {{pad(PadButton::DpadLeft), key(Key::Right)}, 0.0f},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.held.size());
    for (auto& h : c.held) press(*in, h);
    step();
    EXPECT_EQ(in->axisRaw("Horizontal"), c.raw);
    for (auto& h : c.held) release(*in, h);
    step();
  }
}

// Rising takes 6 / 60 = 0.1 a frame, so ten frames reach 1. Falling takes 3 / 60 = 0.05 a frame,
// so ten frames bring 1 down to 0.5. Reversing drops that 0.5 and gives -0.1 after one frame, not
// 0.4. The checks at the limits are exact, since the value must stop there and not swing past;
// those between allow for rounding.
TEST_F(InputFixture, SmoothedAxisRisesFallsAndSnaps) {
  // The test map: sensitivity 6, gravity 3 per second; frames of 1/60 s.
  in->pressKey(Key::D);
  step();
  EXPECT_NEAR(in->axis("Horizontal"), 0.1f, 1e-5f);
  EXPECT_EQ(in->axisRaw("Horizontal"), 1.0f);
  step(9);
  EXPECT_NEAR(in->axis("Horizontal"), 1.0f, 1e-5f);
  step(5);
  EXPECT_EQ(in->axis("Horizontal"), 1.0f);  // never past 1
  in->releaseKey(Key::D);
  step(10);
  EXPECT_NEAR(in->axis("Horizontal"), 0.5f, 1e-4f);
  in->pressKey(Key::A);  // reversing starts again from 0
  step();
  EXPECT_NEAR(in->axis("Horizontal"), -0.1f, 1e-5f);
  in->releaseKey(Key::A);
  step(60);
  EXPECT_EQ(in->axis("Horizontal"), 0.0f);
}

TEST_F(InputFixture, SticksHaveADeadZoneAndInvertedY) {
  struct Case {
    PadAxis axis;
    float value;
    const char* name;
    float expected;
  };
  // Past the dead zone the rest of the travel is stretched to the full range: (0.6 - 0.2) / (1 -
  // 0.2) = 0.5. The value therefore starts from 0 at the edge without a jump, and a full push
  // still gives 1.
  const Case cases[] = {
      {PadAxis::LeftX, 0.15f, "Horizontal", 0.0f},   // inside the dead zone of 0.2
      {PadAxis::LeftX, 0.6f, "Horizontal", 0.5f},    // rescaled past it
      {PadAxis::LeftX, -1.0f, "Horizontal", -1.0f},
      {PadAxis::LeftY, 1.0f, "Vertical", -1.0f},     // stick down reads as down
      {PadAxis::RightX, 1.0f, "Horizontal", 0.0f},   // not bound
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(engine::padAxisName(c.axis)) + " " + std::to_string(c.value));
    in->movePadAxis(c.axis, c.value);
    step();
    EXPECT_NEAR(in->axisRaw(c.name), c.expected, 1e-5f);
    EXPECT_NEAR(in->axis(c.name), c.expected, 1e-5f);  // sticks are not smoothed
    // The stick goes back to rest so that its value does not leak into the next row.
    in->movePadAxis(c.axis, 0);
    step();
  }
}

TEST_F(InputFixture, BackKeyInThePressFrameOnly) {
  struct Case {
    Control control;
    bool back;
  };
  // Back answers to four controls on the keyboard and the pad. Backspace is listed to show that it
  // is a different key from Back.
  const Case cases[] = {{key(Key::Escape), true}, {key(Key::Back), true},       {pad(PadButton::Back), true},
                        {pad(PadButton::B), true}, {key(Key::Backspace), false}, {pad(PadButton::A), false}};
  for (auto& c : cases) {
    press(*in, c.control);
    step();
    EXPECT_EQ(in->backPressed(), c.back);
    step();
    EXPECT_FALSE(in->backPressed());  // still held, no longer pressed
    release(*in, c.control);
    step();
    EXPECT_FALSE(in->backPressed());
  }
}

// ---- the map file ---------------------------------------------------------------

TEST(InputMapFile, EveryProblemIsNamed) {
  // The file must still be valid JSON, or the parser throws before any check runs. Its mistakes
  // lie in names, fields and ranges.
  std::ifstream f(std::string(GAME_TEST_DATA) + "/input_content_broken/input.json");
  auto j = nlohmann::json::parse(f);
  std::vector<std::string> problems;
  // Problems are added to the list and parsing goes on, which is how one broken file can name them
  // all in a single pass.
  engine::InputMap m = engine::parseInputMap(j, "input.json", problems);
  // Looks for a part of the text, so whatever stands around it in the message is free to change.
  auto has = [&](const std::string& s) {
    for (auto& p : problems)
      if (p.find(s) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("button 'Jump' \"keys\": unknown key 'Spacebar'"));
  EXPECT_TRUE(has("button 'Fire1' \"pad\": unknown controller button 'Trigger'"));
  EXPECT_TRUE(has("button 'Submit': unknown field \"mouse\""));
  EXPECT_TRUE(has("axis 'Horizontal' \"positive\": unknown key 'Rigth'"));
  EXPECT_TRUE(has("axis 'Horizontal' \"pad\": unknown controller axis 'LeftZ'"));
  EXPECT_TRUE(has("axis 'Horizontal' \"deadZone\": must lie between"));
  EXPECT_TRUE(has("unknown section \"extras\""));
  // A bad entry is left out; the sound ones stay.
  EXPECT_FALSE(m.buttons.count("Jump"));
  // One bad key, pad axis or dead zone costs the whole entry, not just the bad part.
  EXPECT_FALSE(m.axes.count("Horizontal"));
  EXPECT_FALSE(m.buttons.count("Submit"));
}

TEST(InputMapFile, ContentCheckRefusesUnknownKeys) {
  engine::Engine e(inputtest::options("input_content_broken"));
  std::vector<std::string> mine;
  // The check covers other content as well, so only messages that begin with the file's name are
  // kept; rfind from position 0 tests for that beginning.
  for (auto& p : engine::checkContent(e))
    if (p.rfind("input.json", 0) == 0) mine.push_back(p);
  // Seven is the number of problems the test above looks for by name. A lower bound leaves room
  // for more.
  EXPECT_GE(mine.size(), 7u);
  bool spacebar = false;
  for (auto& p : mine) spacebar = spacebar || p.find("'Spacebar'") != std::string::npos;
  EXPECT_TRUE(spacebar);
}

TEST(InputMapFile, AMapNestedTooDeepIsRefusedByTheGameAndTheCheck) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("input_deep_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The outer object and 100000 arrays make the 100001 levels the messages name. The stream is a
  // temporary, so the file is written and closed before the engine reads it.
  std::ofstream(dir / "input.json") << R"({"buttons": )" << std::string(100000, '[') << std::string(100000, ']') << "}";
  engine::EngineOptions o = inputtest::options();
  o.contentDir = dir;
  engine::Log::clear();
  {
    // The map is read while the engine is built, so the log is cleared before this line. The inner
    // block ends the engine before its folder is removed.
    engine::Engine e(o);
    bool logged = false;
    // Both parts must stand in the same line: the reason for the refusal and what it means for the
    // game.
    for (auto& l : engine::Log::lines())
      logged = logged || (l.text.find("input.json: nested 100001 levels deep") != std::string::npos &&
                          l.text.find("no named buttons") != std::string::npos);
    EXPECT_TRUE(logged);
    auto problems = engine::checkContent(e);
    bool reported = false;
    for (auto& p : problems) reported = reported || p.rfind("input.json: nested 100001 levels deep", 0) == 0;
    EXPECT_TRUE(reported);
  }
  std::filesystem::remove_all(dir);
}

TEST(InputMapFile, ContentCheckPassesTheTestMap) {
  engine::Engine e(inputtest::options());
  // Problems in other content are let through, as only the map is under test here.
  for (auto& p : engine::checkContent(e)) EXPECT_NE(p.rfind("input.json", 0), 0u) << p;
}

TEST(InputMapFile, TheGamesMapHasItsButtonsAndAxes) {
  std::ifstream f(std::string(GAME_SOURCE_DIR) + "/content/input.json");
  ASSERT_TRUE(f) << "content/input.json is missing";
  auto j = nlohmann::json::parse(f);
  std::vector<std::string> problems;
  engine::InputMap m = engine::parseInputMap(j, "input.json", problems);
  // gtest evaluates the streamed part only on failure, so front() is not called on an empty list.
  EXPECT_TRUE(problems.empty()) << problems.front();
  for (const char* b : {"Jump", "Fire1", "Submit", "Cancel"}) EXPECT_TRUE(m.buttons.count(b)) << b;
  for (const char* a : {"Horizontal", "Vertical"}) EXPECT_TRUE(m.axes.count(a)) << a;
  // If Jump were missing, this lookup would add an empty entry, and the search for Space would
  // fail instead of crashing.
  auto& jump = m.buttons["Jump"].keys;
  EXPECT_NE(std::find(jump.begin(), jump.end(), Key::Space), jump.end());
}
