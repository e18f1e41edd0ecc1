// A headless engine over a small content folder, for the engine's own tests.
#pragma once

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace testing_support {

inline engine::EngineOptions coreOptions(const std::string& sub = "core_content") {
  engine::EngineOptions o;
  o.contentDir = std::string(GAME_TEST_DATA) + "/" + sub;
  o.headless = true;
  o.echoLog = false;
  return o;
}

}  // namespace testing_support
