// Scene objects: a name, a tag, a layer, an active switch, a transform in a
// hierarchy and an ordered list of components.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {

class Component;
class Engine;
class Object;
class Scene;
struct Time;

enum class Space { Self, World };

// Placement of an object relative to its parent (or the world for a root).
class Transform {
public:
  // The object this transform is part of; a transform lives only inside one.
  inline Object& object() const;

  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  void setLocalPosition(Vec3 p) { localPosition_ = p; touch(); }
  void setLocalRotation(Quat q) { localRotation_ = q.normalized(); touch(); }
  void setLocalScale(Vec3 s) { localScale_ = s; touch(); }
  Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void setLocalEulerAngles(Vec3 deg) { setLocalRotation(Quat::euler(deg)); }

  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossyScale() const;
  void setPosition(Vec3 p);
  void setRotation(Quat q);
  Vec3 eulerAngles() const { return rotation().eulerAngles(); }
  void setEulerAngles(Vec3 deg) { setRotation(Quat::euler(deg)); }

  inline void translate(Vec3 delta, Space space = Space::Self);
  void rotate(Vec3 eulerDegrees, Space space = Space::Self);
  Vec3 right() const { return rotation() * Vec3{1, 0, 0}; }
  Vec3 up() const { return rotation() * Vec3{0, 1, 0}; }
  Vec3 forward() const { return rotation() * Vec3{0, 0, 1}; }

  Vec3 transformPoint(Vec3 local) const;
  Vec3 inverseTransformPoint(Vec3 world) const;

  Transform* parent() const;
  // Keeps the world placement unless told otherwise.
  void setParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const;
  Transform* child(int index) const;
  // Finds a descendant by a path of names separated by '/'.
  Transform* find(const std::string& path) const;

  // Counts every change of this transform; physics uses it to see code moves.
  uint64_t version() const { return version_; }

private:
  friend class Object;
  friend class ObjectStore;
  Transform() = default;
  void touch() { ++version_; }
  // The move of a child, or of a turned root, with the full sums.
  void translateTurned(Vec3 delta, Space space);
  // A move reads and writes all but the scale. The object is found from
  // where the transform sits in it, so a move reads no pointer to it.
  Vec3 localPosition_;
  Quat localRotation_;
  uint64_t version_ = 0;
  Vec3 localScale_{1, 1, 1};
};

class Object : public Trackable {
public:
  explicit Object(std::string name = "Object");
  ~Object() override;
  // Objects are made from the scene's memory (engine/core/block_pool.h).
  static void* operator new(std::size_t size, std::align_val_t align);
  static void operator delete(void* block, std::size_t size, std::align_val_t align) noexcept;

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  bool compareTag(const std::string& t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void setLayer(int l) { layer_ = l; }

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const {
    for (const Object* o = this; o; o = o->parent_)
      if (!o->active_) return false;
    return true;
  }
  void setActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Object* parent() const { return parent_; }
  const std::vector<std::unique_ptr<Object>>& children() const { return children_; }
  Scene* scene() const;
  // The engine whose scenes hold the object (none while it is being built or copied).
  Engine* engine() const { return engine_; }
  // The engine the object belongs to: the one that holds it, or the one
  // building or copying it for its scenes. Components reach the engine here.
  Engine* home() const { return engine_ ? engine_ : home_; }
  // Marks the object and everything below it as made for `e`.
  void setHome(Engine* e);
  bool destroyRequested() const { return destroyRequested_; }
  // The path of names from the root, joined with '/'.
  std::string path() const;

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  template <class T> T* getComponent() const;
  template <class T> std::vector<T*> getComponents() const;
  template <class T> T* getComponentInChildren(bool includeInactive = false) const;
  template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
  template <class T> T* getComponentInParent() const;
  Component* getComponent(std::type_index type) const;
  // Adds a component made in code; hooks run as for content.
  template <class T, class... A> T& addComponent(A&&... args);
  Component& addComponent(std::unique_ptr<Component> c);
  // Builds trees that are not in a scene yet (loading, copying).
  Object& adoptChild(std::unique_ptr<Object> child);

private:
  friend class Transform;
  friend class Engine;
  friend class ObjectStore;
  friend class Scene;
  friend class Component;

  void attachTo(Engine* e);
  void propagateActive(bool becameActive);
  static constexpr std::size_t transformAt();

  Scene* scene_ = nullptr;  // set on roots
  Engine* engine_ = nullptr;
  Engine* home_ = nullptr;
  // What every frame's updates read of a moving object, alone in one cache
  // line: its switches, its parent, its clock and its place and turn (the
  // scale follows in the next). A scene of thousands of movers is read a line
  // an object rather than two or three.
  alignas(64) bool active_ = true;
  bool destroyRequested_ = false;
  int layer_ = 0;
  Object* parent_ = nullptr;
  Time* clock_ = nullptr;  // home()'s clock, read by every update that moves by time
  Transform transform_;
  std::string name_;
  std::string tag_ = "Untagged";
  std::vector<std::unique_ptr<Object>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine

#include "engine/core/component.h"

namespace engine {

// A component as T, or null. Whether each concrete class is a T, and where
// the T sits inside it, is found once by dynamic_cast and kept, so the
// look-ups made every frame compare no type names.
template <class T>
T* componentAs(Component* c) {
  if constexpr (std::is_same_v<T, Component>) {
    return c;
  } else {
    struct Known {
      const std::type_info* type;
      bool is;
      std::ptrdiff_t offset;
    };
    thread_local std::vector<Known> known;
    const std::type_info* type = &typeid(*c);
    char* at = reinterpret_cast<char*>(c);
    for (const Known& k : known)
      if (k.type == type) return k.is ? reinterpret_cast<T*>(at + k.offset) : nullptr;
    T* t = dynamic_cast<T*>(c);
    known.push_back({type, t != nullptr, t ? reinterpret_cast<char*>(t) - at : 0});
    return t;
  }
}

template <class T>
T* Object::getComponent() const {
  for (auto& c : components_)
    if (auto* t = componentAs<T>(c.get()); t && !c->destroyRequested()) return t;
  return nullptr;
}

template <class T>
std::vector<T*> Object::getComponents() const {
  std::vector<T*> out;
  for (auto& c : components_)
    if (auto* t = componentAs<T>(c.get()); t && !c->destroyRequested()) out.push_back(t);
  return out;
}

template <class T>
T* Object::getComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return nullptr;
  if (auto* t = getComponent<T>()) return t;
  for (auto& ch : children_)
    if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> Object::getComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy()) return out;
  for (auto* t : getComponents<T>()) out.push_back(t);
  for (auto& ch : children_)
    for (auto* t : ch->getComponentsInChildren<T>(includeInactive)) out.push_back(t);
  return out;
}

template <class T>
T* Object::getComponentInParent() const {
  for (const Object* o = this; o; o = o->parent_)
    if (auto* t = o->getComponent<T>()) return t;
  return nullptr;
}

template <class T, class... A>
T& Object::addComponent(A&&... args) {
  auto c = std::make_unique<T>(std::forward<A>(args)...);
  c->hookMask_ = hookMaskOf<T>();
  c->hookCalls_ = frameHookCallsOf<T>();
  return static_cast<T&>(addComponent(std::move(c)));
}

// A rotation that does not turn: exactly (0, 0, 0, 1), every zero positive.
inline bool turnsNothing(const Quat& q) {
  static constexpr Quat kNone{};
  return std::memcmp(&q, &kNone, sizeof q) == 0;
}

// Most movers are roots that are not turned, and move every frame, so their
// move is made here with no sums for the turn. For a finite step the full
// turn by no turn gives back each part as it is, but for a zero part, which
// it makes positive whatever its sign; adding a positive zero does the same,
// so the position comes out bit for bit as through the full turn.
inline void Transform::translate(Vec3 delta, Space space) {
  if (!object().parent_ && (space == Space::World || (turnsNothing(localRotation_) && std::isfinite(delta.x) &&
                                                    std::isfinite(delta.y) && std::isfinite(delta.z)))) {
    if (space == Space::Self) delta = {delta.x + 0.0f, delta.y + 0.0f, delta.z + 0.0f};
    localPosition_ += delta;
    touch();
    return;
  }
  translateTurned(delta, space);
}

// Objects are not of standard layout (they are tracked through a virtual
// base), so the place of their transform is asked of the compiler directly.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr std::size_t Object::transformAt() { return offsetof(Object, transform_); }
#pragma GCC diagnostic pop

inline Object& Transform::object() const {
  return *reinterpret_cast<Object*>(reinterpret_cast<char*>(const_cast<Transform*>(this)) - Object::transformAt());
}

inline Handle<Transform>::Handle(Transform* t) { reset(t); }
inline void Handle<Transform>::reset(Transform* t) { obj_.reset(t ? &t->object() : nullptr); }
inline Transform* Handle<Transform>::get() const { return obj_ ? &obj_->transform() : nullptr; }

inline Engine& Component::engine() const {
  if (Engine* e = object_ ? object_->home() : nullptr) return *e;
  noEngine();
}

inline Time& Component::time() const {
  if (Time* t = object_ ? object_->clock_ : nullptr) return *t;
  noEngine();
}

inline Transform& Component::transform() const { return object_->transform(); }

inline bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyRequested_ && object_ && object_->activeInHierarchy();
}

template <class T>
T* Component::getComponent() const {
  return object_->getComponent<T>();
}

}  // namespace engine
