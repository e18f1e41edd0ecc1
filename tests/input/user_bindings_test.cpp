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
using engine::PadButton;

class UserBindings : public inputtest::InputFixture {
protected:
  void SetUp() override {
    InputFixture::SetUp();
    char tmpl[] = "/tmp/bindings-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    file_ = dir_ / "controls.json";
  }
  void TearDown() override { fs::remove_all(dir_); }

  void writeFile(const std::string& text) { std::ofstream(file_, std::ios::binary) << text; }
  nlohmann::json readFile() {
    std::ifstream f(file_);
    return nlohmann::json::parse(f);
  }
  // Presses and lets go of a key; true when `button` went down with it.
  bool keyWorks(Key k, const std::string& button) {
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
  EXPECT_FLOAT_EQ(in->axisRaw("Horizontal"), -1.0f);
}

struct BrokenCase {
  const char* name;
  const char* text;
};

class BrokenUserBindings : public UserBindings, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenUserBindings, AreReportedAndLeftOutWhole) {
  writeFile(GetParam().text);
  EXPECT_FALSE(in->loadUserBindings(file_));
  EXPECT_FALSE(in->userBindingsProblem().empty());
  // Nothing of the file is in use, not even the parts that were fine.
  EXPECT_TRUE(keyWorks(Key::Space, "Jump"));
  EXPECT_FALSE(keyWorks(Key::K, "Jump"));
  EXPECT_EQ(in->controlKeys("Horizontal-"), (std::vector<Key>{Key::A, Key::Left}));
  EXPECT_TRUE(fs::exists(file_)) << "the player's file is not touched by reading it";
}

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
        BrokenCase{"UnknownSection", R"({"buttons": {"Jump": {"keys": ["K"]}}, "macros": {}})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UserBindings, ABindingIsWrittenWithOnlyTheChangesAndReadByTheNextRun) {
  ASSERT_TRUE(in->loadUserBindings(file_)) << "no file yet is no problem";
  EXPECT_FALSE(fs::exists(file_));
  ASSERT_TRUE(in->bindKey("Jump", Key::K));
  ASSERT_TRUE(in->bindPad("Horizontal+", PadButton::RightShoulder));
  EXPECT_TRUE(keyWorks(Key::K, "Jump"));
  auto j = readFile();
  EXPECT_EQ(j["buttons"].size(), 1u) << j.dump();
  EXPECT_EQ(j["buttons"]["Jump"]["keys"], nlohmann::json::array({"K"}));
  EXPECT_FALSE(j["buttons"]["Jump"].contains("pad")) << "an unchanged pad binding is not written";
  EXPECT_EQ(j["axes"]["Horizontal"]["padPositive"], nlohmann::json::array({"RightShoulder"}));

  // The next run reads them back.
  eng = std::make_unique<engine::Engine>(inputtest::options());
  in = eng->subsystem<engine::Input>();
  ASSERT_TRUE(in->loadUserBindings(file_));
  EXPECT_EQ(in->controlKeys("Jump"), std::vector<Key>{Key::K});
  EXPECT_EQ(in->controlPad("Horizontal+"), std::vector<PadButton>{PadButton::RightShoulder});
  EXPECT_EQ(in->controlPad("Horizontal-"), std::vector<PadButton>{PadButton::DpadLeft});

  int before = in->bindingsRevision();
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
  EXPECT_FALSE(fs::exists(file_));
  auto controls = in->controls();
  EXPECT_EQ(controls, (std::vector<std::string>{"Cancel", "Fire1", "Jump", "Horizontal-", "Horizontal+", "Vertical-",
                                                "Vertical+"}));
  std::vector<std::string> problems;
  in->setInputMap(
      engine::parseInputMap(nlohmann::json::parse(R"({"axes": {"Gas": {"pad": ["RightTrigger"]}}})"), "t", problems));
  EXPECT_EQ(in->controls(), std::vector<std::string>{"Gas+"});
  EXPECT_FALSE(in->hasControl("Gas-"));
}

TEST_F(UserBindings, ABrokenFileIsKeptAsideWhenTheFirstNewBindingIsWritten) {
  writeFile("not json at all");
  ASSERT_FALSE(in->loadUserBindings(file_));
  ASSERT_TRUE(in->bindKey("Jump", Key::K));
  EXPECT_EQ(readFile()["buttons"]["Jump"]["keys"], nlohmann::json::array({"K"}));
  std::ifstream aside(dir_ / "controls.json.broken");
  std::string kept((std::istreambuf_iterator<char>(aside)), {});
  EXPECT_EQ(kept, "not json at all");
  EXPECT_TRUE(in->userBindingsProblem().empty());
}

TEST_F(UserBindings, AFailedWriteSaysSoAndKeepsTheBindingForThisRun) {
  // The data folder's place is taken by a plain file, so nothing can be written there.
  std::ofstream(dir_ / "blocked") << "x";
  ASSERT_TRUE(in->loadUserBindings(dir_ / "blocked" / "controls.json"));
  EXPECT_FALSE(in->bindKey("Jump", Key::K));
  EXPECT_TRUE(keyWorks(Key::K, "Jump"));
}

TEST_F(UserBindings, TheLastDeviceIsTheOneLastPressedOrPushed) {
  EXPECT_EQ(in->lastDevice(), InputDevice::None);
  struct Step {
    std::function<void()> act;
    InputDevice expect;
  };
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
    steps[i].act();
    step();
    EXPECT_EQ(in->lastDevice(), steps[i].expect) << "step " << i;
  }
}

TEST_F(UserBindings, TheBackKeyOnceClaimedIsNotSeenAgainThatFrame) {
  in->pressKey(Key::Escape);
  step();
  EXPECT_TRUE(in->backPressed());
  in->claimBack();
  EXPECT_FALSE(in->backPressed());
  in->releaseKey(Key::Escape);
  in->pressPad(PadButton::B, frame() + 2);
  step(2);
  EXPECT_TRUE(in->backPressed()) << "the claim lasts for its frame only";
}

}  // namespace
