// The crawling and the climbing hero's button relay: each handler only sets
// the hero's request flags, `Right` and `Left` being his held-right and
// held-left switches. A press with no hero in the scene has no one to tell.
#pragma once

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/handle.h"
#include "engine/core/registry.h"

template <class Hero, bool Hero::*Right, bool Hero::*Left>
class CreepRelay : public engine::Component {
public:
  void onCreate() override { player = engine().findObjectOfType<Hero>(); }

  void LeftArrow() {
    if (!player) return;
    (*player).*Right = false;
    (*player).*Left = true;
  }
  void ReleaseLeftArrow() {
    if (player) (*player).*Left = false;
  }
  void RightArrow() {
    if (!player) return;
    (*player).*Right = true;
    (*player).*Left = false;
  }
  void ReleaseRightArrow() {
    if (player) (*player).*Right = false;
  }
  void StopPlayer() { stop(true); }
  void StopPlayer2() { stop(false); }

  // The handlers of a relay `T`, by the names its scenes' buttons call.
  template <class T>
  static void describe(engine::TypeBuilder<T>& t) {
    t.op("LeftArrow", &T::LeftArrow)
        .op("ReleaseLeftArrow", &T::ReleaseLeftArrow)
        .op("RightArrow", &T::RightArrow)
        .op("ReleaseRightArrow", &T::ReleaseRightArrow)
        .op("StopPlayer", &T::StopPlayer)
        .op("StopPlayer2", &T::StopPlayer2);
  }

private:
  void stop(bool stopped) {
    if (!player) return;
    player->stopplayer = stopped;
    (*player).*Right = false;
    (*player).*Left = false;
  }

  engine::Handle<Hero> player;
};
