// Tells the player once, over the game, when progress cannot be saved (the
// preference store cannot read or write its file, or another copy of the game
// holds it), so that a run that will be lost does not look like one that is kept.
#pragma once

#include <memory>
#include <string>

#include "engine/core/engine.h"

namespace engine {

class SaveNotice final : public Subsystem {
public:
  static constexpr double kShownSeconds = 6.0;

  explicit SaveNotice(Engine& e);
  static SaveNotice* of(Engine& e) { return e.subsystem<SaveNotice>(); }

  void afterUpdate() override;
  // The words on screen now; empty while nothing is shown.
  const std::string& shown() const { return shown_; }

private:
  std::string shown_;
  double until_ = 0;
  bool told_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace engine
