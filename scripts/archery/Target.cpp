#include "archery/Target.h"

#include <vector>

#include "archery/ObjectsPooler.h"
#include "archery/RotateArrow.h"
#include "engine/core/engine.h"
#include "engine/physics/physics3d.h"

namespace {
engine::Registration<Target> registration("Target", [](auto& t) { Target::describe(t); });
}  // namespace

void Target::onEnable() { Disable(); }

void Target::Disable() { startRoutine(Deactivate(), "Deactivate"); }

bool Target::KnockedLoose() const {
  auto* body = getComponent<engine::Body3D>();
  return body && !body->isKinematic();
}

engine::Routine Target::Deactivate() {
  co_await engine::wait(deactivateTime);
  ObjectsPooler* pool = ObjectsPooler::instance;
  // The arrows stuck in it go back first: left hanging under a free target,
  // they would count as free copies while still stuck in it.
  std::vector<engine::Object*> stuck;
  for (auto& child : object().children())
    if (child->getComponent<RotateArrow>()) stuck.push_back(child.get());
  for (engine::Object* arrow : stuck) {
    if (auto* ra = arrow->getComponent<RotateArrow>()) ra->setBow(nullptr);
    if (pool) pool->ReturnToPool(*arrow);
    else arrow->setActive(false);
  }
  if (pool) {
    pool->ReturnToPool(object());
  } else {
    if (auto* body = getComponent<engine::Body3D>()) body->setIsKinematic(true);
    object().setActive(false);
  }
}
