// The project's own files under the content folder, read once when the
// engine starts and handed to whoever needs them: the build list
// (build.json), the layers, sorting layers and the layer matrix
// (layers.json), the named inputs (input.json) and the configuration
// (config.json). A file that cannot be read is logged once, here.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class ProjectFiles {
public:
  explicit ProjectFiles(std::filesystem::path contentDir);

  const std::filesystem::path& contentDir() const { return contentDir_; }

  // Scene names in build order; the build index is the position.
  const std::vector<std::string>& buildList() const { return buildList_; }
  int buildIndexOf(const std::string& scene) const;
  bool hasBuildList() const { return hasBuildList_; }

  // The object layers ("Default" alone when the file gives none).
  const std::vector<std::string>& layerNames() const { return layers_; }
  int layerIndex(const std::string& name) const;  // -1 when unknown
  // The whole of layers.json (an empty object when it is missing or
  // unreadable), for the parts others own: the physics layer matrix, the
  // sorting layers.
  const nlohmann::json& layersFile() const { return layersFile_; }

  // The whole of input.json; null when the project has none, discarded
  // (is_discarded()) when it is not valid JSON.
  const nlohmann::json& inputFile() const { return inputFile_; }
  // Why input.json was refused (discarded): "not valid JSON: ..." or "nested N levels deep, ...".
  const std::string& inputFileProblem() const { return inputProblem_; }

  const nlohmann::json& config() const { return config_; }

private:
  std::filesystem::path contentDir_;
  bool hasBuildList_ = false;
  std::vector<std::string> buildList_;
  std::vector<std::string> layers_;
  nlohmann::json layersFile_ = nlohmann::json::object();
  nlohmann::json inputFile_;
  std::string inputProblem_;
  nlohmann::json config_ = nlohmann::json::object();
};

}  // namespace engine
