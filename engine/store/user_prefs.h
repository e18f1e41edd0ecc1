// Opens the player's preference store in the game's data folder.
#pragma once

#include <memory>
#include <string>

#include "engine/core/prefs.h"

namespace engine {

// The store in resolveDataDir(game, dataDirOverride)/prefs.db; when no data
// folder can be made, a store that lives only as long as the run (logged).
// A second copy of the game on the same folder reads the progress but never
// writes it (see SqlitePrefsOptions::lockFolder).
std::unique_ptr<Prefs> openUserPrefs(const std::string& game, const std::string& dataDirOverride = {});

// The player's store opened for looking only: no folder or file is made,
// moved or changed. `error` tells why a store that is there could not be read.
std::unique_ptr<Prefs> inspectUserPrefs(const std::string& game, const std::string& dataDirOverride,
                                        std::string& error);

}  // namespace engine
