// The files an engine reads when it starts (layers.json, config.json,
// build.json, input.json), then the content check over them. The first byte
// picks the file the rest of the input replaces; the others stay the game's.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/content/scene_builder.h"
#include "engine/core/engine.h"
#include "fuzz_input.h"
#include "persistence/SaveHelper.h"

namespace {

const char* const kFiles[] = {"layers.json", "config.json", "build.json", "input.json"};
std::filesystem::path g_dir;

void put(const std::string& name, std::string_view bytes) {
  std::ofstream out(g_dir / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void restore(const char* name) {
  const std::filesystem::path game = std::filesystem::path(GAME_SOURCE_DIR) / "content";
  std::filesystem::copy_file(game / name, g_dir / name, std::filesystem::copy_options::overwrite_existing);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::quietLog();
  g_dir = std::filesystem::temp_directory_path() / ("project-files-fuzz-" + std::to_string(::getpid()));
  std::filesystem::create_directories(g_dir / "scenes");
  std::filesystem::create_directories(g_dir / "templates");
  for (const char* f : kFiles) restore(f);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzzing::quietLog();
  const char* file = kFiles[data[0] % 4];
  put(file, fuzzing::asText(data + 1, size - 1));
  engine::EngineOptions o;
  o.contentDir = g_dir;
  o.headless = true;
  o.echoLog = false;
  engine::Engine e(o);
  engine::checkContent(e);
  try {
    Orlu::Data::SaveHelper::configure(e.config().dump());
  } catch (const std::exception&) {
  }
  restore(file);
  return 0;
}
