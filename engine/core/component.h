// The base of every behaviour: a component attached to a scene object, told
// by the engine when it is created, enabled, started, stepped, updated,
// disabled and destroyed, and when contacts begin and end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <type_traits>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"

namespace engine {

class Component;
class Engine;
class Object;
class Transform;
struct Time;
class Prefs;
struct TypeInfo;
struct RoutineEntry;

// What a contact hook hears about the other side. Valid during the call only.
struct Contact2D {
  Component* collider = nullptr;  // the other collider
  Object* object = nullptr;       // the other collider's object
  Component* ownCollider = nullptr;
  Vec2 point;
  Vec2 normal;
  const std::string& tag() const;
  bool compareTag(const std::string& t) const { return tag() == t; }
};

struct Contact3D {
  Component* collider = nullptr;
  Object* object = nullptr;
  Vec3 point;
  const std::string& tag() const;
};

enum Hook : uint32_t {
  kHookFixedUpdate = 1u << 0,
  kHookUpdate = 1u << 1,
  kHookLateUpdate = 1u << 2,
  kHookStart = 1u << 3,
  kHookContacts2D = 1u << 4,  // any of the 2D trigger and collision hooks
  kHookAll = 0xffffffffu,
};

// The per-frame hooks (fixed step, update, late update) of one class, each
// called straight rather than looked up through the object's table: the frame
// calls them for every moving thing.
struct FrameHookCalls {
  void (*call[3])(Component&);
};

class Component : public Trackable {
public:
  Component() = default;
  ~Component() override;
  // Components are made from the scene's memory (engine/core/block_pool.h).
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, std::align_val_t align);
  static void operator delete(void* block, std::size_t size) noexcept;
  static void operator delete(void* block, std::size_t size, std::align_val_t align) noexcept;

  Object& object() const { return *object_; }
  Transform& transform() const;
  // The engine of the component's object, the one holding it or building it.
  Engine& engine() const;
  Time& time() const;
  Prefs& prefs() const;
  const TypeInfo* typeInfo() const;
  const std::string& typeName() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool e);
  bool isActiveAndEnabled() const;
  bool destroyRequested() const { return destroyRequested_; }
  // True while the component is being torn down (its onDisable and onDestroy).
  bool destroying() const { return destroyed_; }
  bool started() const { return started_; }

  template <class T> T* getComponent() const;

  // Hooks; override only those needed.
  virtual void onCreate() {}
  virtual void onEnable() {}
  virtual void onStart() {}
  virtual void onFixedUpdate() {}
  virtual void onUpdate() {}
  virtual void onLateUpdate() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  virtual void onTriggerEnter2D(const Contact2D&) {}
  virtual void onTriggerStay2D(const Contact2D&) {}
  virtual void onTriggerExit2D(const Contact2D&) {}
  virtual void onCollisionEnter2D(const Contact2D&) {}
  virtual void onCollisionExit2D(const Contact2D&) {}
  virtual void onCollisionEnter3D(const Contact3D&) {}

  // Text a scene dump shows for this component (a UI text gives its text).
  virtual bool debugText(std::string&) const { return false; }

  // Routines owned by this component. They end when the object is
  // deactivated or destroyed.
  void startRoutine(Routine routine, std::string name = {});
  // Starts a routine registered for this component's type under `name`.
  bool startRoutine(const std::string& name);
  void stopRoutine(const std::string& name);
  void stopAllRoutines();
  int runningRoutines() const;

  // Delayed and repeated calls of an operation registered under `name`.
  void invoke(const std::string& name, float delay);
  void invokeRepeating(const std::string& name, float delay, float interval);
  void cancelInvoke();
  void cancelInvoke(const std::string& name);
  bool isInvoking(const std::string& name) const;

  uint32_t hookMask() const { return hookMask_; }

private:
  [[noreturn]] void noEngine() const;

  friend class Object;
  friend class Engine;
  friend class ObjectStore;
  friend class Routines;
  friend struct RoutineEntry;
  friend void detachRoutines(Component&);
  friend struct TypeInfo;
  template <class T> friend struct TypeBuilder;

  // What the frame reads of every component first, then the rest.
  Object* object_ = nullptr;
  bool enabled_ = true;
  bool started_ = false;
  bool destroyRequested_ = false;
  bool created_ = false;
  bool enabledCalled_ = false;  // onEnable ran and onDisable has not yet
  bool destroyed_ = false;
  bool hadRoutines_ = false;
  bool hadInvokes_ = false;
  uint32_t hookMask_ = kHookAll;
  uint32_t slot_ = 0;                // index in the engine's component list
  uint32_t hookSlots_[3] = {0, 0, 0};  // index in each per-frame hook's list
  const FrameHookCalls* hookCalls_ = nullptr;  // the class's own hooks; null: through the table
  const TypeInfo* type_ = nullptr;
  RoutineEntry* firstRoutine_ = nullptr;  // this component's routines, in the order started
  RoutineEntry* lastRoutine_ = nullptr;
};

// Calls through the object's table, for a component whose class was not
// seen when it was made.
inline constexpr FrameHookCalls kVirtualFrameHooks = {{
    [](Component& c) { c.onFixedUpdate(); },
    [](Component& c) { c.onUpdate(); },
    [](Component& c) { c.onLateUpdate(); },
}};

// Which per-frame and contact hooks a class overrides, so the frame and the
// physics skip the rest.
template <class T>
constexpr uint32_t hookMaskOf() {
  uint32_t m = 0;
  if constexpr (!std::is_same_v<decltype(&T::onFixedUpdate), void (Component::*)()>) m |= kHookFixedUpdate;
  if constexpr (!std::is_same_v<decltype(&T::onUpdate), void (Component::*)()>) m |= kHookUpdate;
  if constexpr (!std::is_same_v<decltype(&T::onLateUpdate), void (Component::*)()>) m |= kHookLateUpdate;
  if constexpr (!std::is_same_v<decltype(&T::onStart), void (Component::*)()>) m |= kHookStart;
  using ContactHook = void (Component::*)(const Contact2D&);
  if constexpr (!std::is_same_v<decltype(&T::onTriggerEnter2D), ContactHook> ||
                !std::is_same_v<decltype(&T::onTriggerStay2D), ContactHook> ||
                !std::is_same_v<decltype(&T::onTriggerExit2D), ContactHook> ||
                !std::is_same_v<decltype(&T::onCollisionEnter2D), ContactHook> ||
                !std::is_same_v<decltype(&T::onCollisionExit2D), ContactHook>)
    m |= kHookContacts2D;
  return m;
}

// T's own hooks called by name, not through the table: a component made as a T
// (in code or by the registry) is exactly a T, so T's hook is the one that runs.
template <class T>
struct FrameHooksOf {
  static void fixedUpdate(Component& c) {
    if constexpr (hookMaskOf<T>() & kHookFixedUpdate) static_cast<T&>(c).T::onFixedUpdate();
  }
  static void update(Component& c) {
    if constexpr (hookMaskOf<T>() & kHookUpdate) static_cast<T&>(c).T::onUpdate();
  }
  static void lateUpdate(Component& c) {
    if constexpr (hookMaskOf<T>() & kHookLateUpdate) static_cast<T&>(c).T::onLateUpdate();
  }
  static constexpr FrameHookCalls calls = {{&fixedUpdate, &update, &lateUpdate}};
};

template <class T>
constexpr const FrameHookCalls* frameHookCallsOf() {
  return &FrameHooksOf<T>::calls;
}

}  // namespace engine

// Components are always used with their objects.
#include "engine/core/object.h"
