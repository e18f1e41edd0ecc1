// Shows on a Text what works a named control now: its keys, its controller
// buttons, sticks and triggers, or both, as the player has bound them. The how-to pages and the
// controls page name the keys this way, so they never go stale when the
// player rebinds a control or the content's input map changes.
#pragma once

#include <string>

#include "engine/core/registry.h"

namespace engine {

class Input;

class InputLabel : public Component {
public:
  std::string control;        // a button of content/input.json, or an axis name followed by "-" or "+"
  std::string show = "both";  // "keys", "pad" or "both"
  std::string none = "-";     // shown when nothing is bound
  // A control whose keys (or controller) do this one's work where it has
  // none of its own: the rider's steering keys are his gas and brake.
  std::string standIn;
  // Names the sticks and triggers too ("Left stick left / D-pad left"); the
  // how-to pages leave them out where the page's text says it.
  bool sticks = false;

  // The words for a control as bound in `in` ("Space / W", "A", "Space / W  |  pad A").
  static std::string describe(const Input& in, const std::string& control, const std::string& show,
                              const std::string& none = "-", const std::string& standIn = {}, bool sticks = false);

  void onEnable() override;
  void onUpdate() override;

private:
  void refresh();
  int shownRevision_ = -1;
};

}  // namespace engine
