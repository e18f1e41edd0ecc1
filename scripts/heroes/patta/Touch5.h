// The patta warrior's button relay: the on-screen buttons and the keys J, L,
// I and K set his walk, jump and attack requests; the attack plays its sound.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class AudioSource;
}

class Controls5;

class Touch5 : public engine::Component {
public:
  engine::Handle<engine::AudioSource> source;

  void onCreate() override;
  void onUpdate() override;

  void LeftArrow();
  void ReleaseLeftArrow();
  void RightArrow();
  void ReleaseRightArrow();
  void Jump();
  void AttackMain();
  void StopPlayer();
  void StopPlayer2();

private:
  engine::Handle<Controls5> player;
};
