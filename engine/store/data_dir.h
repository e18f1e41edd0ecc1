// The user's data folder of the game, where the preference store lives:
// $XDG_DATA_HOME/<game>/, else ~/.local/share/<game>/, or the folder given
// with --data-dir.
#pragma once

#include <filesystem>
#include <string>

namespace engine {

struct DataDir {
  std::filesystem::path path;  // empty when no folder could be had
  std::string error;           // why, when `path` is empty
  bool ok() const { return !path.empty(); }
};

// Finds the folder and creates it when missing (unless `create` is false, for
// looking only). `overrideDir`, when not empty, is used as it stands (the game
// name is not added to it).
DataDir resolveDataDir(const std::string& game, const std::string& overrideDir = {}, bool create = true);

// The preference store's file inside a data folder.
std::filesystem::path prefsFile(const std::filesystem::path& dataDir);

}  // namespace engine
