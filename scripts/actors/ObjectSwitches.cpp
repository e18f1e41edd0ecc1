/*
 * Registers the five switches and drives their panels through setPanels: creation asks it for the
 * before state, and a contact tagged Player asks it for the after state. The member's panel table
 * and panelFields run in parallel, so slot i of one describes slot i of the other.
 */
#include "actors/ObjectSwitches.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/registry.h"

namespace {

template <class Member>
engine::Registration<ObjectSwitchOf<Member>> registerSwitch() {
  using S = ObjectSwitchOf<Member>;
  return engine::Registration<S>(Member::name, [](auto& t) {
    t.field("bling", &S::bling);
    // The slot is bound under the table's name for it, so content may say DeObjectPanel4 where the
    // code has ObjectPanel4.
    for (size_t i = 0; i < Member::panels.size(); ++i) t.field(Member::panels[i].field, S::panelFields[i]);
    // Only members with required panels get this check; it reports each empty slot by its content
    // name.
    if constexpr (!Member::panelsOptional) {
      t.validate([](S& s, engine::BindContext& ctx) {
        for (size_t i = 0; i < Member::panels.size(); ++i)
          if (!(s.*S::panelFields[i])) ctx.error(std::string(Member::panels[i].field) + " must name an object");
      });
    }
  });
}

engine::Registration<ObjectHitActivate> activateRegistration = registerSwitch<ObjectHitActivateMember>();
engine::Registration<ObjectHitDeactivate> deactivateRegistration = registerSwitch<ObjectHitDeactivateMember>();
engine::Registration<HorseObjectHitActivate> horseRegistration = registerSwitch<HorseObjectHitActivateMember>();
engine::Registration<GhorpadObjectHitActivate> ghorpadRegistration = registerSwitch<GhorpadObjectHitActivateMember>();
engine::Registration<HorseObjectHitDeactivate> horseOffRegistration = registerSwitch<HorseObjectHitDeactivateMember>();

}  // namespace

// A panel is on when its shownAfter equals the phase asked for: a false entry is on before contact
// and off after it.
template <class Member>
void ObjectSwitchOf<Member>::setPanels(bool after) {
  for (size_t i = 0; i < Member::panels.size(); ++i) {
    // Unset panels are skipped; the members that need all five refuse to load
    // without them.
    pickup::show(this->*panelFields[i], Member::panels[i].shownAfter == after);
  }
}

template <class Member>
void ObjectSwitchOf<Member>::onCreate() {
  setPanels(false);
}

template <class Member>
void ObjectSwitchOf<Member>::onTriggerEnter2D(const engine::Contact2D& contact) {
  if (!contact.compareTag("Player")) return;
  pickup::playSound(*this, bling);
  setPanels(true);
}

// The template bodies are defined here, so each member the header declares extern must be
// instantiated here too, or its users fail to link.
template class ObjectSwitchOf<ObjectHitActivateMember>;
template class ObjectSwitchOf<ObjectHitDeactivateMember>;
template class ObjectSwitchOf<HorseObjectHitActivateMember>;
template class ObjectSwitchOf<GhorpadObjectHitActivateMember>;
template class ObjectSwitchOf<HorseObjectHitDeactivateMember>;
