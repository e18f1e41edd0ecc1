// The crawler's, climber's, runner's, rider's and platformer's how-to pages
// name each action's keys and gamepad buttons from the live input map, and
// follow a rebind while open; the crawler steers with a rebound key.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/desktop.h"
#include "engine/ui/text.h"
#include "progress/CurrentLevel.h"

namespace {

namespace fs = std::filesystem;
using engine::Key;

// Runs shipped level scenes in a fresh engine and compares how-to labels before and after a key is
// rebound. A PageCase row goes through openHowTo, its label must read shipped, control is bound to
// the rebound key, and one frame later the label must read after. The last test uses the same
// fixture to check that movement follows the new binding too, which a correct label would not
// prove.
struct PageCase {
  const char* scene;
  const char* label;  // under Canvas/HowToPage/Panel
  const char* shipped;
  const char* control;
  Key rebound;
  const char* after;
};

// GoogleTest finds this overload by argument type and prints a failing row as Level17Final/Pad1
// rather than raw bytes.
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.scene << "/" << c.label; }

class KitHowTo : public ::testing::TestWithParam<PageCase> {
protected:
  // CurrentLevel::instance is static and outlives an engine, so it is cleared before the new one
  // is built; a pointer left by an earlier test could otherwise be picked up.
  KitHowTo() {
    engine::Log::setEcho(false);
    CurrentLevel::instance = nullptr;
    eng_ = std::make_unique<engine::Engine>(engine::EngineOptions{fs::path(GAME_SOURCE_DIR) / "content", true, false});
    in_ = eng_->subsystem<engine::Input>();
  }
  // The engine goes first, while echo is still off, so nothing logged during its teardown is
  // echoed.
  ~KitHowTo() override {
    eng_.reset();
    engine::Log::setEcho(true);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine::runOneFrame(*eng_, 1.0f / 60.0f);
  }
  // The level's how-to page shown as its help button shows it.
  engine::Object* openHowTo(const std::string& scene) {
    if (!eng_->loadScene(scene)) return nullptr;
    frames(2);
    engine::Object* page = nullptr;
    for (auto& child : eng_->find("Canvas")->children())
      if (child->name() == "HowToPage") page = child.get();
    if (page) page->setActive(true);
    // Labels are read right after this returns, so the page gets one frame in its active state to
    // fill them in.
    frames(1);
    return page;
  }

  std::unique_ptr<engine::Engine> eng_;
  engine::Input* in_ = nullptr;
};

TEST_P(KitHowTo, NamesTheBoundKeysAndFollowsARebind) {
  const PageCase& c = GetParam();
  ASSERT_NE(openHowTo(c.scene), nullptr);
  // Looks the label up afresh on each call; a missing one yields a readable mismatch instead of a
  // null dereference.
  auto shown = [&] {
    engine::Object* o = eng_->find(std::string("Canvas/HowToPage/Panel/") + c.label);
    return o ? o->getComponent<engine::Text>()->text : std::string("(no label)");
  };
  EXPECT_EQ(shown(), c.shipped);
  in_->bindKey(c.control, c.rebound);  // no bindings file here: in use for this run only
  frames(1);
  EXPECT_EQ(shown(), c.after);
}

// The pad rows expect the same text twice: binding RunnerJump to G turns Keys1 from "Space" into
// "G" but must leave Pad1 at "A". Scene plus label forms the test name, so that pair must stay
// unique.
INSTANTIATE_TEST_SUITE_P(Kits, KitHowTo,
                         ::testing::Values(PageCase{"Level10Final", "KeysLeft", "A / Left  |  pad D-pad left",
                                                    "Horizontal-", Key::Q, "Q  |  pad D-pad left"},
                                           PageCase{"Level13Final", "KeysRight", "D / Right  |  pad D-pad right",
                                                    "Horizontal+", Key::G, "G  |  pad D-pad right"},
                                           PageCase{"Level17Final", "Keys1", "Space", "RunnerJump", Key::G, "G"},
                                           PageCase{"Level17Final", "Pad1", "A", "RunnerJump", Key::G, "A"},
                                           PageCase{"Level17Final", "Keys2", "D / Right", "Horizontal+", Key::G, "G"},
                                           PageCase{"Level21Final", "Keys2", "A / Left", "Horizontal-", Key::Z, "Z"},
                                           PageCase{"Level28Final", "Keys3", "Space / W / Up", "Jump", Key::G, "G"},
                                           PageCase{"Level28Final", "Pad4", "D-pad down", "Duck", Key::G, "D-pad down"},
                                           PageCase{"Level28Final", "Keys4", "S / Down", "Duck", Key::C, "C"}),
                         [](const auto& info) { return std::string(info.param.scene) + info.param.label; });

TEST_F(KitHowTo, TheCrawlerSteersWithAReboundKeyAndNotTheOldOne) {
  ASSERT_TRUE(eng_->loadScene("Level10Final"));
  frames(2);
  auto heroX = [&] { return eng_->find("Hero")->transform().position().x; };
  // Twenty frames are a third of a second; the extra frame after release keeps one hold from
  // running into the next.
  auto hold = [&](Key k) {
    in_->pressKey(k);
    frames(20);
    in_->releaseKey(k);
    frames(1);
  };
  in_->bindKey("Horizontal+", Key::G);
  float x = heroX();
  hold(Key::Right);
  EXPECT_NEAR(heroX(), x, 0.05f) << "the old key no longer steers him";
  hold(Key::G);
  // x was taken before both holds, so this measures the whole distance from the start.
  EXPECT_GT(heroX(), x + 0.3f);
}

}  // namespace
