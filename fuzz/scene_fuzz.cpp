// Scene and template files through the scene builder, over the game's own
// content (its component types, templates and assets), built and checked as a
// scene load does. Bad content must come back as messages, never as a crash.
#include <cstdlib>
#include <memory>

#include "engine/content/scene_builder.h"
#include "engine/core/engine.h"
#include "fuzz_input.h"

namespace {
std::unique_ptr<engine::Engine> g_engine;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::quietLog();
  engine::EngineOptions o;
  o.headless = true;
  o.echoLog = false;
  g_engine = std::make_unique<engine::Engine>(o);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::quietLog();
  engine::SceneBuilder b(*g_engine, g_engine->contentDir() / "scenes" / "Fuzz.json");
  const bool built = b.parseText(fuzzing::asText(data, size)) && b.buildAll() && b.finish();
  if (built != b.errors().empty()) std::abort();
  for (auto& e : b.errors())
    if (e.rfind("scenes/Fuzz.json", 0) != 0) std::abort();
  return 0;
}
