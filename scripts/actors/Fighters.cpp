/*
 * Implements both fighter templates and registers their members. An attacker finds its skeleton,
 * its kit's level manager and the hero at creation, then on each touch deals damage, plays its
 * sound if it has one, asks for the hero's reaction and swings. A death member answers a blade by
 * starting the timed removal, playing the death animation, changing colliders and switching off
 * companions. What differs between members is read from the tables in the header, much of it at
 * compile time.
 */
#include "actors/Fighters.h"

#include <string>

#include "engine/anim/skeleton_animation.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/physics/physics2d.h"

namespace {

// Either name may be null, as the idle of villandervoEnd1 is; a null name is skipped rather than
// demanded of the skeleton.
void requireNamed(engine::Component& c, engine::BindContext& ctx, const char* a, const char* b) {
  if (a) engine::requireAnimations(c, ctx, {a});
  if (b) engine::requireAnimations(c, ctx, {b});
}

// The stored value is inverted from what the key suggests: 0 means sound is on.
bool soundOn(engine::Component& c) { return c.prefs().getInt("SoundBoolean") == 0; }

}  // namespace

// ---------------------------------------------------------------- attackers

template <class Member>
void Attacker<Member>::onCreate() {
  skeletonAnimation = getComponent<engine::SkeletonAnimation>();
  if (skeletonAnimation && Member::idle) skeletonAnimation->state().addAnimation(0, Member::idle, true, 0);
  // The one manager of this fighter's own kit; another kit's is not his.
  for (LevelFlow* flow : engine().template findObjectsOfType<LevelFlow>()) {
    // The match is on the registered type name, so villan1 takes "LevelManager" and passes over
    // "LevelManager3". With no match the link stays empty and a touch costs no health, though the
    // swing still plays.
    if (flow->managerComponent().typeName() == Member::manager) {
      thelevelManager.reset(flow);
      break;
    }
  }
  hero = findLink<LevelHero>(engine());
}

template <class Member>
void Attacker<Member>::onTriggerEnter2D(const engine::Contact2D& contact) {
  if (!contact.compareTag("PlayerEnmmyhit")) return;
  if (thelevelManager) thelevelManager->HurtPlayer(damageToGive);
  // Members declared without sound do not register the rajahitsound field either, so this block is
  // compiled out for them.
  if constexpr (Member::hasSound) {
    if (rajahitsound && soundOn(*this)) rajahitsound->play();
  }
  if (hero) hero->hitReaction();
  if (!skeletonAnimation) return;
  auto& state = skeletonAnimation->state();
  // Once interrupts track 0 and queues the idle to return to. LoopTrack0 waits behind what track 0
  // is already playing, and no idle is queued after it. LoopTrack1 leaves track 0 running
  // underneath.
  switch (Member::swing) {
    case fighters::Swing::Once:
      state.setAnimation(0, Member::attack, false);
      state.addAnimation(0, Member::idle, true, 0);
      break;
    case fighters::Swing::LoopTrack0:
      state.addAnimation(0, Member::attack, true, 0);
      break;
    case fighters::Swing::LoopTrack1:
      state.addAnimation(1, Member::attack, true, 0);
      break;
  }
}

// ---------------------------------------------------------------- deaths

template <class Member>
void Death<Member>::onCreate() {
  skeletonAnimation = getComponent<engine::SkeletonAnimation>();
  if (skeletonAnimation && Member::idle) skeletonAnimation->state().addAnimation(0, Member::idle, true, 0);
}

template <class Member>
void Death<Member>::playSound() {
  if (EndSound && soundOn(*this)) EndSound->play();
}

template <class Member>
void Death<Member>::onTriggerEnter2D(const engine::Contact2D& contact) {
  // Each bit admits one tag. villanEnd has both bits (1 | 2 = 3) and dies by either blade;
  // villandervoEnd2 has just Hit2, so 2 & 1 = 0 and "PlayerHit" is ignored.
  const bool byHit = (Member::blades & fighters::Hit) && contact.compareTag("PlayerHit");
  const bool byHit2 = (Member::blades & fighters::Hit2) && contact.compareTag("PlayerHit2");
  if (!byHit && !byHit2) return;

  auto* first = getComponent<engine::Collider2D>();
  constexpr unsigned changes = Member::colliders;
  // Patta members turn the first collider solid ahead of the sound and the routine. The same bit
  // is applied again below, which leaves the collider as it is.
  if constexpr (Member::order == fighters::DeathOrder::Patta) {
    if (first && (changes & fighters::FirstSolid)) first->setIsTrigger(false);
  }
  if constexpr (Member::sound == fighters::DeathSound::OnContact) playSound();
  dyingSince = true;
  startRoutine(Die(), "Die");
  if (skeletonAnimation) skeletonAnimation->state().setAnimation(0, Member::death, false);

  if (first) {
    if (changes & fighters::FirstSolid) first->setIsTrigger(false);
    if (changes & fighters::FirstOff) first->setEnabled(false);
  }
  // These changes go by collider type and can include the first collider again. HoundEndPL has 1 |
  // 16 = 17: its first collider turns solid but stays enabled unless it is a capsule or circle,
  // while every capsule and circle is made solid and then disabled.
  for (auto* c : object().template getComponents<engine::Collider2D>()) {
    const bool edgeOrBox = dynamic_cast<engine::EdgeCollider2D*>(c) || dynamic_cast<engine::BoxCollider2D*>(c);
    const bool circle = dynamic_cast<engine::CircleCollider2D*>(c) != nullptr;
    const bool capsule = dynamic_cast<engine::CapsuleCollider2D*>(c) != nullptr;
    if ((changes & fighters::EdgesAndBoxesSolid) && edgeOrBox) c->setIsTrigger(false);
    if ((changes & fighters::CirclesSolid) && circle) c->setIsTrigger(false);
    if ((changes & fighters::CapsulesAndCirclesSolidOff) && (capsule || circle)) {
      c->setIsTrigger(false);
      c->setEnabled(false);
    }
  }

  for (const char* companion : Member::companions) {
    // A member without companions lists a single nullptr, because an array cannot be initialised
    // from an empty list.
    if (!companion) continue;
    for (auto* c : object().template getComponents<engine::Component>()) {
      if (c->typeName() == companion) {
        // Stops at the first component of that type, so a second one of the same type on the
        // object stays enabled.
        c->setEnabled(false);
        break;
      }
    }
  }
}

template <class Member>
engine::Routine Death<Member>::Die() {
  if constexpr (Member::sound == fighters::DeathSound::AtDieStart) playSound();
  // The object outlives the blow by the member's wait, from 0.4 s for BatEndPL1 to 4 s for
  // villanEnd, which leaves time for the death animation.
  co_await engine::wait(Member::wait);
  engine().destroy(&object());
}

// Ends a Die that is still waiting, so this component no longer removes the object. A death member
// switched off as a companion, as villandervoEnd1 is by villandervoEnd3, thus leaves the removal
// to the one that disabled it.
template <class Member>
void Death<Member>::onDisable() {
  stopAllRoutines();
}

// ---------------------------------------------------------------- registry

namespace {

template <class Member>
engine::Registration<Attacker<Member>> registerAttacker() {
  using A = Attacker<Member>;
  return engine::Registration<A>(Member::name, [](auto& t) {
    // The handle exists in every attacker, but it can be bound from scene data just for members
    // with sound.
    if constexpr (Member::hasSound) t.field("rajahitsound", &A::rajahitsound);
    t.field("damageToGive", &A::damageToGive).validate([](A& a, engine::BindContext& ctx) {
      requireNamed(a, ctx, Member::idle, Member::attack);
    });
  });
}

template <class Member>
engine::Registration<Death<Member>> registerDeath() {
  using D = Death<Member>;
  return engine::Registration<D>(Member::name, [](auto& t) {
    t.field("EndSound", &D::EndSound).routine("Die", &D::Die).validate([](D& d, engine::BindContext& ctx) {
      requireNamed(d, ctx, Member::idle, Member::death);
    });
  });
}

}  // namespace

// The template bodies live in this source file, so each member must be instantiated here for other
// sources to link against it. A new member needs a line here and a registration below.
template class Attacker<villan1Member>;
template class Attacker<villan2Member>;
template class Attacker<villandervo1Member>;
template class Attacker<villandervo2Member>;
template class Attacker<villan1PLMember>;
template class Attacker<villandervo1PLMember>;
template class Attacker<villanRunPLMember>;
template class Attacker<villanHoundPLMember>;
template class Attacker<villanBat1PL1Member>;
template class Attacker<villanCrocPLMember>;
template class Death<villanEndMember>;
template class Death<villanEnd2Member>;
template class Death<villandervoEnd1Member>;
template class Death<villandervoEnd1NewMember>;
template class Death<villandervoEnd2Member>;
template class Death<villandervoEnd3Member>;
template class Death<villandervoEnd4Member>;
template class Death<villanEndPLMember>;
template class Death<villanRunEndPLMember>;
template class Death<HoundEndPLMember>;
template class Death<BatEndPL1Member>;
template class Death<CrockEndPLMember>;

namespace {
// These objects exist for their initialisers, which register the types during static
// initialisation.
auto a1 = registerAttacker<villan1Member>();
auto a2 = registerAttacker<villan2Member>();
auto a3 = registerAttacker<villandervo1Member>();
auto a4 = registerAttacker<villandervo2Member>();
auto a5 = registerAttacker<villan1PLMember>();
auto a6 = registerAttacker<villandervo1PLMember>();
auto a7 = registerAttacker<villanRunPLMember>();
auto a8 = registerAttacker<villanHoundPLMember>();
auto a9 = registerAttacker<villanBat1PL1Member>();
auto a10 = registerAttacker<villanCrocPLMember>();
auto d1 = registerDeath<villanEndMember>();
auto d2 = registerDeath<villanEnd2Member>();
auto d3 = registerDeath<villandervoEnd1Member>();
auto d4 = registerDeath<villandervoEnd1NewMember>();
auto d5 = registerDeath<villandervoEnd2Member>();
auto d6 = registerDeath<villandervoEnd3Member>();
auto d7 = registerDeath<villandervoEnd4Member>();
auto d8 = registerDeath<villanEndPLMember>();
auto d9 = registerDeath<villanRunEndPLMember>();
auto d10 = registerDeath<HoundEndPLMember>();
auto d11 = registerDeath<BatEndPL1Member>();
auto d12 = registerDeath<CrockEndPLMember>();
engine::Registration<DervoVilan> dervoVilan("DervoVilan", [](auto&) {});
}  // namespace
