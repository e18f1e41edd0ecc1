// Assets by kind and name (sprites, clips, skeletons...), each loaded once
// by the loader its module registers for the kind, and shared.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace engine {

class Engine;

class Assets {
public:
  using Loader = std::function<std::shared_ptr<void>(Engine&, const std::string& name)>;
  static void registerKind(const std::string& kind, Loader loader);

  explicit Assets(Engine& engine) : engine_(engine) {}
  // Null with the reason in `error` when the kind has no loader or the asset
  // does not load.
  std::shared_ptr<void> get(const std::string& kind, const std::string& name, std::string* error);

private:
  Engine& engine_;
  std::map<std::string, std::shared_ptr<void>> loaded_;
};

}  // namespace engine
