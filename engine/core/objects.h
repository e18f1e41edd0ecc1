// The objects of the loaded scenes and every live component: making,
// copying, activating and destroying objects, and finding them by type,
// name, path or tag.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/hook_guard.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class Engine;
class Routines;

class Scene {
public:
  Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  const std::vector<std::unique_ptr<Object>>& roots() const { return roots_; }

private:
  friend class ObjectStore;
  friend class Object;
  friend class Transform;
  std::string name_;
  int buildIndex_;
  std::vector<std::unique_ptr<Object>> roots_;
};

class ObjectStore {
public:
  ObjectStore(Engine& engine, Routines& routines);
  ObjectStore(const ObjectStore&) = delete;
  ObjectStore& operator=(const ObjectStore&) = delete;

  Scene& active() { return *active_; }
  Scene& persistent() { return *persistent_; }

  Object& create(const std::string& name, Object* parent);
  // Deep copy named "<name>(Clone)" placed at the pose, references inside
  // remapped.
  Object& clone(const Object& original, Vec3 position, Quat rotation, Object* parent);
  std::unique_ptr<Object> copyDetached(const Object& original);
  void destroy(Object* o);
  void destroy(Component* c);
  void dontDestroyOnLoad(Object& o);
  // Replaces the active scene's objects with these roots.
  void install(std::vector<std::unique_ptr<Object>> roots, const std::string& name, int buildIndex);
  // Ends every object of both scenes now (the engine going away).
  void destroyAll();

  // Every live component in creation order; a slot reads null once its
  // component is gone, until the end of the frame closes the gaps.
  const std::vector<Component*>& components() const { return components_; }
  template <class T> T* findOfType() const;
  template <class T> std::vector<T*> findAllOfType() const;
  // Calls `f` with each component findAllOfType would list, in its order,
  // without making the list; `f` must not add or remove components.
  template <class T, class F>
  void forEachOfType(F&& f) const;
  Object* find(const std::string& nameOrPath) const;
  Object* findWithTag(const std::string& tag) const;
  std::vector<Object*> findAllWithTag(const std::string& tag) const;
  void forEach(const std::function<void(Object&)>& fn) const;

  // Counts changes to what the scenes hold; see Engine::structureVersion.
  uint64_t structureVersion() const { return structure_; }
  void noteStructureChange() { ++structure_; }

  // ---- the frame's share
  // Calls one of the per-frame hooks (kHookFixedUpdate, kHookUpdate or
  // kHookLateUpdate) of every started, active and enabled component that has it.
  void runHook(uint32_t mask, const char* name);
  void runStarts();
  void runDestruction();
  void closeGaps();

  // ---- told by objects and components
  void componentAttached(Component& c);
  void objectActivated(Object& o);
  void objectDeactivated(Object& o);

private:
  // The live components of one looked-up type, in creation order, kept as
  // components come and go so that a look-up by type never walks them all.
  struct TypeList {
    // The component as the looked-up type (which may be an interface beside
    // Component), or null.
    void* (*cast)(Component*) = nullptr;
    struct Member {
      Component* component;
      void* asType;
    };
    std::vector<Member> members;
  };
  // The type lists one concrete class belongs to, and where the listed type
  // sits inside it, found once per class so that making or ending a component
  // touches only its own lists.
  struct Membership {
    struct In {
      size_t slot;
      std::ptrdiff_t offset;
    };
    std::vector<In> lists;
    size_t asked = 0;  // how many of listOrder_ the class has been checked against
  };
  Membership& membershipOf(Component& c);
  static size_t nextTypeSlot();
  template <class T> static size_t typeSlot() {
    static const size_t slot = nextTypeSlot();
    return slot;
  }
  template <class T> const std::vector<TypeList::Member>& membersOf() const;
  void listComponent(Component& c);
  void unlistComponent(Component& c);
  // The components that override each per-frame hook, in creation order
  // like components_ (gaps closed with it), so a phase touches only those.
  static constexpr int kFrameHooks = 3;
  static int frameHookIndex(uint32_t mask) {
    return mask == kHookFixedUpdate ? 0 : mask == kHookUpdate ? 1 : 2;
  }
  // A component with the hook, its object and the hook's call, side by side
  // so that the walk reads them in a row.
  struct HookEntry {
    Component* component;
    Object* object;
    void (*call)(Component&);
  };
  void enter(Component& c);

  void placeRoot(std::unique_ptr<Object> o, Object* parent);
  void enlist(Object& root);
  void destroyNow(Object& o);
  void destroyComponentNow(Component& c);
  std::unique_ptr<Object> takeOwnership(Object& o);

  Engine& engine_;
  Routines& routines_;
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> persistent_;
  std::vector<Component*> components_;
  std::vector<HookEntry> hookLists_[kFrameHooks];
  uint64_t structure_ = 0;
  uint64_t startsLookedAt_ = ~uint64_t{0};
  std::vector<Handle<Component>> pendingStart_;
  bool componentsDirty_ = false;
  std::vector<Handle<Object>> destroyObjects_;
  std::vector<Handle<Component>> destroyComponents_;
  mutable std::vector<std::unique_ptr<TypeList>> typeLists_;  // by typeSlot
  mutable std::vector<size_t> listOrder_;                     // typeLists_' slots in the order made
  std::unordered_map<const std::type_info*, Membership> memberships_;
};

template <class T> const std::vector<ObjectStore::TypeList::Member>& ObjectStore::membersOf() const {
  const size_t slot = typeSlot<T>();
  if (slot >= typeLists_.size()) typeLists_.resize(slot + 1);
  if (!typeLists_[slot]) {
    auto list = std::make_unique<TypeList>();
    list->cast = [](Component* c) -> void* { return dynamic_cast<T*>(c); };
    for (Component* c : components_)
      if (c)
        if (void* t = componentAs<T>(c)) list->members.push_back({c, t});
    typeLists_[slot] = std::move(list);
    listOrder_.push_back(slot);
  }
  return typeLists_[slot]->members;
}

template <class T> T* ObjectStore::findOfType() const {
  for (auto& [c, t] : membersOf<T>()) {
    if (c->destroyRequested() || !c->object().activeInHierarchy()) continue;
    return static_cast<T*>(t);
  }
  return nullptr;
}

template <class T> std::vector<T*> ObjectStore::findAllOfType() const {
  std::vector<T*> out;
  for (auto& [c, t] : membersOf<T>()) {
    if (c->destroyRequested() || !c->object().activeInHierarchy()) continue;
    out.push_back(static_cast<T*>(t));
  }
  return out;
}

template <class T, class F>
void ObjectStore::forEachOfType(F&& f) const {
  for (auto& [c, t] : membersOf<T>()) {
    if (c->destroyRequested() || !c->object().activeInHierarchy()) continue;
    f(*static_cast<T*>(t));
  }
}

}  // namespace engine
