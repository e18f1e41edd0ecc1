// A loading overlay for any scene named in the scene: the scene loads in the
// background at once while the overlay counts its percentage.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"

class LoadingScreen : public engine::Component {
public:
  std::string levelToLoad;
  engine::Handle<engine::Object> background;
  engine::Handle<engine::Object> ptext;
  engine::Handle<engine::Object> progressBar;
  engine::Handle<engine::Object> ls;

  void onStart() override;
  void onDisable() override;
  void loadLevel();

  int32_t progressShown() const { return loadProgress; }
  bool loading() const { return started_; }

private:
  engine::Routine loadRoutine();
  void showProgress(float progress);
  int32_t loadProgress = 0;
  bool started_ = false;
};
