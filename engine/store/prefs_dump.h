// Writes the whole preference store as one JSON object, for `game --dump-prefs`.
#pragma once

#include <ostream>
#include <string>

#include "engine/core/prefs.h"

namespace engine {

// Keys sorted; integers and floats as numbers, texts as strings. A float that
// JSON cannot hold (NaN, infinity) is written as null, and bytes that are not
// UTF-8 as U+FFFD. `indent` < 0 gives one line.
std::string prefsToJson(const Prefs& prefs, int indent = 2);
void dumpPrefs(const Prefs& prefs, std::ostream& out, int indent = 2);

}  // namespace engine
