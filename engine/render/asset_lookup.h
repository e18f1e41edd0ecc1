// Looking up the drawing module's shared assets (sprites, materials) by name,
// with the reason logged, and handed back, when there is none.
#pragma once

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

// `noun` names the kind in the message when the loader gave no reason
// ("unknown sprite 'x'").
template <class T>
std::shared_ptr<T> findLoggedAsset(Engine& engine, const std::string& name, std::string* error, const char* noun) {
  std::string err;
  auto p = std::static_pointer_cast<T>(engine.asset(T::kAssetKind, name, &err));
  if (!p) {
    if (err.empty()) err = std::string("unknown ") + noun + " '" + name + "'";
    Log::error(err);
    if (error) *error = err;
  }
  return p;
}

}  // namespace engine
