#include "engine/store/prefs_dump.h"

#include <nlohmann/json.hpp>

namespace engine {

namespace {

// Floats kept as float, so 0.1f prints as 0.1 and not as its double widening.
using PrefsJson = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

}  // namespace

std::string prefsToJson(const Prefs& prefs, int indent) {
  PrefsJson out = PrefsJson::object();
  for (const auto& entry : prefs.values()) {
    const std::string& key = entry.first;
    std::visit([&out, &key](const auto& v) { out[key] = v; }, entry.second);
  }
  return out.dump(indent, ' ', false, nlohmann::detail::error_handler_t::replace);
}

void dumpPrefs(const Prefs& prefs, std::ostream& out, int indent) { out << prefsToJson(prefs, indent) << '\n'; }

}  // namespace engine
