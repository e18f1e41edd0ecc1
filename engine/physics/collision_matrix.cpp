// The layer collision matrix and its reading from content/layers.json.
#include "engine/physics/collision_matrix.h"

#include <fstream>

#include "engine/content/scene_builder.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"

namespace engine {

// Writes both halves of the pair, so that collides() gives one answer whichever way round it is
// asked. With a = 3 and b = 5, ignoring clears bit 5 of row 3 and bit 3 of row 5. The range test
// also keeps the shifts below 32, past which they are undefined.
void CollisionMatrix::setIgnore(int a, int b, bool ignore) {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return;
  if (ignore) {
    rows_[a] &= ~(1u << b);
    rows_[b] &= ~(1u << a);
  } else {
    rows_[a] |= 1u << b;
    rows_[b] |= 1u << a;
  }
}

CollisionMatrix loadCollisionMatrix(const Engine& e, std::vector<std::string>* problems) {
  CollisionMatrix m;
  auto file = e.contentDir() / "layers.json";
  const Json& j = e.project().layersFile();
  auto problem = [&](const std::string& what) {
    if (problems) problems->push_back(file.string() + ": " + what);
    else Log::error(file.string() + ": " + what);
  };
  if (!j.is_object() || !j.contains("ignore")) return m;  // the core reports unreadable files
  const Json& ig = j["ignore"];
  if (!ig.is_array()) {
    problem("\"ignore\" must be a list of [layer, layer] pairs");
    return m;
  }
  for (const Json& p : ig) {
    if (!p.is_array() || p.size() != 2 || !p[0].is_string() || !p[1].is_string()) {
      problem("\"ignore\" entry " + p.dump() + " is not a pair of layer names");
      // A bad entry costs itself alone: the pairs after it still take effect.
      continue;
    }
    int a = e.layerIndex(p[0].get<std::string>());
    int b = e.layerIndex(p[1].get<std::string>());
    if (a < 0 || a >= 32 || b < 0 || b >= 32) {
      problem("\"ignore\" names an unknown layer in " + p.dump());
      continue;
    }
    m.setIgnore(a, b, true);
  }
  return m;
}

namespace {
const ContentCheckRegistration kLayerMatrixChecked([](Engine& e, std::vector<std::string>& problems) {
  // Run for its problems; the matrix it returns is dropped.
  loadCollisionMatrix(e, &problems);
  // A row has 32 bits, so a layer at index 32 or above would have none.
  if (e.layerNames().size() > 32) problems.push_back("layers.json: at most 32 layers");
});
}  // namespace

}  // namespace engine
