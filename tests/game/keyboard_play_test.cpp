// The shipped level played from the keyboard: the on-screen buttons answer
// their keys, so every action of the hero works without a pointer.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "heroes/main/Controls.h"
#include "progress/CurrentLevel.h"

namespace {

namespace fs = std::filesystem;

class KeyboardPlay : public ::testing::Test {
protected:
  KeyboardPlay() {
    engine::Log::setEcho(false);
    eng_ = std::make_unique<engine::Engine>(engine::EngineOptions{fs::path(GAME_SOURCE_DIR) / "content", true, false});
    input_ = eng_->subsystem<engine::Input>();
  }
  ~KeyboardPlay() override {
    eng_.reset();
    engine::Log::setEcho(true);
  }
  bool shown(const std::string& path) {
    engine::Object* o = eng_->find(path);
    return o && o->activeInHierarchy();
  }
  // Presses a key for a few frames and lets go.
  void tap(engine::Key k) {
    input_->pressKey(k);
    eng_->runFrames(3);
    input_->releaseKey(k);
    eng_->runFrames(1);
  }

  std::unique_ptr<engine::Engine> eng_;
  engine::Input* input_ = nullptr;
};

TEST_F(KeyboardPlay, KeysWorkTheHudButtonsAndThePausePage) {
  ASSERT_TRUE(eng_->loadScene("Level1.1"));
  eng_->runFrames(30);
  ASSERT_NE(input_, nullptr);
  ASSERT_TRUE(shown("Canvas/Hud/SwordButton"));

  // J strikes with the sword: the strike object appears and the button rests.
  tap(engine::Key::J);
  EXPECT_TRUE(shown("Hero/SwordHit")) << "sword strike object";
  EXPECT_FALSE(shown("Canvas/Hud/SwordButton")) << "the sword button rests after a strike";

  // P pauses; Escape (the back key) resumes.
  tap(engine::Key::P);
  EXPECT_FLOAT_EQ(eng_->timeScale(), 0.0f);
  EXPECT_TRUE(shown("Canvas/PausePage"));
  tap(engine::Key::Escape);
  EXPECT_FLOAT_EQ(eng_->timeScale(), 1.0f);
  EXPECT_FALSE(shown("Canvas/PausePage"));

  // While paused, the HUD's keys reach nothing under the page.
  eng_->runFrames(45);  // the sword button is back after its 0.6 s rest
  ASSERT_TRUE(shown("Canvas/Hud/SwordButton"));
  tap(engine::Key::P);
  ASSERT_TRUE(shown("Canvas/PausePage"));
  tap(engine::Key::J);
  EXPECT_TRUE(shown("Canvas/Hud/SwordButton")) << "no strike through the pause page";
}

}  // namespace
