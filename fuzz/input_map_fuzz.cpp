// The input map file (content/input.json), read as the game reads it at start.
#include <cstdlib>

#include "engine/core/json_file.h"
#include "engine/input/input.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::quietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::quietLog();
  nlohmann::json j;
  std::string why;
  if (!engine::parseJsonText(fuzzing::asText(data, size), "input.json", j, why)) return 0;
  std::vector<std::string> problems;
  engine::InputMap m = engine::parseInputMap(j, "input.json", problems);
  for (auto& p : problems)
    if (p.empty()) std::abort();
  return 0;
}
