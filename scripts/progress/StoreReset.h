// The whole-store reset behind the menus' reset buttons: every preference key
// goes, and the live save record becomes a fresh one in memory (not written),
// so that the next UpdateStats() cannot write the old coins back.
#pragma once

namespace engine {
class Prefs;
}

namespace progress {

void resetWholeStore(engine::Prefs& prefs);

}  // namespace progress
