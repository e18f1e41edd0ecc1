// A small level of the sword hero built in code: ground, the hero with his
// strike and body objects, the HUD pieces he switches, the level manager with
// hearts and texts, the camera with its shake and the button relay.
#pragma once

#include <memory>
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

inline engine::EngineOptions heroOptions() {
  engine::EngineOptions o;
  o.contentDir = std::string(GAME_TEST_DATA) + "/hero_content";
  o.headless = true;
  o.echoLog = false;
  return o;
}

// Where the hero starts: standing on the ground, or floating high in the air
// (no gravity, nothing under him).
enum class Place { Ground, Air };

struct HeroLevelOptions {
  Place place = Place::Ground;
  float movespeed = 0;  // 0: he stays where he is
  int bullets = 0;      // "Bullet Count" before the level is made
  int maxHealth = 6;
  bool camaraShek = false;
  bool withManager = true;
  const char* scene = nullptr;  // a build-list scene to load first (for scene switches)
};

class HeroLevel {
public:
  explicit HeroLevel(HeroLevelOptions opt = {}) : engine_(std::make_unique<engine::Engine>(heroOptions())) {
    engine::Engine& e = *engine_;
    engine::Log::clear();
    e.prefs().setInt("Bullet Count", opt.bullets);
    if (opt.scene) {
      e.loadScene(opt.scene);
      e.runFrames(1);
    }

    ground = &e.createObject("Ground");
    ground->setTag("Ground");
    ground->setLayer(e.layerIndex("Ground"));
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

    hero = &e.createObject("Hero");
    hero->setTag("Player");
    hero->setLayer(e.layerIndex("Player"));
    bool air = opt.place == Place::Air;
    hero->transform().setPosition({0, air ? 40.0f : 0.0f, 0});
    body = &hero->addComponent<engine::Body2D>();
    body->setFreezeRotation(true);
    if (air) body->setGravityScale(0);
    auto& box = hero->addComponent<engine::BoxCollider2D>();
    box.setSize({0.8f, 1.8f});
    box.setOffset({0, 0.9f});
    skeleton = &hero->addComponent<engine::SkeletonAnimation>();
    skeleton->animation = "Raje Run";
    skeleton->setSkeleton("hero");
    sound = &hero->addComponent<engine::AudioSource>();
    sound->playOnAwake = false;
    sound->clip = {"strike", e.asset<engine::AudioClip>("strike")};
    trail = &hero->addComponent<engine::TrailRenderer>();

    feet = &e.createObject("GroundCheck", hero);
    playerhit = &e.createObject("Sword", hero);
    playerhit2 = &e.createObject("Ranged", hero);
    enmmyhit = &e.createObject("Body", hero);
    hitover = &e.createObject("HitOver", hero);
    playerhit->setActive(false);
    playerhit2->setActive(false);

    controls = &hero->addComponent<Controls>();
    Controls& c = *controls;
    c.movespeed = opt.movespeed;
    c.jumpheight = 8;
    c.knockbackForce = 4;
    c.knockbackLength = 0.3f;
    c.groundCheck = &feet->transform();
    c.groundCheckRadius = 0.2f;
    c.whatIsGround.bits = 1u << e.layerIndex("Ground");
    c.CamaraShek = opt.camaraShek;
    c.yakıtresmi = energy;
    c.playPauseBtn1 = pauseBtn;
    c.playBtn1 = playBtn;
    c.PausePage = pausePage;
    c.howtopage = howtoPage;
    c.trail = trail;
    c.playerhit = playerhit;
    c.Enmmyhit = enmmyhit;
    c.playerhit2 = playerhit2;
    c.bulletButton = bulletBtn;
    c.hitoverPlayer = hitover;
    c.attack_btn1 = attackBtn1;
    c.jump_btn = jumpBtn;

    touch = &e.createObject("Touch").addComponent<Touch>();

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

  std::string animation() {
    auto cur = skeleton->state().current(0);
    return cur ? cur->animation : std::string();
  }
  std::vector<std::string> queued() { return skeleton->state().queued(0); }

  // A HUD object or a part of the hero, by name, shown or not.
  engine::Object* part(const std::string& name) {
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
  std::unique_ptr<engine::Engine> engine_;
};

}  // namespace herotest
