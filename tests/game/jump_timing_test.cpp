// The hero's jump answers the pointer, a key and a gamepad button in the very
// frame they go down, whichever comes first in the scene file, the canvas
// with the jump button or the hero.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/physics/physics2d.h"
#include "engine/ui/ui_rect.h"
#include "heroes/main/Controls.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using engine::Input;

// The shipped first level, its objects reordered so that the canvas comes
// before the hero or after him; the hero stands still at the start.
fs::path writeLevel(bool canvasFirst) {
  const fs::path content = fs::path(GAME_SOURCE_DIR) / "content";
  Json scene = Json::parse(std::ifstream(content / "scenes" / "Level1.1.json"));
  Json canvas, hero, rest = Json::array();
  for (auto& o : scene["objects"]) {
    if (o["name"] == "Canvas")
      canvas = o;
    else if (o["name"] == "Hero")
      hero = o;
    else
      rest.push_back(o);
  }
  hero["fields"]["Controls"]["movespeed"] = 0;
  Json objects = Json::array();
  objects.push_back(canvasFirst ? canvas : hero);
  objects.push_back(canvasFirst ? hero : canvas);
  for (auto& o : rest) objects.push_back(o);
  scene["objects"] = objects;
  fs::path file =
      fs::temp_directory_path() / (std::string("jump-timing-") + (canvasFirst ? "canvas-first" : "hero-first") + "-" +
                                   std::to_string(::getpid()) + ".json");
  std::ofstream(file) << scene.dump();
  return file;
}

struct Way {
  const char* what;
  std::function<void(Input&, engine::Vec2 button)> down, up;
};

const Way kWays[] = {
    {"pointer on the jump button", [](Input& i, engine::Vec2 at) { i.pressPointer(at); },
     [](Input& i, engine::Vec2) { i.releasePointer(); }},
    {"key W", [](Input& i, engine::Vec2) { i.pressKey(engine::Key::W); },
     [](Input& i, engine::Vec2) { i.releaseKey(engine::Key::W); }},
    {"key Space", [](Input& i, engine::Vec2) { i.pressKey(engine::Key::Space); },
     [](Input& i, engine::Vec2) { i.releaseKey(engine::Key::Space); }},
    {"pad A", [](Input& i, engine::Vec2) { i.pressPad(engine::PadButton::A); },
     [](Input& i, engine::Vec2) { i.releasePad(engine::PadButton::A); }},
};

class JumpTiming : public ::testing::TestWithParam<bool> {
protected:
  JumpTiming() {
    engine::Log::clear();
    file_ = writeLevel(GetParam());
    eng_ = std::make_unique<engine::Engine>(engine::EngineOptions{{}, true, false});
    if (!eng_->loadSceneFile(file_)) {
      std::string log;
      for (auto& l : engine::Log::lines()) log += "\n" + l.text;
      throw std::runtime_error("the reordered level does not load:" + log);
    }
    input_ = eng_->subsystem<Input>();
    hero_ = eng_->find("Hero")->getComponent<Controls>();
    body_ = eng_->find("Hero")->getComponent<engine::Body2D>();
    auto* rect = eng_->find("Canvas/Hud/JumpButton")->getComponent<engine::UiRect>();
    engine::Rect r = rect->screenRect();
    button_ = {r.x + r.w / 2, r.y + r.h / 2};
  }
  ~JumpTiming() override {
    eng_.reset();
    fs::remove(file_);
  }

  // Frames until the hero stands on the ground again (at most `limit`).
  bool land(int limit) {
    for (int i = 0; i < limit; ++i) {
      eng_->runFrames(1);
      if (hero_->onGround && body_->velocity().y <= 0.01f) return true;
    }
    return false;
  }

  fs::path file_;
  std::unique_ptr<engine::Engine> eng_;
  Input* input_ = nullptr;
  Controls* hero_ = nullptr;
  engine::Body2D* body_ = nullptr;
  engine::Vec2 button_;
};

TEST_P(JumpTiming, EveryWayJumpsInThePressFrame) {
  ASSERT_TRUE(land(60));
  for (const Way& w : kWays) {
    SCOPED_TRACE(w.what);
    ASSERT_TRUE(land(120)) << "the hero never stood on the ground";
    // The jump button rests for a while after each jump.
    eng_->runFrames(90);
    ASSERT_TRUE(land(60));
    ASSERT_LT(body_->velocity().y, 0.5f);
    w.down(*input_, button_);
    eng_->runFrames(1);
    EXPECT_FLOAT_EQ(body_->velocity().y, hero_->jumpheight) << "the jump waits for a later frame";
    w.up(*input_, button_);
    eng_->runFrames(1);
  }
}

// Held down, Space makes one jump: after landing he stays on the ground.
TEST_P(JumpTiming, SpaceHeldMakesOneJump) {
  ASSERT_TRUE(land(60));
  eng_->runFrames(90);
  ASSERT_TRUE(land(60));
  input_->pressKey(engine::Key::Space);
  int takeoffs = 0;
  bool wasUp = false;
  for (int i = 0; i < 240; ++i) {
    eng_->runFrames(1);
    bool up = body_->velocity().y > 1.0f;
    if (up && !wasUp) ++takeoffs;
    wasUp = up;
  }
  input_->releaseKey(engine::Key::Space);
  EXPECT_EQ(takeoffs, 1);
}

// Space works the jump button like W: from the ground he jumps, in the air
// the request is spent without a jump.
TEST_P(JumpTiming, SpaceJumpsOnlyFromTheGround) {
  ASSERT_TRUE(land(60));
  eng_->runFrames(90);
  ASSERT_TRUE(land(60));
  engine::Transform& t = eng_->find("Hero")->transform();
  t.setPosition(t.position() + engine::Vec3{0, 6, 0});
  body_->setVelocity({0, 0});
  eng_->runFrames(2);
  ASSERT_FALSE(hero_->onGround);
  input_->pressKey(engine::Key::Space);
  eng_->runFrames(1);
  EXPECT_LT(body_->velocity().y, 0.0f) << "jumped in the air";
  input_->releaseKey(engine::Key::Space);
  ASSERT_TRUE(land(180));
  eng_->runFrames(90);
  ASSERT_TRUE(land(60));
  input_->pressKey(engine::Key::Space);
  eng_->runFrames(1);
  EXPECT_FLOAT_EQ(body_->velocity().y, hero_->jumpheight);
}

INSTANTIATE_TEST_SUITE_P(Order, JumpTiming, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "CanvasBeforeHero" : "HeroBeforeCanvas"; });

}  // namespace
