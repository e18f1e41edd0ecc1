// Scene and template files through the scene builder, over the game's own
// content (its component types, templates and assets), built and checked as a
// scene load does. Bad content must come back as messages, never as a crash.
#include <cstdlib>
#include <memory>

#include "engine/content/scene_builder.h"
#include "engine/core/engine.h"
#include "fuzz_input.h"

namespace {
// Made once and never torn down: the fuzzer ends with exit(), when the game's
// statics that an engine's end resets may already be gone.
engine::Engine* g_engine = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::quietLog();
  engine::EngineOptions o;
  o.headless = true;
  o.echoLog = false;
  g_engine = new engine::Engine(o);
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
