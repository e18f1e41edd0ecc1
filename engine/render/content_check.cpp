// Every sprite and material file must load, used by a scene or not, and the
// sorting layers must be a list of names.
#include <filesystem>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/content/scene_builder.h"
#include "engine/core/engine.h"
#include "engine/core/json_file.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"

namespace engine {

namespace {

// Tries to load each asset lying directly in the folder, by file name without extension, and adds
// a problem for each failure. The set merges equal names, so hero.json and hero.png are checked
// once, and keeps the report in name order. A missing folder is no problem.
void checkFolder(Engine& e, const char* folder, const char* kind, std::vector<std::string>& problems,
                 std::initializer_list<const char*> extensions) {
  const auto dir = e.contentDir() / folder;
  if (!std::filesystem::exists(dir)) return;
  std::set<std::string> names;
  for (const auto& f : std::filesystem::directory_iterator(dir))
    for (const char* ext : extensions)
      if (f.path().extension() == ext) names.insert(f.path().stem().string());
  for (const auto& n : names) {
    std::string err;
    if (!e.asset(kind, n, &err)) problems.push_back(std::string(folder) + "/" + n + ": " + (err.empty() ? "does not load" : err));
  }
}

const ContentCheckRegistration kDrawingFilesChecked([](Engine& e, std::vector<std::string>& problems) {
  checkFolder(e, "sprites", Sprite::kAssetKind, problems, {".json", ".png"});
  checkFolder(e, "materials", Material::kAssetKind, problems, {".json"});
  const auto& j = e.project().layersFile();
  if (j.contains("sortingLayers")) {
    const auto& s = j["sortingLayers"];
    bool ok = s.is_array();
    // The && keeps ok false once it is false, and stops get from being called on an entry that is
    // not a string, where it would throw.
    for (const auto& n : s) ok = ok && n.is_string() && !n.get<std::string>().empty();
    if (!ok) problems.push_back("layers.json: \"sortingLayers\" must be a list of names");
  }
});

}  // namespace

}  // namespace engine
