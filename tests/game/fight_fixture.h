// The level fixture with the sword fights' skeletons and hero templates
// copied in, and the fighters' class statics put back before each test.
#pragma once

#include <filesystem>
#include <string>

#include "engine/anim/skeleton_animation.h"
#include "game/level_fixture.h"
#include "heroes/defender/Controls3.h"
#include "heroes/patta/Controls5.h"

namespace fighttest {

using leveltest::Json;

class FightFixture : public leveltest::LevelFixture {
protected:
  FightFixture() {
    namespace fs = std::filesystem;
    const fs::path content = fs::path(GAME_SOURCE_DIR) / "content";
    for (const char* s : {"defender", "patta", "vilsword", "vilbhala", "hound", "bat", "croc"})
      fs::copy_file(content / "skeletons" / (std::string(s) + ".json"), dir_ / "skeletons" / (std::string(s) + ".json"));
    for (const char* t : {"DefenderHero", "PattaHero"})
      fs::copy_file(content / "templates" / (std::string(t) + ".json"), dir_ / "templates" / (std::string(t) + ".json"));
    fs::copy_file(content / "sounds" / "hit.wav", dir_ / "sounds" / "hit.wav");
    fs::create_directories(dir_ / "sprites");
    for (const char* s : {"fight_slash", "fight_ring"})
      fs::copy_file(content / "sprites" / (std::string(s) + ".json"), dir_ / "sprites" / (std::string(s) + ".json"));
    Controls3::yakit = 500;
    Controls3::skeletonAnimation = {};
    Controls5::isDead = false;
    Controls5::skeletonAnimation = {};
  }

  // An enemy standing at `at` on `skeleton` with the given components, its
  // trigger collider first.
  static Json fighter(const std::string& name, const std::string& skeleton, Json components, engine::Vec2 at = {3, 0}) {
    Json list = {{{"type", "BoxCollider2D"}, {"isTrigger", true}, {"size", {0.8, 1.7}}, {"offset", {0, 0.85}}},
                 {{"type", "SkeletonAnimation"}, {"skeleton", skeleton}}};
    for (auto& c : components) list.push_back(c);
    return {{"name", name}, {"tag", "Enemy"}, {"position", {at.x, at.y, 0}}, {"components", list}};
  }

  // The object at `path`, switched on or off (find sees only live ones).
  engine::Object& any(const std::string& path) {
    engine::Object* found = nullptr;
    eng().forEachObject([&](engine::Object& o) {
      std::string p = o.name();
      for (auto* t = o.transform().parent(); t; t = t->parent()) p = t->object().name() + "/" + p;
      if (!found && p == path && !o.destroyRequested()) found = &o;
    });
    if (!found) throw std::runtime_error("no object " + path);
    return *found;
  }

  std::string current(const std::string& path, int track = 0) {
    auto* s = object(path).getComponent<engine::SkeletonAnimation>();
    auto c = s ? s->state().current(track) : std::nullopt;
    return c ? c->animation : std::string();
  }
  std::vector<std::string> queued(const std::string& path, int track = 0) {
    return object(path).getComponent<engine::SkeletonAnimation>()->state().queued(track);
  }
};

}  // namespace fighttest
