/*
 * Loads four optional JSON files in the constructor, after which the lookups scan the lists in
 * memory by name. A missing file leaves its defaults standing. Problems are logged and loading
 * goes on, except that a bad input.json is only remembered for the code that uses it.
 */
#include "engine/core/project_files.h"

#include "engine/core/json_file.h"
#include "engine/core/log.h"

namespace engine {
namespace {

bool readJsonFile(const std::filesystem::path& p, nlohmann::json& out, std::string& error) {
  return engine::readJsonFile(p, p.string(), out, error);
}

}  // namespace

ProjectFiles::ProjectFiles(std::filesystem::path contentDir) : contentDir_(std::move(contentDir)) {
  namespace fs = std::filesystem;
  std::string err;
  nlohmann::json j;
  const auto& dir = contentDir_;
  if (fs::exists(dir / "build.json")) {
    // Set as soon as the file exists, so an unreadable build.json still counts as a build list,
    // one with no scenes.
    hasBuildList_ = true;
    if (readJsonFile(dir / "build.json", j, err) && j.contains("scenes") && j["scenes"].is_array()) {
      for (auto& s : j["scenes"])
        if (s.is_string()) buildList_.push_back(s.get<std::string>());
    } else {
      // An empty err here means the file was read but has the wrong shape.
      Log::error(err.empty() ? (dir / "build.json").string() + ": needs a list \"scenes\"" : err);
    }
  }
  layers_ = {"Default"};
  if (fs::exists(dir / "layers.json")) {
    err.clear();
    if (readJsonFile(dir / "layers.json", j, err) && j.is_object()) {
      // Kept before the list is checked, so the other sections stay available even without
      // "layers".
      layersFile_ = j;
      if (j.contains("layers") && j["layers"].is_array()) {
        layers_.clear();
        // An entry that is not a text becomes an empty name rather than being skipped, so later
        // layers keep their index: in ["A", 3, "B"], B stays 2.
        for (auto& s : j["layers"]) layers_.push_back(s.is_string() ? s.get<std::string>() : std::string());
      } else {
        Log::error((dir / "layers.json").string() + ": needs a list \"layers\"");
      }
    } else {
      Log::error(err.empty() ? (dir / "layers.json").string() + ": needs a list \"layers\"" : err);
    }
  }
  if (fs::exists(dir / "input.json")) {
    // A broken map is reported where it is used (the input subsystem), as before.
    std::string why;
    if (!readJsonFile(dir / "input.json", "", inputFile_, why)) {
      inputFile_ = nlohmann::json::value_t::discarded;
      // A leading ": " is cut off, so ": not valid JSON" is kept as "not valid JSON".
      inputProblem_ = why.rfind(": ", 0) == 0 ? why.substr(2) : why;
    }
  }
  if (fs::exists(dir / "config.json")) {
    err.clear();
    if (!readJsonFile(dir / "config.json", config_, err)) {
      Log::error(err);
      config_ = nlohmann::json::object();
    }
  }
}

int ProjectFiles::buildIndexOf(const std::string& scene) const {
  for (size_t i = 0; i < buildList_.size(); ++i)
    if (buildList_[i] == scene) return static_cast<int>(i);
  return -1;
}

int ProjectFiles::layerIndex(const std::string& name) const {
  for (size_t i = 0; i < layers_.size(); ++i)
    if (layers_[i] == name) return static_cast<int>(i);
  return -1;
}

}  // namespace engine
