// Lets a keyboard key or controller button work a Button on the same object:
// the named input of content/input.json going down presses it as the pointer
// would, going up releases it inside (a click). The game's relays behind the
// button see nothing new, so every on-screen control is playable without a
// pointer. The keys reach the button only where the pointer could: not while
// it is hidden, switched off or covered by a page shown over it. `back` adds
// the device's back key, which taps the button at once and is used up by it, so
// the scene behind the page does not act on the same press (the back key is only
// ever seen going down). The UI applies every shortcut where it applies the
// pointer, at the start of the frame, so a key acts in the frame it goes
// down, before any component's update, as a press of the pointer does.
#pragma once

#include <string>

#include "engine/core/registry.h"

namespace engine {

class Button;
class Input;

class ButtonShortcut : public Component {
public:
  std::string input;  // a button name in content/input.json; may be empty when `back` is set
  bool back = false;

  Button* button() const;
  // Works the button from this frame's input; the UI calls it.
  void apply(Input& in);

  void onEnable() override;
  void onDisable() override;
};

}  // namespace engine
