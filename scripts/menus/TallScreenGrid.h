// A grid of cards on the map (packs, levels, the story's people) on a tall
// screen: written as wide rows for a wide screen, where a tall one would
// show them small across its width, its cards stand in fewer columns, grown
// to fill the width, round the written grid's middle as far as the room
// above and below allows. On a wide screen the cards keep their written
// places and size.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

class TallScreenGrid : public engine::Component {
public:
  int columns = 2;                 // on a tall screen
  engine::Vec2 spacing{200, 200};  // from one card's centre to the next's, as written (canvas units)
  float side = 40;                 // kept clear at each side of the screen (the page arrows)
  float topRoom = 230;             // kept clear under the screen's top (the headings)
  float ceiling = 1e6f;            // the highest the grid's top may stand, from the middle (tabs above it)

  void onEnable() override;
  void onUpdate() override;

  // How much the cards grow on a canvas of this size: 1 on a wide screen.
  float growthFor(engine::Vec2 canvas, size_t cards) const;

private:
  void fit();
  // The middle of the written cards' rows.
  float writtenMiddle() const;
  float ceilingFor(engine::Vec2 canvas) const;
  struct Written {
    engine::Handle<engine::Object> card;
    engine::Vec2 pos;
    engine::Vec3 scale;
  };
  std::vector<Written> written_;
  engine::Vec2 laidFor_{0, 0};
};
