// The end-of-world page that the way home at the world's last level opens:
// it lights, level by level, the best stars kept in the store, sums them up,
// and leads back to the world map or the main menu.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace engine {
class Image;
class Sprite;
class Text;
}  // namespace engine

class WorldStars : public engine::Component {
public:
  // The levels that award stars, in the world's order.
  static constexpr int world = 1;
  static constexpr int starLevels = 9;

  // Three pictures per level, level 1's first.
  std::vector<engine::Handle<engine::Image>> stars;
  engine::Asset<engine::Sprite> starOn;
  engine::Asset<engine::Sprite> starOff;
  engine::Handle<engine::Text> totalText;

  void onStart() override;

  void WorldMap();
  void MainMenu();

  // Stars lit by the last refresh.
  int total() const { return total_; }

private:
  void refresh();
  bool leaving = false;
  int total_ = 0;
};
