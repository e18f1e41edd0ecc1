// A page's sounds: `open` when the page is shown and `close` when it is
// hidden, played through the scene's sound bank (so a hidden page can still
// be heard closing). What the scene does while it sets itself up in its first
// frame, and a page going with its scene, make no sound; nor does a clip that
// is sounding already (a goal that played the win itself as it opened the page).
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/registry.h"

class PageSound : public engine::Component {
public:
  engine::Asset<engine::AudioClip> open;
  engine::Asset<engine::AudioClip> close;

  void onEnable() override;
  void onDisable() override;

private:
  bool heard() const;
  void play(const engine::Asset<engine::AudioClip>& clip);
};
