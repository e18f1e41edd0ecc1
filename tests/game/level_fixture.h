// A headless engine over a content folder of its own: the real hero skeleton
// and two sounds copied in, a small build list, and scenes and templates that
// each test writes as JSON. The statics that the game's classes keep across
// scenes start afresh with every engine, so tests do not leak into one another.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "heroes/main/Controls.h"
#include "persistence/save_test_support.h"
#include "progress/CoinController.h"
#include "progress/CurrentLevel.h"

namespace leveltest {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// The scenes a level can lead to. "Level1.4" is left out on purpose: the
// third level's goal names it before it exists.
inline Json buildList() {
  return Json::array({"MainMenu", "World1", "Level1.1", "Level1.2", "Level1.3", "Level1.9", "Level1.10", "Kid1.1"});
}

// The main kit's hero, from the template every level places, standing still
// and weightless so that a test moves him where it wants him.
inline Json hero(engine::Vec2 at = {0, 0}) {
  return {{"template", "MainHero"},
          {"name", "Hero"},
          {"position", {at.x, at.y, 0}},
          {"fields", {{"Controls", {{"movespeed", 0}}}, {"Body2D", {{"gravityScale", 0}}}}}};
}

// A trigger zone at `at` carrying `component` (with its fields).
inline Json zone(const std::string& name, engine::Vec2 at, Json component, engine::Vec2 size = {1, 1}) {
  return {{"name", name},
          {"position", {at.x, at.y, 0}},
          {"components", {{{"type", "BoxCollider2D"}, {"isTrigger", true}, {"size", {size.x, size.y}}}, component}}};
}

class LevelFixture : public ::testing::Test {
protected:
  LevelFixture() : pass_(savetest::vectorPassphrase()) {
    char tmpl[] = "/tmp/level-test-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
    dir_ = tmpl;
    for (const char* sub : {"scenes", "templates", "skeletons", "sounds"}) fs::create_directories(dir_ / sub);
    const fs::path content = fs::path(GAME_SOURCE_DIR) / "content";
    fs::copy_file(content / "skeletons" / "raje.json", dir_ / "skeletons" / "raje.json");
    for (const char* clip : {"blade.wav", "flue.wav", "sword.wav"})
      fs::copy_file(content / "sounds" / clip, dir_ / "sounds" / clip);
    fs::copy_file(content / "templates" / "MainHero.json", dir_ / "templates" / "MainHero.json");
    fs::copy_file(content / "layers.json", dir_ / "layers.json");
    write(dir_ / "build.json", {{"scenes", buildList()}});
    write(dir_ / "config.json",
          {{"ads",
            {{"interstitialAdUnitId", "test/interstitial"},
             {"standIn", {{"fill", true}, {"loadSeconds", 0.05}, {"end", "finished"}}}}}});
    writeTemplate("Boom", {{"name", "Boom"}});
    writeTemplate("Soldier", {{"name", "Soldier"}});
    writeTemplate("Hound", {{"name", "Hound"}});

    engine::Random::seed(7);
    engine::Log::clear();
    eng_ = std::make_unique<engine::Engine>(engine::EngineOptions{dir_, true, false});
  }
  ~LevelFixture() override {
    eng_.reset();
    fs::remove_all(dir_);
  }

  engine::Engine& eng() { return *eng_; }
  engine::Prefs& prefs() { return eng_->prefs(); }

  static void write(const fs::path& file, const Json& j) { std::ofstream(file) << j.dump(2); }
  void writeTemplate(const std::string& name, const Json& object) { write(dir_ / "templates" / (name + ".json"), object); }
  void writeScene(const std::string& name, const Json& objects) {
    write(dir_ / "scenes" / (name + ".json"), {{"name", name}, {"objects", objects}});
  }
  // Writes the scene and makes it the active one at once.
  void load(const std::string& name, const Json& objects) {
    writeScene(name, objects);
    if (eng().loadSceneFile(dir_ / "scenes" / (name + ".json"))) return;
    std::string log;
    for (auto& l : engine::Log::lines()) log += l.text + "\n";
    FAIL() << name << " does not load:\n" << log;
  }

  engine::Object& object(const std::string& path) {
    engine::Object* o = eng().find(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
  }
  template <class T>
  T& component(const std::string& path) {
    T* c = object(path).getComponent<T>();
    if (!c) throw std::runtime_error("no such component on " + path);
    return *c;
  }

  // Tells `c` that `other` entered its trigger, as the physics step would.
  static void enter(engine::Component& c, engine::Object& other) {
    engine::Contact2D contact;
    contact.object = &other;
    c.onTriggerEnter2D(contact);
  }
  // A plain object with a tag, to bump into triggers.
  engine::Object& tagged(const std::string& tag) {
    engine::Object& o = eng().createObject("Visitor-" + tag);
    o.setTag(tag);
    return o;
  }
  int countNamed(const std::string& name) const {
    int n = 0;
    eng_->forEachObject([&](engine::Object& o) {
      if (o.name() == name && !o.destroyRequested()) ++n;
    });
    return n;
  }

  savetest::PassphraseScope pass_;
  fs::path dir_;
  std::unique_ptr<engine::Engine> eng_;
};

}  // namespace leveltest
