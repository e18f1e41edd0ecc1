// Trigger switches: each puts up to five scene objects into a "before" state
// when it is created and into an "after" state on every contact of the hero's
// object; nothing switches back. One class template over a member table that
// names each panel field, whether the switch shows or hides it on contact, and
// whether a panel may be left unset (skipped) or must be given (a content
// error when missing).
#pragma once

#include <array>

#include "actors/Pickup.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"

struct SwitchPanel {
  const char* field;
  bool shownAfter;  // shown on contact (hidden before), else the reverse
};

struct ObjectHitActivateMember {
  static constexpr const char* name = "ObjectHitActivate";
  static constexpr bool panelsOptional = true;
  static constexpr std::array<SwitchPanel, 5> panels{{{"ObjectPanel1", true},
                                                      {"ObjectPanel2", true},
                                                      {"ObjectPanel3", true},
                                                      {"ObjectPanel4", true},
                                                      {"ObjectPanel5", true}}};
};
struct ObjectHitDeactivateMember {
  static constexpr const char* name = "ObjectHitDeactivate";
  static constexpr bool panelsOptional = true;
  static constexpr std::array<SwitchPanel, 5> panels{{{"ObjectPanel1", false},
                                                      {"ObjectPanel2", false},
                                                      {"ObjectPanel3", false},
                                                      {"ObjectPanel4", false},
                                                      {"ObjectPanel5", false}}};
};
// Three shown, two hidden: the riding levels' gates.
struct HorseObjectHitActivateMember {
  static constexpr const char* name = "HorseObjectHitActivate";
  static constexpr bool panelsOptional = false;
  static constexpr std::array<SwitchPanel, 5> panels{{{"ObjectPanel1", true},
                                                      {"ObjectPanel2", true},
                                                      {"ObjectPanel3", true},
                                                      {"DeObjectPanel4", false},
                                                      {"DeObjectPanel5", false}}};
};
struct GhorpadObjectHitActivateMember {
  static constexpr const char* name = "GhorpadObjectHitActivate";
  static constexpr bool panelsOptional = false;
  static constexpr std::array<SwitchPanel, 5> panels = HorseObjectHitActivateMember::panels;
};
struct HorseObjectHitDeactivateMember {
  static constexpr const char* name = "HorseObjectHitDeactivate";
  static constexpr bool panelsOptional = false;
  static constexpr std::array<SwitchPanel, 5> panels = ObjectHitDeactivateMember::panels;
};

template <class Member>
class ObjectSwitchOf : public engine::Component {
public:
  engine::Handle<engine::AudioSource> bling;
  // Registered under the member's field names (DeObjectPanel4/5 for the
  // switches that hide their last two).
  engine::Handle<engine::Object> ObjectPanel1;
  engine::Handle<engine::Object> ObjectPanel2;
  engine::Handle<engine::Object> ObjectPanel3;
  engine::Handle<engine::Object> ObjectPanel4;
  engine::Handle<engine::Object> ObjectPanel5;

  void onCreate() override;
  void onTriggerEnter2D(const engine::Contact2D& contact) override;

  static constexpr std::array<engine::Handle<engine::Object> ObjectSwitchOf::*, 5> panelFields{
      &ObjectSwitchOf::ObjectPanel1, &ObjectSwitchOf::ObjectPanel2, &ObjectSwitchOf::ObjectPanel3,
      &ObjectSwitchOf::ObjectPanel4, &ObjectSwitchOf::ObjectPanel5};

private:
  void setPanels(bool after);
};

using ObjectHitActivate = ObjectSwitchOf<ObjectHitActivateMember>;
using ObjectHitDeactivate = ObjectSwitchOf<ObjectHitDeactivateMember>;
using HorseObjectHitActivate = ObjectSwitchOf<HorseObjectHitActivateMember>;
using GhorpadObjectHitActivate = ObjectSwitchOf<GhorpadObjectHitActivateMember>;
using HorseObjectHitDeactivate = ObjectSwitchOf<HorseObjectHitDeactivateMember>;
extern template class ObjectSwitchOf<ObjectHitActivateMember>;
extern template class ObjectSwitchOf<ObjectHitDeactivateMember>;
extern template class ObjectSwitchOf<HorseObjectHitActivateMember>;
extern template class ObjectSwitchOf<GhorpadObjectHitActivateMember>;
extern template class ObjectSwitchOf<HorseObjectHitDeactivateMember>;
