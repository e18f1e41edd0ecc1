/*
 * Runs an archery level from onUpdate: it fits the camera, counts new hits, refreshes the HUD
 * where a number changed, then checks for a win and, failing that, for empty bows. Both outcomes
 * meet in End, which puts the range away, shows the page and stops time; ending_ lets that happen
 * only once. Bows of four types are read through one BowState, and targets are found through the
 * shared ObjectsPooler, so hits are counted only while a pool exists.
 */
#include "archery/ArcheryRange.h"

#include <algorithm>
#include <cmath>

#include "archery/Bows.h"
#include "archery/ObjectsPooler.h"
#include "archery/RotateArrow.h"
#include "archery/Target.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics3d.h"
#include "engine/render/camera.h"
#include "engine/ui/text.h"

ArcheryRange* ArcheryRange::instance = nullptr;

namespace {
engine::Registration<ArcheryRange> registration("ArcheryRange", [](auto& t) { ArcheryRange::describe(t); });

struct BowState {
  engine::Component* bow = nullptr;
  int quiver = 0;
  int loaded = 0;
};

template <class B>
bool readBow(const engine::Object& o, BowState& s) {
  if (auto* b = o.getComponent<B>()) {
    s = {b, b->arrows, b->LoadedArrows()};
    return true;
  }
  return false;
}

BowState bowState(const engine::Object& o) {
  BowState s;
  // The chain stops at the first bow type the object has; with none of them, s keeps its null bow
  // and zero counts.
  readBow<SingleArrow>(o, s) || readBow<MultipleArrow>(o, s) || readBow<TripleArrow>(o, s) || readBow<BowArrow>(o, s);
  return s;
}

void show(const engine::Handle<engine::Object>& page, bool on) {
  if (page) page->setActive(on);
}
}  // namespace

void ArcheryRange::onCreate() {
  instance = this;
  // The placed z is kept as the nearest the camera may come; FitCamera measures from it, not from
  // its own last result.
  if (rangeCamera) baseCameraZ_ = rangeCamera->transform().position().z;
}

void ArcheryRange::onDestroy() {
  // Cleared only if still its own, so destroying an older range does not wipe out a newer one's
  // entry.
  if (instance == this) instance = nullptr;
}

void ArcheryRange::onStart() {
  show(winPage, false);
  show(losePage, false);
  show(pausePage, false);
  show(howToPage, false);
}

// The first active bow in the list decides; a negative count is shown as 0.
int ArcheryRange::Quiver() const {
  for (const auto& b : bows)
    if (b && b->activeInHierarchy()) return std::max(0, bowState(*b).quiver);
  return 0;
}

bool ArcheryRange::AllBowsEmpty() const {
  for (const auto& b : bows) {
    if (!b) continue;
    BowState s = bowState(*b);
    // An arrow still on the string counts, so a quiver of 0 with one loaded is not yet empty.
    // Entries without a known bow are passed over, and a list with no usable bow counts as empty.
    if (s.bow && (s.quiver > 0 || s.loaded > 0)) return false;
  }
  return true;
}

bool ArcheryRange::pauseForFocusLoss() {
  if (!pausePage || won_ || lost_) return false;
  Pause();
  return true;
}

void ArcheryRange::Pause() {
  // Once the level is decided, the result page stays alone and Pause leaves the stopped clock to
  // it.
  if (won_ || lost_) return;
  show(pausePage, true);
  engine().setTimeScale(0);
}

void ArcheryRange::Resume() {
  show(pausePage, false);
  engine().setTimeScale(1);
}

void ArcheryRange::HowTo() {
  if (won_ || lost_) return;
  show(howToPage, true);
  engine().setTimeScale(0);
}

void ArcheryRange::CloseHowTo() {
  show(howToPage, false);
  engine().setTimeScale(1);
}

void ArcheryRange::CountHits() {
  ObjectsPooler* pool = ObjectsPooler::instance;
  if (!pool) return;
  if (pool->PooledCount() != poolSeen_) {
    // The pool grew (or is seen for the first time): watch its targets.
    poolSeen_ = pool->PooledCount();
    std::vector<Watched> next;
    for (engine::Object* o : pool->PooledObjects()) {
      auto* t = o->getComponent<Target>();
      if (!t) continue;
      bool counted = false;
      // Flags are carried over by target, or one already down would score again when the pool
      // grows.
      for (const auto& w : targets_)
        if (w.target.get() == t) counted = w.counted;
      next.push_back({engine::Handle<Target>(t), counted});
    }
    targets_ = std::move(next);
  }
  for (auto& w : targets_) {
    Target* t = w.target.get();
    if (!t) continue;
    if (!t->object().activeInHierarchy()) {
      // A target that has gone inactive is released, so it can score again when the pool brings it
      // back.
      w.counted = false;
      continue;
    }
    // The flag makes a target count once, though it may stay loose for many frames.
    if (!w.counted && t->KnockedLoose()) {
      w.counted = true;
      ++score_;
      // Knocked back and spinning as it drops, so that the hit shows.
      if (auto* body = t->getComponent<engine::Body3D>()) {
        body->addVelocityChange({1.6f, 1.2f, 0});
        body->setAngularVelocity({0.4f, 0, -3.5f});
      }
    }
  }
}

void ArcheryRange::ShowText(const engine::Handle<engine::Object>& where, const std::string& s) {
  if (!where) return;
  if (auto* t = where->getComponent<engine::Text>()) t->text = s;
}

void ArcheryRange::FitCamera() {
  if (!rangeCamera || rangeHalfWidth <= 0) return;
  auto* cam = rangeCamera->getComponent<engine::Camera>();
  if (!cam || cam->orthographic) return;
  float aspect = cam->aspect();
  if (aspect == fittedAspect_) return;
  fittedAspect_ = aspect;
  // Far enough back that the range's width fits, never nearer than placed.
  float tanHalf = std::tan(cam->fieldOfView * 0.5f * engine::kDegToRad);
  // Half the visible width at distance d is d * tanHalf * aspect, solved here for d. With a half
  // width of 6, a 90 degree field and an aspect of 0.5, that is 12, so a camera placed at z -10
  // moves to -12; at an aspect of 1 it needs only 6 and stays at -10.
  float need = rangeHalfWidth / std::max(tanHalf * aspect, 1e-3f);
  engine::Vec3 p = rangeCamera->transform().position();
  p.z = std::min(baseCameraZ_, -need);
  rangeCamera->transform().setPosition(p);
}

void ArcheryRange::onUpdate() {
  FitCamera();
  CountHits();
  // The shown values start at -1, so the first update writes the text even for 0.
  if (score_ != shownScore_) {
    shownScore_ = score_;
    ShowText(scoreText, "Hits " + std::to_string(score_) + " / " + std::to_string(targetsToWin));
  }
  int q = Quiver();
  if (q != shownQuiver_) {
    shownQuiver_ = q;
    ShowText(quiverText, "Arrows " + std::to_string(q));
  }
  // Placed after the counting and the HUD, so further hits still show during the win delay.
  if (ending_) return;
  // Tested before the empty bows, so a last arrow that brings down the deciding target wins.
  if (score_ >= targetsToWin) {
    ending_ = true;
    startRoutine(EndAfter(winDelay, true), "EndAfter");
    return;
  }
  if (AllBowsEmpty()) {
    // Scaled time, so the grace period stands still while a page has paused the game.
    emptyFor_ += time().deltaTime;
    if (emptyFor_ >= lastArrowGrace) {
      ending_ = true;
      End(losePage, false);
    }
  } else {
    // An arrow back in any bow starts the grace period afresh.
    emptyFor_ = 0;
  }
}

engine::Routine ArcheryRange::EndAfter(float seconds, bool win) {
  co_await engine::wait(seconds);
  End(win ? winPage : losePage, win);
}

// The outcome flag goes up first, which makes Pause and HowTo refuse from here on.
void ArcheryRange::End(const engine::Handle<engine::Object>& page, bool win) {
  (win ? won_ : lost_) = true;
  // The range is put away: the bows hand their loaded arrows back, and every
  // arrow not stuck in a target goes back to the pool (or, if it was a
  // fresh copy of its own, away).
  for (const auto& b : bows)
    if (b)
      if (engine::Component* bow = bowState(*b).bow) bow->setEnabled(false);
  ObjectsPooler* pool = ObjectsPooler::instance;
  for (RotateArrow* a : engine().findObjectsOfType<RotateArrow>()) {
    // Arrows that have hit something are left where they are.
    if (a->CollisionOccurred()) continue;
    if (pool && pool->Owns(a->object())) pool->ReturnToPool(a->object());
    else engine().destroy(&a->object());
  }
  show(pausePage, false);
  show(howToPage, false);
  if (!win)
    ShowText(loseMessage, "Out of arrows with " + std::to_string(score_) + " of " + std::to_string(targetsToWin) +
                              " targets down.");
  show(page, true);
  engine::Log::info(win ? "range cleared" : "the quiver is empty");
  engine().setTimeScale(0);
}
