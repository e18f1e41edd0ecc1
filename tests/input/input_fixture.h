// A headless engine over the input tests' content folder, with helpers to
// step it and reach its input.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/input/input.h"

namespace inputtest {

inline engine::EngineOptions options(const std::string& sub = "input_content") {
  engine::EngineOptions o;
  o.contentDir = std::string(GAME_TEST_DATA) + "/" + sub;
  o.headless = true;
  o.echoLog = false;
  return o;
}

class InputFixture : public ::testing::Test {
protected:
  void SetUp() override {
    engine::Log::clear();
    eng = std::make_unique<engine::Engine>(options());
    in = eng->subsystem<engine::Input>();
    ASSERT_NE(in, nullptr);
  }
  void step(int n = 1) { eng->runFrames(n); }
  int64_t frame() const { return eng->time().frameCount; }

  std::unique_ptr<engine::Engine> eng;
  engine::Input* in = nullptr;
};

}  // namespace inputtest
