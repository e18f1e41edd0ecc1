// A fixture over the shipped content: one headless engine on content/, its
// demos replayed as `game --replay` replays them, and the small questions
// the level tests ask of what is on screen.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/platform/desktop.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

class ShippedGame : public ::testing::Test {
protected:
  static inline const std::filesystem::path kContent = std::filesystem::path(GAME_SOURCE_DIR) / "content";
  static constexpr float kFrame = 1.0f / 60.0f;

  ShippedGame() {
    engine::Log::clear();
    engine::Log::setEcho(false);
    eng_ = std::make_unique<engine::Engine>(engine::EngineOptions{kContent, true, false});
  }
  ~ShippedGame() override {
    eng_.reset();
    engine::Log::setEcho(true);
  }

  engine::Engine& eng() { return *eng_; }

  // Replays a demo from its first frame to its end; it must start in `scene`
  // when one is given, and end where it started.
  void replay(const std::string& demo, const std::string& scene = {}) {
    auto* input = eng().subsystem<engine::Input>();
    ASSERT_NE(input, nullptr);
    const std::string first = input->startReplay(kContent / "demos" / demo);
    if (!scene.empty()) {
      ASSERT_EQ(first, scene) << demo;
    }
    ASSERT_TRUE(eng().loadScene(first)) << first;
    for (int i = 0; i < 60 * 150 && !eng().quitRequested(); ++i) engine::runOneFrame(eng(), kFrame);
    ASSERT_TRUE(eng().quitRequested()) << demo << " did not end";
    ASSERT_EQ(eng().activeScene().name(), first) << "the demo left its scene";
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) engine::runOneFrame(eng(), kFrame);
  }

  bool shown(const std::string& path) {
    engine::Object* o = eng().find(path);
    return o && o->activeInHierarchy();
  }

  std::string textOf(const std::string& path) {
    engine::Object* o = eng().find(path);
    auto* t = o ? o->getComponent<engine::Text>() : nullptr;
    return t ? t->text : "<no text at " + path + ">";
  }

  void click(const std::string& path) {
    engine::Object* o = eng().find(path);
    ASSERT_NE(o, nullptr) << path;
    auto* b = o->getComponent<engine::Button>();
    ASSERT_NE(b, nullptr) << path;
    b->pointerDown();
    b->pointerUp(true);
  }

  std::unique_ptr<engine::Engine> eng_;
};
