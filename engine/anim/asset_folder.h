// The skeleton player's asset folders (skeletons/, animators/): each JSON file
// in one is an asset loaded by name on first use, and the content check loads
// every file of the folder, used by a scene or not.
#pragma once

#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/content/scene_builder.h"
#include "engine/core/engine.h"

namespace engine::anim_detail {

// Asset names come from content; keep them inside their folder.
inline bool plainAssetName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
         name != "." && name != "..";
}

struct AssetFolder {
  const char* dir;    // below the content folder: "skeletons"
  const char* noun;   // in messages: "skeleton"
  const char* aNoun;  // the same with its article: "a skeleton"
};

// Registers the asset kind of `Data` and the folder's content check. `load`
// reads a file given its path and the name messages show; its result is true
// when it holds `data`, else it holds `error`.
template <class Data, class LoadResult>
struct AssetFolderRegistration {
  using Load = LoadResult (*)(const std::string& path, const std::string& sourceName);

  ContentCheckRegistration check;

  AssetFolderRegistration(AssetFolder folder, Load load)
      : check([folder, load](Engine& e, std::vector<std::string>& problems) {
          const auto dir = e.contentDir() / folder.dir;
          if (!std::filesystem::exists(dir)) return;
          std::set<std::filesystem::path> files;
          for (const auto& f : std::filesystem::directory_iterator(dir))
            if (f.path().extension() == ".json") files.insert(f.path());
          for (const auto& f : files) {
            auto r = load(f.string(), std::string(folder.dir) + "/" + f.filename().string());
            if (!r) problems.push_back(r.error);
          }
        }) {
    Engine::registerAssetKind(Data::kAssetKind, [folder, load](Engine& e, const std::string& name) -> std::shared_ptr<void> {
      if (!plainAssetName(name)) throw std::runtime_error("'" + name + "' is not " + folder.aNoun + " name");
      const std::string file = std::string(folder.dir) + "/" + name + ".json";
      const auto path = e.contentDir() / folder.dir / (name + ".json");
      if (!std::filesystem::exists(path))
        throw std::runtime_error("unknown " + std::string(folder.noun) + " '" + name + "' (no file " + file + ")");
      auto r = load(path.string(), file);
      if (!r) throw std::runtime_error(r.error);
      return std::const_pointer_cast<Data>(r.data);
    });
  }
};

}  // namespace engine::anim_detail
