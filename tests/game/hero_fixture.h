// A small level of the sword hero built in code: ground, the shipped hero
// (copied from his template, the one every level places), the HUD pieces he
// switches, the level manager with hearts and texts, the camera with its shake
// and the button relay.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/anim/skeleton_animation.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics2d.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/render/trail_renderer.h"
#include "engine/services/ad_stand_in.h"
#include "engine/services/ads.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "heroes/main/MainKit.h"
#include "heroes/main/BulletController.h"
#include "heroes/main/CameraShake.h"
#include "heroes/main/Controls.h"
#include "heroes/main/Touch.h"

namespace herotest {

// Reads the test data folder in place, without the shipped hero's files. HeroLevel does not use
// it, as it needs the merged folder of HeroContent.
inline engine::EngineOptions heroOptions() {
  engine::EngineOptions o;
  o.contentDir = std::string(GAME_TEST_DATA) + "/hero_content";
  o.headless = true;
  o.echoLog = false;
  return o;
}

// A scratch content folder: the test data with the shipped hero's template,
// skeleton and strike sound beside it.
class HeroContent {
public:
  HeroContent() {
    namespace fs = std::filesystem;
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/hero-content-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
    dir_ = tmpl;
    // The test data goes in first and the shipped files after it with overwriting on, so the
    // shipped version wins where both have a file.
    fs::copy(fs::path(GAME_TEST_DATA) / "hero_content", dir_, fs::copy_options::recursive);
    const fs::path content = fs::path(GAME_SOURCE_DIR) / "content";
    // copy_file makes no folders. Only "templates" is created here, so "skeletons" and "sounds"
    // have to come with the test data.
    fs::create_directories(dir_ / "templates");
    for (const char* f : {"templates/MainHero.json", "skeletons/raje.json", "sounds/sword.wav", "layers.json"})
      fs::copy_file(content / f, dir_ / f, fs::copy_options::overwrite_existing);
  }
  // The object owns its folder and deletes it. Copying is therefore forbidden: two copies would
  // share one folder, and the first to go would take it from the other.
  ~HeroContent() { std::filesystem::remove_all(dir_); }
  HeroContent(const HeroContent&) = delete;
  HeroContent& operator=(const HeroContent&) = delete;
  engine::EngineOptions options() const {
    engine::EngineOptions o;
    o.contentDir = dir_;
    o.headless = true;
    o.echoLog = false;
    return o;
  }

private:
  std::filesystem::path dir_;
};

// Where the hero starts: standing on the ground, or floating high in the air
// (no gravity, nothing under him).
enum class Place { Ground, Air };

// Without changes this is a hero standing still on the ground with no bullets, six points of
// health and a level manager.
struct HeroLevelOptions {
  Place place = Place::Ground;
  float movespeed = 0;  // 0: he stays where he is
  int bullets = 0;      // "Bullet Count" before the level is made
  int maxHealth = 6;
  bool camaraShek = false;
  bool withManager = true;
  const char* scene = nullptr;  // a build-list scene to load first (for scene switches)
};

// The public pointers are borrowed from the engine and are valid only while this object lives. The
// constructor builds and connects everything but, unless a scene is named, runs no frame, so a
// test can still change settings before the first start.
class HeroLevel {
public:
  explicit HeroLevel(HeroLevelOptions opt = {}) : engine_(std::make_unique<engine::Engine>(content_.options())) {
    engine::Engine& e = *engine_;
    // Old lines are dropped so that the error text further down holds only what this level logged.
    engine::Log::clear();
    // Must come before the BulletController is made, since that reads the key when it is created
    // and not at its first frame.
    e.prefs().setInt("Bullet Count", opt.bullets);
    // Loaded before the level's own objects are made, so that those are added to the running
    // scene.
    if (opt.scene) {
      e.loadScene(opt.scene);
      e.runFrames(1);
    }

    ground = &e.createObject("Ground");
    ground->setTag("Ground");
    ground->setLayer(e.layerIndex("Ground"));
    // The box is one unit high and centred at -0.5, so its surface lies at y = 0, the height at
    // which the hero is placed.
    ground->transform().setPosition({0, -0.5f, 0});
    ground->addComponent<engine::BoxCollider2D>().setSize({400, 1});

    camera = &e.createObject("Main Camera");
    camera->setTag("MainCamera");
    camera->transform().setPosition({0, 1, -10});
    camera->addComponent<engine::Camera>();
    shake = &camera->addComponent<CameraShake>();

    hud = &e.createObject("Hud");
    auto hudObject = [&](const std::string& name) { return &e.createObject(name, hud); };
    jumpBtn = hudObject("Jump");
    attackBtn1 = hudObject("Attack1");
    bulletBtn = hudObject("Bullet");
    pauseBtn = hudObject("Pause");
    playBtn = hudObject("Play");
    pausePage = hudObject("PausePage");
    howtoPage = hudObject("HowTo");
    energy = &hudObject("Energy")->addComponent<engine::Image>();
    Object* bullets = hudObject("Bullets");
    bulletText = &bullets->addComponent<engine::Text>();
    bulletCounter = &bullets->addComponent<BulletController>();

    bool air = opt.place == Place::Air;
    // In the air he starts at y = 40, and his gravity is switched off below so that he stays there
    // for as long as a test runs.
    hero = e.instantiate("MainHero", {0, air ? 40.0f : 0.0f, 0}, engine::Quat{});
    // A template that does not build gives null. The log is put into the exception, so the failing
    // test names the cause instead of crashing on the next line. The engine and the scratch folder
    // are still released, as both members are complete by then.
    if (!hero) {
      std::string log;
      for (auto& l : engine::Log::lines()) log += "\n" + l.text;
      throw std::runtime_error("the hero template does not build:" + log);
    }
    hero->setName("Hero");
    body = hero->getComponent<engine::Body2D>();
    if (air) body->setGravityScale(0);
    skeleton = hero->getComponent<engine::SkeletonAnimation>();
    sound = hero->getComponent<engine::AudioSource>();
    // The result of find is used unchecked, so the template must contain each name asked for
    // below; a renamed part has to be renamed here too.
    auto child = [&](const char* name) { return &hero->transform().find(name)->object(); };
    trail = child("Trail")->getComponent<engine::TrailRenderer>();
    feet = child("GroundCheck");
    playerhit = child("SwordHit");
    playerhit2 = child("RangedHit");
    enmmyhit = child("HeroBody");
    hitover = child("HitOver");

    // A template cannot point at objects of a level, so the HUD pieces are connected by hand. This
    // has to happen before the first frame, because the hero already uses them at his start, for
    // instance to hide the bullet button when the count is 0.
    controls = hero->getComponent<Controls>();
    Controls& c = *controls;
    c.movespeed = opt.movespeed;
    c.CamaraShek = opt.camaraShek;
    c.yakıtresmi = energy;
    c.playPauseBtn1 = pauseBtn;
    c.playBtn1 = playBtn;
    c.PausePage = pausePage;
    c.howtopage = howtoPage;
    c.bulletButton = bulletBtn;
    c.attack_btn1 = attackBtn1;
    c.jump_btn = jumpBtn;

    touch = hero->getComponent<Touch>();

    // Without the manager its pointer, the hearts, both texts, the game over page and the coin
    // sound stay null, so a test with withManager off must not touch them.
    if (opt.withManager) {
      Object* m = &e.createObject("LevelManager");
      manager = &m->addComponent<LevelManager>();
      for (int i = 0; i < 3; ++i) {
        hearts[i] = &hudObject("Heart" + std::to_string(i + 1))->addComponent<engine::Image>();
        hearts[i]->setSprite(sprite("heart_full"));
      }
      coinText = &hudObject("Coins")->addComponent<engine::Text>();
      liveText = &hudObject("Lives")->addComponent<engine::Text>();
      liveText->text = "Lives x 1";
      gameOver = hudObject("GameOver");
      gameOver->setActive(false);
      coinSound = &m->addComponent<engine::AudioSource>();
      // Kept from playing by itself at the start, so a coin sound that is heard comes from the
      // game's own code.
      coinSound->playOnAwake = false;
      coinSound->clip = {"coin", e.asset<engine::AudioClip>("coin")};
      LevelManager& lm = *manager;
      lm.maxHealth = opt.maxHealth;
      lm.heart1 = hearts[0];
      lm.heart2 = hearts[1];
      lm.heart3 = hearts[2];
      lm.HeartFull = sprite("heart_full");
      lm.HeartHalf = sprite("heart_half");
      lm.HeartEmpty = sprite("heart_empty");
      lm.coinText = coinText;
      lm.liveText = liveText;
      lm.gameOverScreen = gameOver;
      lm.coinSound = coinSound;
    }
  }

  engine::Engine& eng() { return *engine_; }
  engine::AdStandIn& ads() { return engine::Ads::of(*engine_)->standIn(); }
  engine::Audio& audio() { return *engine::Audio::of(*engine_); }

  engine::Asset<engine::Sprite> sprite(const std::string& name) {
    return {name, engine_->asset<engine::Sprite>(name)};
  }

  // Lets the hero start and settle on the ground.
  void settle(int frames = 10) { engine_->runFrames(frames); }

  // Gives the animation on track 0, or an empty string when nothing plays there, so a test can
  // compare it without a null check.
  std::string animation() {
    auto cur = skeleton->state().current(0);
    return cur ? cur->animation : std::string();
  }
  std::vector<std::string> queued() { return skeleton->state().queued(0); }

  // A HUD object or a part of the hero, by name, shown or not.
  engine::Object* part(const std::string& name) {
    // The HUD is searched before the hero, so a HUD object wins if both have a child of that name.
    // The result is null if neither has one.
    if (auto* t = hud->transform().find(name)) return &t->object();
    if (auto* t = hero->transform().find(name)) return &t->object();
    return nullptr;
  }

  using Object = engine::Object;
  Object* ground = nullptr;
  Object* camera = nullptr;
  CameraShake* shake = nullptr;
  Object* hud = nullptr;
  Object* jumpBtn = nullptr;
  Object* attackBtn1 = nullptr;
  Object* bulletBtn = nullptr;
  Object* pauseBtn = nullptr;
  Object* playBtn = nullptr;
  Object* pausePage = nullptr;
  Object* howtoPage = nullptr;
  engine::Image* energy = nullptr;
  engine::Text* bulletText = nullptr;
  BulletController* bulletCounter = nullptr;
  Object* hero = nullptr;
  engine::Body2D* body = nullptr;
  engine::SkeletonAnimation* skeleton = nullptr;
  engine::AudioSource* sound = nullptr;
  engine::TrailRenderer* trail = nullptr;
  Object* feet = nullptr;
  Object* playerhit = nullptr;
  Object* playerhit2 = nullptr;
  Object* enmmyhit = nullptr;
  Object* hitover = nullptr;
  Controls* controls = nullptr;
  Touch* touch = nullptr;
  LevelManager* manager = nullptr;
  engine::Image* hearts[3] = {nullptr, nullptr, nullptr};
  engine::Text* coinText = nullptr;
  engine::Text* liveText = nullptr;
  Object* gameOver = nullptr;
  engine::AudioSource* coinSound = nullptr;

private:
  // The order of these two matters. The folder must exist before the engine is built from its
  // options, and as members are destroyed in reverse, the engine is gone before its folder is
  // deleted.
  HeroContent content_;
  std::unique_ptr<engine::Engine> engine_;
};

}  // namespace herotest
