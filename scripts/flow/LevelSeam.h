// The seam between the shared level flow and the hero kits. The level
// managers, goals, hazards and enemies ask the level's hero and its level
// manager only what these two interfaces offer, whichever kit a level comes
// from; each kit's hero controller and level manager implement them. The
// shared code finds them once, when it is created, and never includes a kit's
// header: a new kit is a folder under scripts/heroes/, not a change here.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/handle.h"

// What the shared code may ask of the level's hero.
class LevelHero {
public:
  // The hero's own component: his object, transform, body and enabled switch.
  virtual engine::Component& heroComponent() = 0;
  // Starts the kit's knock-back (a hurt from the level manager).
  virtual void knockbackPlayer() = 0;
  // An enemy's blow: the kit's hit reaction.
  virtual void hitReaction() = 0;
  // Halts the hero where he stands (a goal reached, a stop zone).
  virtual void stopRun() = 0;
  // Lowers the kit's energy bar, where it has one.
  virtual void drainEnergy(float amount) = 0;
  // Sets `name` on the hero's first track, then queues `then` looping when it
  // is given.
  virtual void playAnimation(const std::string& name, bool loop, const std::string& then = {}) = 0;

protected:
  ~LevelHero() = default;
};

// What the shared code may ask of the level's manager.
class LevelFlow {
public:
  virtual engine::Component& managerComponent() = 0;
  // Takes `damage` points of health and knocks the hero back.
  virtual void HurtPlayer(int damage) = 0;
  // One death: ends the level on its single life.
  virtual void Respawn() = 0;

protected:
  ~LevelFlow() = default;
};

// A weak link to the component behind a seam interface: it reads as empty
// once that component is destroyed, like a handle.
template <class I>
class Link {
public:
  Link() = default;
  Link(I* target) { reset(target); }

  void reset(I* target = nullptr) {
    target_ = target;
    owner_.reset(target ? &componentOf(*target) : nullptr);
  }
  I* get() const { return owner_ ? target_ : nullptr; }
  I* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  // The component behind the link (null once it is gone).
  engine::Component* component() const { return owner_.get(); }

private:
  static engine::Component& componentOf(LevelHero& h) { return h.heroComponent(); }
  static engine::Component& componentOf(LevelFlow& f) { return f.managerComponent(); }

  engine::Handle<engine::Component> owner_;
  I* target_ = nullptr;
};

// The first live component of the loaded scenes that offers `I`.
template <class I>
Link<I> findLink(const engine::Engine& e) {
  return Link<I>(e.findObjectOfType<I>());
}
