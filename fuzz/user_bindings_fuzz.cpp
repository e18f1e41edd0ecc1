// The player's own key bindings file in the data folder, read over the game's
// input map as the game reads it at start: whatever the file holds, the
// bindings in use are either the file's or, when it is refused, the game's own.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "fuzz_input.h"

namespace {

std::unique_ptr<engine::Engine> eng;
std::filesystem::path file;
engine::InputMap defaults;  // the game's own bindings

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::quietLog();
  eng = std::make_unique<engine::Engine>(
      engine::EngineOptions{std::filesystem::path(GAME_SOURCE_DIR) / "content", true, false});
  defaults = eng->subsystem<engine::Input>()->inputMap();
  file = std::filesystem::temp_directory_path() / ("user-bindings-fuzz-" + std::to_string(getpid()) + ".json");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::quietLog();
  engine::Input& in = *eng->subsystem<engine::Input>();
  in.resetBindings();
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
  bool read = in.loadUserBindings(file);
  if (read != in.userBindingsProblem().empty()) std::abort();
  // A refused file leaves nothing of itself behind.
  if (!read)
    for (auto& [name, b] : defaults.buttons)
      if (in.controlKeys(name) != b.keys || in.controlPad(name) != b.pad) std::abort();
  for (const std::string& c : in.controls()) {
    for (engine::Key k : in.controlKeys(c))
      if (k == engine::Key::None || k >= engine::Key::Count) std::abort();
    for (engine::PadButton b : in.controlPad(c))
      if (b >= engine::PadButton::Count) std::abort();
  }
  in.resetBindings();
  return 0;
}
