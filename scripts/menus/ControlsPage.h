// The controls page of the settings: each named control of the input map is
// rebound by choosing it and pressing the new key or controller button (a
// key replaces the control's keys, a controller button its controller
// buttons), and a way of a stick or trigger by moving the new stick or
// pulling the new trigger (the axis takes it for both its ways). The
// player's bindings are kept in a file of the data folder, and a reset
// brings back the game's own. A file of bindings that could not be read is
// named on the page, and the game's own bindings are in use.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class Text;
}

class ControlsPage : public engine::Component {
public:
  engine::Handle<engine::Text> status;  // what the page is waiting for, or what went wrong

  void onStart() override;
  void onDisable() override;

  // Waits for the next key or controller button and binds `control` to it.
  void Remap(const std::string& control);
  void ResetControls();

  bool waiting() const { return waiting_; }
  // The name a control is shown under ("Horizontal-" reads "Horizontal left").
  static std::string controlTitle(const std::string& control);

private:
  std::string titleOf(const std::string& control) const;
  void say(const std::string& s);
  bool waiting_ = false;
};
