// Opens the player's preference store in the game's data folder.
#pragma once

#include <memory>
#include <string>

#include "engine/core/prefs.h"

namespace engine {

// The store in resolveDataDir(game, dataDirOverride)/prefs.db; when no data
// folder can be made, a store that lives only as long as the run (logged).
std::unique_ptr<Prefs> openUserPrefs(const std::string& game, const std::string& dataDirOverride = {});

}  // namespace engine
