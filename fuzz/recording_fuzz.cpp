// Input recordings (.rec files), read as --replay and the demos read them.
// A refused file is an InputFileError that names the file; anything else
// escaping, or a recording whose frames run backwards, is a finding.
#include <cstdlib>
#include <sstream>

#include "engine/input/input.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::quietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::quietLog();
  std::istringstream in{std::string(fuzzing::asText(data, size))};
  try {
    engine::InputRecording rec = engine::readRecording(in, "fuzz.rec");
    int64_t last = 0;
    for (auto& f : rec.frames) {
      if (f.frame <= last) std::abort();
      last = f.frame;
    }
    if (rec.frameCount < last || rec.scene.empty()) std::abort();
  } catch (const engine::InputFileError& e) {
    if (std::string_view(e.what()).rfind("fuzz.rec", 0) != 0) std::abort();
  }
  return 0;
}
