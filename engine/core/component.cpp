/*
 * Passes a component's requests for routines and named calls to the engine of its object, runs the
 * enable and disable hooks, and takes component memory from the scene's blocks. Requests made
 * without an object or an engine do nothing, and the queries then answer 0 or false. Type names
 * and named routines come from the type info, which is looked up by the real class when type_ is
 * not set.
 */
#include "engine/core/component.h"

#include <stdexcept>

#include "engine/core/block_pool.h"
#include "engine/core/engine.h"

namespace engine {

// The result is a reference, so a contact without an object needs a string that outlives the call.
const std::string& Contact2D::tag() const {
  static const std::string none;
  return object ? object->tag() : none;
}

const std::string& Contact3D::tag() const {
  static const std::string none;
  return object ? object->tag() : none;
}

void* Component::operator new(std::size_t size) { return takeSceneBlock(size); }
void* Component::operator new(std::size_t size, std::align_val_t align) {
  // Scene blocks are aligned to kLine and no further, so a stricter alignment goes to the heap.
  // The matching operator delete makes the same test; if the two differed, a block would go back
  // to the wrong allocator.
  if (static_cast<std::size_t>(align) > BlockPool::kLine) return ::operator new(size, align);
  return takeSceneBlock(size);
}
void Component::operator delete(void* block, std::size_t size) noexcept { giveSceneBlock(block, size); }
void Component::operator delete(void* block, std::size_t size, std::align_val_t align) noexcept {
  if (static_cast<std::size_t>(align) > BlockPool::kLine) return ::operator delete(block, size, align);
  giveSceneBlock(block, size);
}

Component::~Component() {
  if (firstRoutine_) detachRoutines(*this);
  killToken();
}

void Component::noEngine() const {
  throw std::logic_error(typeName() + (object_ ? " on '" + object_->name() + "'" : std::string()) +
                         " belongs to no engine");
}

Prefs& Component::prefs() const { return engine().prefs(); }

const TypeInfo* Component::typeInfo() const {
  // typeid on *this gives the derived class, except while Component's own constructor or
  // destructor runs.
  return type_ ? type_ : Registry::instance().find(typeid(*this));
}

const std::string& Component::typeName() const {
  static const std::string unnamed = "Component";
  const TypeInfo* t = typeInfo();
  return t ? t->name : unnamed;
}

// The flag and the structure version change even where no hook can run yet. enabledCalled_ pairs
// the hooks: disabling a component whose onEnable never ran calls no onDisable.
void Component::setEnabled(bool e) {
  if (e == enabled_) return;
  enabled_ = e;
  if (object_ && object_->engine()) object_->engine()->noteStructureChange();
  if (!object_ || !object_->engine() || !created_ || !object_->activeInHierarchy()) return;
  Engine& eng = engine();
  if (e && !enabledCalled_) {
    // Set before the hook, so that an onEnable which disables its own component still gets the
    // matching onDisable.
    enabledCalled_ = true;
    eng.guard(*this, "onEnable", [&] { onEnable(); });
  } else if (!e && enabledCalled_) {
    enabledCalled_ = false;
    eng.guard(*this, "onDisable", [&] { onDisable(); });
  }
}

void Component::startRoutine(Routine routine, std::string name) {
  if (!routine || !object_ || !object_->engine()) return;
  // The handle is released only here, once an engine is there to take it; on the early return the
  // Routine still holds it.
  engine().startRoutine(*this, routine.release(), std::move(name));
}

bool Component::startRoutine(const std::string& name) {
  const TypeInfo* t = typeInfo();
  const RoutineInfo* r = t ? t->routine(name) : nullptr;
  if (!r) {
    Log::error("no routine named '" + name + "' on " + typeName());
    return false;
  }
  startRoutine(r->start(*this), name);
  return true;
}

void Component::stopRoutine(const std::string& name) {
  if (object_ && object_->engine()) engine().stopRoutines(*this, &name);
}

void Component::stopAllRoutines() {
  if (object_ && object_->engine()) engine().stopRoutines(*this, nullptr);
}

int Component::runningRoutines() const {
  return object_ && object_->engine() ? object_->engine()->routineCount(*this) : 0;
}

void Component::invoke(const std::string& name, float delay) {
  // The fixed -1 stands where invokeRepeating passes the caller's interval.
  if (object_ && object_->engine()) engine().addInvoke(*this, name, delay, -1.0f);
}

void Component::invokeRepeating(const std::string& name, float delay, float interval) {
  if (object_ && object_->engine()) engine().addInvoke(*this, name, delay, interval);
}

void Component::cancelInvoke() {
  if (object_ && object_->engine()) engine().cancelInvokes(*this, nullptr);
}

void Component::cancelInvoke(const std::string& name) {
  if (object_ && object_->engine()) engine().cancelInvokes(*this, &name);
}

bool Component::isInvoking(const std::string& name) const {
  return object_ && object_->engine() && object_->engine()->invoking(*this, name);
}

}  // namespace engine
