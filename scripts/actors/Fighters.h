// The enemy fighters of the sword-fighting kits: foot soldiers, hounds, bats
// and crocodiles. An attacker hurts the hero when his body enters the enemy's
// trigger; a death member kills the enemy when the hero's blade enters it
// (sound, death animation, colliders and companions switched off, the object
// removed a little later). Fighters have no hit points: one blow kills, every
// touch hurts. Two class templates over member tables; each member is a type
// of its own in the registry. They reach the hero and the level manager only
// through the level seam, and only the level manager of their own kit.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "flow/LevelSeam.h"

namespace engine {
class AudioSource;
class SkeletonAnimation;
}  // namespace engine

namespace fighters {

// How an attacker swings when it strikes.
enum class Swing {
  Once,         // set the attack once on track 0, then queue the idle looping
  LoopTrack0,   // queue the attack looping on track 0
  LoopTrack1,   // queue the attack looping on track 1, over the idle
};

// When a death member plays its death sound.
enum class DeathSound { None, OnContact, AtDieStart };

// What a death does to the object's colliders.
enum Colliders : unsigned {
  Unchanged = 0,
  FirstSolid = 1u << 0,
  FirstOff = 1u << 1,
  EdgesAndBoxesSolid = 1u << 2,
  CirclesSolid = 1u << 3,
  CapsulesAndCirclesSolidOff = 1u << 4,
};

// Which of the hero's blades kill.
enum Blades : unsigned { Hit = 1u << 0, Hit2 = 1u << 1 };

// When the contact handling of a death member runs its steps.
enum class DeathOrder {
  Main,      // sound, Die, animation, colliders, companions
  Defender,  // Die, animation, colliders, companions
  Patta,     // first collider solid, sound, Die, animation, colliders, companions
};

}  // namespace fighters

template <class Member>
class Attacker : public engine::Component {
public:
  engine::Handle<engine::AudioSource> rajahitsound;
  int32_t damageToGive = 0;

  void onCreate() override;
  void onTriggerEnter2D(const engine::Contact2D& contact) override;

  LevelFlow* levelManager() const { return thelevelManager.get(); }

private:
  Link<LevelFlow> thelevelManager;
  Link<LevelHero> hero;
  engine::Handle<engine::SkeletonAnimation> skeletonAnimation;
};

template <class Member>
class Death : public engine::Component {
public:
  engine::Handle<engine::AudioSource> EndSound;

  void onCreate() override;
  void onTriggerEnter2D(const engine::Contact2D& contact) override;
  void onDisable() override;

  engine::Routine Die();

  bool dying() const { return dyingSince; }

private:
  void playSound();

  engine::Handle<engine::SkeletonAnimation> skeletonAnimation;
  bool dyingSince = false;
};

// The attacker members.
#define FIGHTER_ATTACKER(Class, Manager, Idle, Attack, SwingKind, Sound)       \
  struct Class##Member {                                                       \
    static constexpr const char* name = #Class;                                \
    static constexpr const char* manager = Manager;                            \
    static constexpr const char* idle = Idle;                                  \
    static constexpr const char* attack = Attack;                              \
    static constexpr fighters::Swing swing = fighters::Swing::SwingKind;       \
    static constexpr bool hasSound = Sound;                                    \
  };                                                                           \
  using Class = Attacker<Class##Member>;

FIGHTER_ATTACKER(villan1, "LevelManager", "Vil sword stand", "Vil sword attack", Once, true)
FIGHTER_ATTACKER(villan2, "LevelManager", "Vil bhala stand", "Vil bhala attack", Once, true)
FIGHTER_ATTACKER(villandervo1, "LevelManager3", "Vil bhala run", "Vil bhala attack", LoopTrack0, false)
FIGHTER_ATTACKER(villandervo2, "LevelManager3", "Vil sword run", "Vil sword attack", LoopTrack0, false)
FIGHTER_ATTACKER(villan1PL, "LevelManager4", "Vil sword stand", "Vil sword attack", Once, true)
FIGHTER_ATTACKER(villandervo1PL, "LevelManager4", "Vil sword stand", "Vil sword attack", LoopTrack1, false)
FIGHTER_ATTACKER(villanRunPL, "LevelManager4", "Vil sword run", "Vil sword attack", LoopTrack1, false)
FIGHTER_ATTACKER(villanHoundPL, "LevelManager4", "Hound Run", "Hound Attack", LoopTrack1, false)
FIGHTER_ATTACKER(villanBat1PL1, "LevelManager4", "Fly", "Attack", LoopTrack1, false)
FIGHTER_ATTACKER(villanCrocPL, "LevelManager4", "Crock attack", "Crock attack", LoopTrack1, false)
#undef FIGHTER_ATTACKER

// The death members. Companions are named by their registered type names,
// switched off in the listed order; a companion the object lacks is skipped.
#define FIGHTER_DEATH(Class, KilledBy, Idle, DeathAnim, Wait, Sound, Order, ColliderChanges, ...) \
  struct Class##Member {                                                                         \
    static constexpr const char* name = #Class;                                                  \
    static constexpr unsigned blades = KilledBy;                                                 \
    static constexpr const char* idle = Idle;                                                    \
    static constexpr const char* death = DeathAnim;                                              \
    static constexpr double wait = Wait;                                                         \
    static constexpr fighters::DeathSound sound = fighters::DeathSound::Sound;                   \
    static constexpr fighters::DeathOrder order = fighters::DeathOrder::Order;                   \
    static constexpr unsigned colliders = ColliderChanges;                                       \
    static constexpr const char* companions[] = {__VA_ARGS__};                                   \
  };                                                                                             \
  using Class = Death<Class##Member>;

namespace fighters {
constexpr unsigned kBoth = Hit | Hit2;
constexpr unsigned kFirstSolidOff = FirstSolid | FirstOff;
}  // namespace fighters

FIGHTER_DEATH(villanEnd, fighters::kBoth, "Vil sword stand", "Vil sword hit", 4, OnContact, Main,
              fighters::kFirstSolidOff, "villan1")
FIGHTER_DEATH(villanEnd2, fighters::kBoth, "Vil bhala stand", "Vil bhala hit", 4, OnContact, Main,
              fighters::kFirstSolidOff, "villan2")
FIGHTER_DEATH(villandervoEnd1, fighters::Hit, nullptr, "Vil bhala hit", 1.9, None, Defender, fighters::kFirstSolidOff,
              "villandervo1")
FIGHTER_DEATH(villandervoEnd1New, fighters::Hit, nullptr, "Vil bhala hit", 1.9, None, Defender, fighters::Unchanged,
              nullptr)
FIGHTER_DEATH(villandervoEnd2, fighters::Hit2, nullptr, "Vil sword hit", 1.9, None, Defender, fighters::kFirstSolidOff,
              "villandervo2")
FIGHTER_DEATH(villandervoEnd3, fighters::Hit, nullptr, "Vil bhala hit", 0.75, AtDieStart, Defender,
              fighters::kFirstSolidOff, "villandervo1", "villandervoEnd1")
FIGHTER_DEATH(villandervoEnd4, fighters::Hit, nullptr, "Vil sword hit", 0.75, AtDieStart, Defender,
              fighters::kFirstSolidOff, "villandervo1", "villandervoEnd1")
FIGHTER_DEATH(villanEndPL, fighters::Hit, "Vil sword stand", "Vil sword hit", 0.9, OnContact, Patta,
              fighters::kFirstSolidOff | fighters::EdgesAndBoxesSolid, "EnmmyMoveLeft", "villandervo1PL")
FIGHTER_DEATH(villanRunEndPL, fighters::Hit, "Vil sword run", "Vil sword hit", 0.7, OnContact, Patta,
              fighters::kFirstSolidOff | fighters::CirclesSolid, "EnmmyMoveLeft", "villanEndPL", "villandervo1PL")
FIGHTER_DEATH(HoundEndPL, fighters::Hit, "Hound Run", "Hound Die", 0.5, OnContact, Patta,
              fighters::FirstSolid | fighters::CapsulesAndCirclesSolidOff, "EnmmyMoveLeft", "villanEndPL",
              "villandervo1PL")
FIGHTER_DEATH(BatEndPL1, fighters::Hit, "Fly", "Hit", 0.4, OnContact, Patta, fighters::kFirstSolidOff,
              "EnmmyMoveLeft", "villanEndPL", "villandervo1PL")
FIGHTER_DEATH(CrockEndPL, fighters::Hit, "Crock run", "Crock die", 0.9, OnContact, Patta, fighters::kFirstSolidOff,
              "EnmmyMoveLeft", "villanEndPL", "villandervo1PL")
#undef FIGHTER_DEATH

// A marker that no code looks for.
class DervoVilan : public engine::Component {};
