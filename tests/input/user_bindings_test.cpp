// The player's own bindings over the content's input map: a file in the data
// folder that names only what the player changed, written whole or not at
// all, and left out whole (the content's bindings in use) when anything in
// it is wrong; and which device the player used last.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "input_fixture.h"

namespace {

namespace fs = std::filesystem;
using engine::InputDevice;
using engine::Key;
using engine::PadAxis;
using engine::PadButton;

// Gives each test a directory of its own and a path for the bindings file in it. The file itself
// is not created, so a test starts as a player who has changed nothing.
class UserBindings : public inputtest::InputFixture {
protected:
  void SetUp() override {
    InputFixture::SetUp();
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/bindings-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    file_ = dir_ / "controls.json";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before the caller loads it. Earlier contents are replaced.
  void writeFile(const std::string& text) { std::ofstream(file_, std::ios::binary) << text; }
  // A missing or malformed file makes parse throw, which fails the test that asked for it.
  nlohmann::json readFile() {
    std::ifstream f(file_);
    return nlohmann::json::parse(f);
  }
  // Presses and lets go of a key; true when `button` went down with it.
  bool keyWorks(Key k, const std::string& button) {
    // The button is read right after the frame with the press, since buttonDown tells of going
    // down and not of being held. The second step lets the release through, so the next call finds
    // the key up.
    in->pressKey(k);
    step();
    bool down = in->buttonDown(button);
    in->releaseKey(k);
    step();
    return down;
  }

  fs::path dir_, file_;
};

TEST_F(UserBindings, AFileChangesOnlyWhatItNames) {
  // Names the keys of "Jump" and only the negative side of "Horizontal". The pad binding and the
  // positive side must come through unchanged.
  writeFile(R"({"buttons": {"Jump": {"keys": ["K"]}}, "axes": {"Horizontal": {"negative": ["J"]}}})");
  ASSERT_TRUE(in->loadUserBindings(file_));
  EXPECT_TRUE(in->userBindingsProblem().empty());
  EXPECT_TRUE(keyWorks(Key::K, "Jump"));
  EXPECT_FALSE(keyWorks(Key::Space, "Jump")) << "the keys are replaced, not added to";
  EXPECT_EQ(in->controlPad("Jump"), std::vector<PadButton>{PadButton::A}) << "the pad binding is left alone";
  EXPECT_EQ(in->controlKeys("Horizontal-"), std::vector<Key>{Key::J});
  EXPECT_EQ(in->controlKeys("Horizontal+"), (std::vector<Key>{Key::D, Key::Right}));
  in->pressKey(Key::J);
  step();
  // The raw reading is at full -1 after one frame, with no gradual rise to wait for.
  EXPECT_FLOAT_EQ(in->axisRaw("Horizontal"), -1.0f);
}

struct BrokenCase {
  // Becomes the end of the test's name, so it may hold only letters, digits and underscores and
  // must differ from case to case.
  const char* name;
  const char* text;
};

class BrokenUserBindings : public UserBindings, public ::testing::WithParamInterface<BrokenCase> {};

// Runs once for each broken text. The texts that parse as an object also hold a valid "Jump" on K,
// so a loader that applied entries as it read them would be caught by K working.
TEST_P(BrokenUserBindings, AreReportedAndLeftOutWhole) {
  writeFile(GetParam().text);
  EXPECT_FALSE(in->loadUserBindings(file_));
  EXPECT_FALSE(in->userBindingsProblem().empty());
  // Nothing of the file is in use, not even the parts that were fine.
  EXPECT_TRUE(keyWorks(Key::Space, "Jump"));
  EXPECT_FALSE(keyWorks(Key::K, "Jump"));
  // "Horizontal" has to be as the content set it too, which matters for the texts whose fault lies
  // in that axis.
  EXPECT_EQ(in->controlKeys("Horizontal-"), (std::vector<Key>{Key::A, Key::Left}));
  EXPECT_TRUE(fs::exists(file_)) << "the player's file is not touched by reading it";
}

// Several texts are valid JSON and fail only on meaning: a button name where a stick belongs, the
// number 1 where "invert" wants true or false, or a setting such as "deadZone" that a player's
// file may not change.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenUserBindings,
    ::testing::Values(
        BrokenCase{"NotJson", R"({"buttons": {"Jump": {"keys": ["K"]})"}, BrokenCase{"NotAnObject", R"(["K"])"},
        BrokenCase{"UnknownKey", R"({"buttons": {"Jump": {"keys": ["K"]}, "Fire1": {"keys": ["Hyper"]}}})"},
        BrokenCase{"UnknownControl", R"({"buttons": {"Jump": {"keys": ["K"]}, "Fly": {"keys": ["F"]}}})"},
        BrokenCase{"UnknownAxis", R"({"buttons": {"Jump": {"keys": ["K"]}}, "axes": {"Roll": {"positive": ["R"]}}})"},
        BrokenCase{"PointerNotBindable", R"({"buttons": {"Jump": {"keys": ["K"], "pointer": [1]}}})"},
        BrokenCase{"AxisTuningNotBindable",
                   R"({"buttons": {"Jump": {"keys": ["K"]}}, "axes": {"Horizontal": {"deadZone": 0.9}}})"},
        BrokenCase{"UnknownSection", R"({"buttons": {"Jump": {"keys": ["K"]}}, "macros": {}})"},
        BrokenCase{"StickNamedByAButton",
                   R"({"buttons": {"Jump": {"keys": ["K"]}}, "axes": {"Horizontal": {"pad": ["A"]}}})"},
        BrokenCase{"UnknownStick",
                   R"({"buttons": {"Jump": {"keys": ["K"]}}, "axes": {"Horizontal": {"pad": ["ThirdStick"]}}})"},
        BrokenCase{
            "InvertNotAFlag",
            R"({"buttons": {"Jump": {"keys": ["K"]}}, "axes": {"Vertical": {"pad": ["RightY"], "invert": 1}}})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UserBindings, ABindingIsWrittenWithOnlyTheChangesAndReadByTheNextRun) {
  // Loading also sets where later bindings are written, so it comes before bindKey even when there
  // is no file yet.
  ASSERT_TRUE(in->loadUserBindings(file_)) << "no file yet is no problem";
  EXPECT_FALSE(fs::exists(file_));
  // Each binding is written at once; there is no separate save call before the file is read below.
  ASSERT_TRUE(in->bindKey("Jump", Key::K));
  ASSERT_TRUE(in->bindPad("Horizontal+", PadButton::RightShoulder));
  EXPECT_TRUE(keyWorks(Key::K, "Jump"));
  auto j = readFile();
  // The input map has three buttons, but only the changed one may appear in the file.
  EXPECT_EQ(j["buttons"].size(), 1u) << j.dump();
  EXPECT_EQ(j["buttons"]["Jump"]["keys"], nlohmann::json::array({"K"}));
  EXPECT_FALSE(j["buttons"]["Jump"].contains("pad")) << "an unchanged pad binding is not written";
  // One way of an axis is stored under its own key, so "Horizontal-" can stay with the content's
  // binding.
  EXPECT_EQ(j["axes"]["Horizontal"]["padPositive"], nlohmann::json::array({"RightShoulder"}));

  // The next run reads them back.
  eng = std::make_unique<engine::Engine>(inputtest::options());
  in = eng->subsystem<engine::Input>();
  // The new engine starts with the content's bindings and takes up the player's only here. The
  // input pointer had to be fetched again, as the old one belonged to the engine just replaced.
  ASSERT_TRUE(in->loadUserBindings(file_));
  EXPECT_EQ(in->controlKeys("Jump"), std::vector<Key>{Key::K});
  EXPECT_EQ(in->controlPad("Horizontal+"), std::vector<PadButton>{PadButton::RightShoulder});
  EXPECT_EQ(in->controlPad("Horizontal-"), std::vector<PadButton>{PadButton::DpadLeft});

  // The revision is compared with its earlier value and not with a fixed number, so the test
  // relies only on a reset raising it.
  int before = in->bindingsRevision();
  // Going back to the content's bindings removes the file instead of leaving an empty one.
  ASSERT_TRUE(in->resetBindings());
  EXPECT_GT(in->bindingsRevision(), before);
  EXPECT_FALSE(fs::exists(file_));
  EXPECT_TRUE(keyWorks(Key::Space, "Jump"));
  EXPECT_EQ(in->controlPad("Horizontal+"), std::vector<PadButton>{PadButton::DpadRight});
}

TEST_F(UserBindings, UnknownControlsAreRefusedAndOneSidedAxesHaveOneDirection) {
  ASSERT_TRUE(in->loadUserBindings(file_));
  EXPECT_FALSE(in->bindKey("Fly", Key::F));
  EXPECT_FALSE(in->bindKey("Jump+", Key::F)) << "a button has no directions";
  // A refused binding must not create the file either.
  EXPECT_FALSE(fs::exists(file_));
  auto controls = in->controls();
  // The order is part of the check: buttons first, then each axis with its negative way before its
  // positive one.
  EXPECT_EQ(controls, (std::vector<std::string>{"Cancel", "Fire1", "Jump", "Horizontal-", "Horizontal+", "Vertical-",
                                                "Vertical+"}));
  std::vector<std::string> problems;
  // An axis worked by a trigger alone has only one way, because a trigger moves from rest in one
  // direction; so "Gas+" is listed and "Gas-" does not exist.
  in->setInputMap(
      engine::parseInputMap(nlohmann::json::parse(R"({"axes": {"Gas": {"pad": ["RightTrigger"]}}})"), "t", problems));
  EXPECT_EQ(in->controls(), std::vector<std::string>{"Gas+"});
  EXPECT_FALSE(in->hasControl("Gas-"));
}

// Sticks and triggers: each way of an axis names the stick's way (or the
// trigger) that works it, and a stick moved or a trigger pulled for one way
// binds the whole axis, reversed where the player moved it the other way.
class StickBindings : public UserBindings {
protected:
  void SetUp() override {
    // The base comes first, since the lines below need its engine and file path.
    UserBindings::SetUp();
    std::vector<std::string> problems;
    // The three axes cover a plain stick, an inverted stick and a trigger. "Vertical" is inverted
    // because pushing a stick up gives a negative raw value, while up should read as positive.
    in->setInputMap(engine::parseInputMap(nlohmann::json::parse(R"({
        "buttons": {"Jump": {"keys": ["Space"], "pad": ["A"]}},
        "axes": {"Horizontal": {"negative": ["A"], "positive": ["D"], "pad": ["LeftX"]},
                 "Vertical": {"pad": ["LeftY"], "invert": true},
                 "Gas": {"pad": ["RightTrigger"]}}})"),
                                          "t", problems));
    ASSERT_TRUE(problems.empty());
    // There is no file yet; the call sets the place where bindPadAxis will write.
    ASSERT_TRUE(in->loadUserBindings(file_));
  }
  using Uses = std::vector<engine::PadAxisUse>;
  // The axis's reading with one controller axis moved, everything else at rest.
  float readingWith(PadAxis a, float v, const std::string& axis) {
    // The reading is taken while the axis is moved. It is then put back to 0 and a frame is run,
    // so one call leaves nothing behind for the next.
    in->movePadAxis(a, v);
    step();
    float out = in->axisRaw(axis);
    in->movePadAxis(a, 0);
    step();
    return out;
  }
};

TEST_F(StickBindings, EachWayOfAnAxisNamesItsStickOrTrigger) {
  struct Case {
    const char* control;
    const char* label;
  };
  // The inverted axis is the telling one: "Vertical-" is worked by the stick's positive raw way,
  // which is down.
  const Case cases[] = {{"Horizontal-", "Left stick left"}, {"Horizontal+", "Left stick right"},
                        {"Vertical-", "Left stick down"},   {"Vertical+", "Left stick up"},
                        {"Gas+", "Right trigger"},          {"Jump", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    Uses uses = in->controlSticks(c.control);
    std::string label;
    // The labels of all uses are joined, so a second stick on a control would make the text longer
    // and fail the comparison. "Jump" has none and gives an empty label.
    for (auto& u : uses) label += engine::padAxisLabel(u.axis, u.rawSign);
    EXPECT_EQ(label, c.label);
    EXPECT_EQ(in->acceptsPadAxis(c.control), std::string(c.control) != "Jump");
  }
}

TEST_F(StickBindings, AStickOrTriggerMovedForOneWayBindsTheWholeAxis) {
  struct Case {
    const char* name;
    const char* control;
    PadAxis axis;
    // The raw direction the player pushed, -1 or 1, before any inversion.
    int rawSign;
    const char* axisName;
    Uses negative, positive;  // what works each way afterwards
    float moved;              // the reading with `axis` moved `rawSign` nine tenths of its way
  };
  // In the reversed case the player pushes the right stick left (raw -1) for "Horizontal+", so raw
  // -1 now works the positive way and raw 1 the negative, and a push of -0.9 must read positive. A
  // trigger bound to "Horizontal-" leaves "Horizontal+" with no stick, as the whole axis is
  // rebound.
  const Case cases[] = {
      {"right stick as it is",
       "Horizontal-",
       PadAxis::RightX,
       -1,
       "Horizontal",
       {{PadAxis::RightX, -1}},
       {{PadAxis::RightX, 1}},
       -1},
      {"right stick reversed",
       "Horizontal+",
       PadAxis::RightX,
       -1,
       "Horizontal",
       {{PadAxis::RightX, 1}},
       {{PadAxis::RightX, -1}},
       1},
      {"up is up on the right stick",
       "Vertical+",
       PadAxis::RightY,
       -1,
       "Vertical",
       {{PadAxis::RightY, 1}},
       {{PadAxis::RightY, -1}},
       1},
      {"the other trigger", "Gas+", PadAxis::LeftTrigger, 1, "Gas", {}, {{PadAxis::LeftTrigger, 1}}, 1},
      {"a stick pushed up for gas",
       "Gas+",
       PadAxis::LeftY,
       -1,
       "Gas",
       {{PadAxis::LeftY, 1}},
       {{PadAxis::LeftY, -1}},
       1},
      {"a trigger works one way only",
       "Horizontal-",
       PadAxis::LeftTrigger,
       1,
       "Horizontal",
       {{PadAxis::LeftTrigger, 1}},
       {},
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Bindings last from one case to the next, so each case goes back to the content's first.
    ASSERT_TRUE(in->resetBindings());
    ASSERT_TRUE(in->bindPadAxis(c.control, c.axis, c.rawSign));
    std::string base = c.axisName;
    if (base != "Gas") {
      EXPECT_EQ(in->controlSticks(base + "-"), c.negative);
    }
    EXPECT_EQ(in->controlSticks(base + "+"), c.positive);
    float got = readingWith(c.axis, 0.9f * static_cast<float>(c.rawSign), base);
    // The product is positive only when the reading has the expected sign, and above 0.5 only when
    // it is strong enough: a reading of -0.8 where -1 is expected gives 0.8.
    EXPECT_GT(got * c.moved, 0.5f) << "reads " << got;
    if (c.axis != PadAxis::LeftX) {
      EXPECT_EQ(readingWith(PadAxis::LeftX, -0.9f, base), 0.0f) << "the old stick is let go";
    }
    EXPECT_EQ(in->controlKeys("Horizontal-"), std::vector<Key>{Key::A}) << "keys are left alone";
  }
  EXPECT_FALSE(in->bindPadAxis("Jump", PadAxis::RightX, 1)) << "a button takes no stick";
  EXPECT_FALSE(in->bindPadAxis("Fly+", PadAxis::RightX, 1));
  // A direction of 0 names neither way of the stick, so there is nothing to bind.
  EXPECT_FALSE(in->bindPadAxis("Horizontal+", PadAxis::RightX, 0));
}

TEST_F(StickBindings, AreWrittenReadByTheNextRunAndReset) {
  // Pushing left for the positive way is what makes the file say "invert": true below; the trigger
  // pulled for "Gas+" keeps its direction and needs no such entry.
  ASSERT_TRUE(in->bindPadAxis("Horizontal+", PadAxis::RightX, -1));
  ASSERT_TRUE(in->bindPadAxis("Gas+", PadAxis::LeftTrigger, 1));
  auto j = readFile();
  EXPECT_EQ(j["axes"]["Horizontal"]["pad"], nlohmann::json::array({"RightX"})) << j.dump();
  EXPECT_EQ(j["axes"]["Horizontal"]["invert"], true);
  EXPECT_EQ(j["axes"]["Gas"]["pad"], nlohmann::json::array({"LeftTrigger"}));
  EXPECT_FALSE(j["axes"]["Gas"].contains("invert")) << "an unchanged way is not written";
  EXPECT_FALSE(j["axes"].contains("Vertical"));

  // What a later run makes of the file.
  ASSERT_TRUE(in->resetBindings());
  // The reset above deleted the file, so the copy kept in j is written back to be read as a later
  // run would read it.
  std::ofstream(file_) << j.dump();
  ASSERT_TRUE(in->loadUserBindings(file_));
  EXPECT_EQ(in->controlSticks("Horizontal+"), (Uses{{PadAxis::RightX, -1}}));
  EXPECT_EQ(in->controlSticks("Gas+"), (Uses{{PadAxis::LeftTrigger, 1}}));
  // A push to the left reads as positive, so the inversion came through the file and not just the
  // stick's name.
  EXPECT_GT(readingWith(PadAxis::RightX, -0.9f, "Horizontal"), 0.5f);

  ASSERT_TRUE(in->resetBindings());
  EXPECT_FALSE(fs::exists(file_));
  EXPECT_EQ(in->controlSticks("Horizontal+"), (Uses{{PadAxis::LeftX, 1}}));
  EXPECT_EQ(in->controlSticks("Gas+"), (Uses{{PadAxis::RightTrigger, 1}}));
}

TEST_F(UserBindings, ABrokenFileIsKeptAsideWhenTheFirstNewBindingIsWritten) {
  writeFile("not json at all");
  ASSERT_FALSE(in->loadUserBindings(file_));
  // The first binding after a failed load replaces the unreadable file. The old text is moved to a
  // second name first, so the player can still rescue it.
  ASSERT_TRUE(in->bindKey("Jump", Key::K));
  EXPECT_EQ(readFile()["buttons"]["Jump"]["keys"], nlohmann::json::array({"K"}));
  std::ifstream aside(dir_ / "controls.json.broken");
  std::string kept((std::istreambuf_iterator<char>(aside)), {});
  EXPECT_EQ(kept, "not json at all");
  // A good file is now in place, so the earlier complaint is withdrawn.
  EXPECT_TRUE(in->userBindingsProblem().empty());
}

TEST_F(UserBindings, AFailedWriteSaysSoAndKeepsTheBindingForThisRun) {
  // The data folder's place is taken by a plain file, so nothing can be written there.
  std::ofstream(dir_ / "blocked") << "x";
  // No file can exist below a plain file, and that counts as having no bindings, not as a problem.
  ASSERT_TRUE(in->loadUserBindings(dir_ / "blocked" / "controls.json"));
  // False here means the binding wasn't saved, though it is in use, as the next line shows. For an
  // unknown control false means nothing was bound.
  EXPECT_FALSE(in->bindKey("Jump", Key::K));
  EXPECT_TRUE(keyWorks(Key::K, "Jump"));
}

TEST_F(UserBindings, TheLastDeviceIsTheOneLastPressedOrPushed) {
  EXPECT_EQ(in->lastDevice(), InputDevice::None);
  struct Step {
    std::function<void()> act;
    InputDevice expect;
  };
  // The steps build on each other in one engine: K stays held until its release, and the stick
  // stays pushed to the end. Their order matters, as a step that must change nothing is checked
  // against the device before it.
  std::vector<Step> steps = {
      {[&] { in->pressKey(Key::K); }, InputDevice::Keyboard},
      {[&] {
         in->movePointer({10, 10});
       },
       InputDevice::Pointer},
      {[&] { in->movePadAxis(engine::PadAxis::LeftX, 0.2f); }, InputDevice::Pointer},  // drift is not a choice
      {[&] { in->movePadAxis(engine::PadAxis::LeftX, 0.9f); }, InputDevice::Pad},
      {[&] { in->releaseKey(Key::K); }, InputDevice::Pad},  // letting go is not a choice either
      {[&] {
         in->touchDown(3, {50, 50});
       },
       InputDevice::Touch},
      {[&] { in->pressPad(PadButton::X); }, InputDevice::Pad},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    // The action only queues the input; the frame run after it makes it count.
    steps[i].act();
    step();
    EXPECT_EQ(in->lastDevice(), steps[i].expect) << "step " << i;
  }
}

TEST_F(UserBindings, TheBackKeyOnceClaimedIsNotSeenAgainThatFrame) {
  in->pressKey(Key::Escape);
  step();
  EXPECT_TRUE(in->backPressed());
  // The claim is made between frames and works at once, so whoever asks later in the same frame no
  // longer sees the press.
  in->claimBack();
  EXPECT_FALSE(in->backPressed());
  in->releaseKey(Key::Escape);
  // Two frames ahead, so Escape is up again before B goes down and the press seen is a new one. B
  // on the controller counts as back too.
  in->pressPad(PadButton::B, frame() + 2);
  step(2);
  EXPECT_TRUE(in->backPressed()) << "the claim lasts for its frame only";
}

}  // namespace
