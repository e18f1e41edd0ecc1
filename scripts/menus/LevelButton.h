// One level button of the main world's page: open or locked by its "level
// w:l" key (level 1 is always open), the best stars of the level lit, and
// marked "soon" and kept shut while the level's scene is not built yet.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

namespace engine {
class Image;
class Sprite;
}  // namespace engine

class LevelButton : public engine::Component {
public:
  int32_t world = 1;
  int32_t level = 1;
  engine::Handle<engine::Object> lockMarker;
  engine::Handle<engine::Object> soonMarker;
  engine::Handle<engine::Image> star1;
  engine::Handle<engine::Image> star2;
  engine::Handle<engine::Image> star3;
  engine::Asset<engine::Sprite> starOn;
  engine::Asset<engine::Sprite> starOff;

  void onStart() override;

  bool open() const { return open_; }
  bool built() const { return built_; }

private:
  bool open_ = false;
  bool built_ = false;
};
