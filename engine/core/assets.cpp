/*
 * Looks up the loader registered for a kind, calls it for a name and keeps the shared result under
 * both. Loaders serve the whole process, while loaded assets belong to one Assets object. A failed
 * load is not kept, so the next request tries again.
 */
#include "engine/core/assets.h"

#include <exception>

namespace engine {
namespace {

// Built on first use, so static initializers in other source files can register before anything
// here has run.
std::map<std::string, Assets::Loader>& loaders() {
  static std::map<std::string, Assets::Loader> m;
  return m;
}

}  // namespace

void Assets::registerKind(const std::string& kind, Loader loader) { loaders()[kind] = std::move(loader); }

std::shared_ptr<void> Assets::get(const std::string& kind, const std::string& name, std::string* error) {
  std::string key = kind + ":" + name;
  if (auto it = loaded_.find(key); it != loaded_.end()) return it->second;
  auto lit = loaders().find(kind);
  if (lit == loaders().end()) {
    if (error) *error = "no loader for assets of kind '" + kind + "'";
    return nullptr;
  }
  try {
    auto a = lit->second(engine_, name);
    if (!a) {
      if (error) *error = "unknown " + kind + " '" + name + "'";
      return nullptr;
    }
    loaded_[key] = a;
    return a;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return nullptr;
  }
}

}  // namespace engine
