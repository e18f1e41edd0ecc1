// Marks the on-screen controls of play (a level's HUD): the menu focus does
// not walk them, since their keys play the game, they show the key or
// controller button that works them to a player who uses one, and the player
// may hide them (they keep working from their keys).
#pragma once

#include <string>

#include "engine/core/registry.h"

namespace engine {

class Graphic;
class Object;

class OnScreenControls : public Component {
public:
  // A preference key: while it holds 1 the controls are not drawn (empty: always drawn).
  std::string hiddenBy;

  bool hidden() const;

  // The marker at or above `o`, if any.
  static OnScreenControls* over(const Object& o);
  // True when `g` lies under controls the player has hidden.
  static bool hides(const Graphic& g);
};

}  // namespace engine
