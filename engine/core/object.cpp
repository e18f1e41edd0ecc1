/*
 * Only local placement is stored, so world position, rotation and scale are worked out on request
 * by climbing the parent chain, and world values handed in are turned back into local ones through
 * the parent. Reparenting moves the owning pointer between a parent's child list and a scene's
 * root list. When an object's effective active state changes, its engine is told and runs the
 * hooks; an object with no engine changes silently. Engine, home and clock pointers are pushed
 * down the tree, while a scene is looked up from the root.
 */
#include "engine/core/object.h"

#include <algorithm>

#include "engine/core/block_pool.h"
#include "engine/core/engine.h"

namespace engine {

// ---- Transform -------------------------------------------------------------

Transform* Transform::parent() const { return object().parent_ ? &object().parent_->transform_ : nullptr; }

// The parent's transformPoint asks for its own position in turn, so the recursion ends at the
// root, whose local position is its world position.
Vec3 Transform::position() const {
  const Transform* p = parent();
  if (!p) return localPosition_;
  return p->transformPoint(localPosition_);
}

Quat Transform::rotation() const {
  const Transform* p = parent();
  return p ? (p->rotation() * localRotation_).normalized() : localRotation_;
}

// Multiplies scales axis by axis and leaves rotation out, so under a turned, unevenly scaled
// parent this does not describe the full shape.
Vec3 Transform::lossyScale() const {
  const Transform* p = parent();
  return p ? p->lossyScale().scaled(localScale_) : localScale_;
}

Vec3 Transform::transformPoint(Vec3 local) const { return position() + rotation() * local.scaled(lossyScale()); }

// Undoes transformPoint in reverse order: move, turn, scale. With position (1,0,0), no turn and
// scale 2, world (5,0,0) gives 4, then 2. An axis of zero scale gives 0 instead of dividing.
Vec3 Transform::inverseTransformPoint(Vec3 world) const {
  Vec3 d = rotation().inverse() * (world - position());
  Vec3 s = lossyScale();
  auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
  return {div(d.x, s.x), div(d.y, s.y), div(d.z, s.z)};
}

void Transform::setPosition(Vec3 p) {
  const Transform* par = parent();
  setLocalPosition(par ? par->inverseTransformPoint(p) : p);
}

void Transform::setRotation(Quat q) {
  const Transform* par = parent();
  setLocalRotation(par ? par->rotation().inverse() * q : q);
}

void Transform::translateTurned(Vec3 delta, Space space) {
  if (object().parent_) {
    // The step is turned but not scaled, so it is a world distance. Under an unturned parent of
    // scale 2, a step of 4 changes the local position by 2.
    if (space == Space::Self) delta = rotation() * delta;
    setPosition(position() + delta);
    return;
  }
  // A root's world placement is its own: the same sums without the walk.
  if (space == Space::Self) delta = localRotation_ * delta;
  setLocalPosition(localPosition_ + delta);
}

void Transform::rotate(Vec3 eulerDegrees, Space space) {
  Quat r = Quat::euler(eulerDegrees);
  // Multiplying on the right turns about the object's own axes, on the left about the world's.
  if (space == Space::Self)
    setLocalRotation(localRotation_ * r);
  else
    setRotation(r * rotation());
}

int Transform::childCount() const { return static_cast<int>(object().children_.size()); }

Transform* Transform::child(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return &object().children_[index]->transform_;
}

// Each name is matched against direct children, and the first match is taken without backtracking.
// "a/b" looks for "a", then for "b" below it; an empty part matches a child with an empty name.
Transform* Transform::find(const std::string& path) const {
  const Object* cur = &object();
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    const Object* next = nullptr;
    for (auto& c : cur->children_)
      if (c->name_ == part) {
        next = c.get();
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<Transform*>(&cur->transform_);
}

void Transform::setParent(Transform* newParent, bool worldPositionStays) {
  Object& me = object();
  Object* np = newParent ? &newParent->object() : nullptr;
  if (np == me.parent_) return;
  for (Object* a = np; a; a = a->parent_)
    if (a == &me) return;  // would make a cycle
  // World values depend on the parent chain, so they must be read before parent_ changes.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  bool wasActive = me.activeInHierarchy();
  Engine* e = me.engine_ ? me.engine_ : (np ? np->engine_ : nullptr);
  std::unique_ptr<Object> self;
  if (me.parent_) {
    auto& sib = me.parent_->children_;
    auto it = std::find_if(sib.begin(), sib.end(), [&](auto& p) { return p.get() == &me; });
    self = std::move(*it);
    sib.erase(it);
  } else if (me.scene_) {
    auto& roots = me.scene_->roots_;
    auto it = std::find_if(roots.begin(), roots.end(), [&](auto& p) { return p.get() == &me; });
    self = std::move(*it);
    roots.erase(it);
  } else {
    return;  // a detached object is owned by whoever made it
  }
  // Must come before parent_ and scene_ are overwritten, as the look-up climbs through them.
  Scene* oldScene = me.scene();
  me.parent_ = np;
  me.scene_ = nullptr;
  if (np) {
    np->children_.push_back(std::move(self));
  } else {
    Scene* s = oldScene ? oldScene : (e ? &e->activeScene() : nullptr);
    me.scene_ = s;
    s->roots_.push_back(std::move(self));
  }
  if (worldPositionStays) {
    setPosition(wp);
    setRotation(wr);
    // A world scale of 6 under a parent of scale 2 becomes a local 3.
    Vec3 ps = np ? np->transform_.lossyScale() : Vec3{1, 1, 1};
    auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    setLocalScale({div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)});
  }
  touch();
  if (Engine* home = me.engine_) home->noteStructureChange();
  bool nowActive = me.activeInHierarchy();
  if (wasActive != nowActive) me.propagateActive(nowActive);
}

// ---- Object ------------------------------------------------------------------

Object::Object(std::string name) : name_(std::move(name)) {}

// The alignment argument can go unused because the assertion keeps Object's alignment within a
// block line.
void* Object::operator new(std::size_t size, std::align_val_t) {
  static_assert(alignof(Object) <= BlockPool::kLine);
  return takeSceneBlock(size);
}
void Object::operator delete(void* block, std::size_t size, std::align_val_t) noexcept { giveSceneBlock(block, size); }

Object::~Object() {
  // Members would otherwise be destroyed in reverse order of declaration, components before
  // children.
  children_.clear();
  components_.clear();
  killToken();
}

Scene* Object::scene() const {
  const Object* o = this;
  while (o->parent_) o = o->parent_;
  return o->scene_;
}

std::string Object::path() const {
  std::string p = name_;
  for (const Object* o = parent_; o; o = o->parent_) p = o->name_ + "/" + p;
  return p;
}

// Under an inactive parent the switch changes without any hooks, yet still counts as a structure
// change.
void Object::setActive(bool active) {
  if (active == active_) return;
  bool was = activeInHierarchy();
  active_ = active;
  if (engine_) engine_->noteStructureChange();
  bool now = activeInHierarchy();
  if (was != now) propagateActive(now);
}

void Object::propagateActive(bool becameActive) {
  if (!engine_) return;  // not in a scene yet: hooks run when it is installed
  if (becameActive)
    engine_->objectActivated(*this);
  else
    engine_->objectDeactivated(*this);
}

void Object::attachTo(Engine* e) {
  engine_ = e;
  home_ = e;
  clock_ = e ? &e->time() : nullptr;
  for (auto& c : children_) c->attachTo(e);
}

void Object::setHome(Engine* e) {
  home_ = e;
  // Goes through home(), which prefers engine_, so the clock matches the engine that components
  // reach.
  clock_ = home() ? &home()->time() : nullptr;
  for (auto& c : children_) c->setHome(e);
}

// Matches the exact class, whereas the template look-ups also accept derived ones.
Component* Object::getComponent(std::type_index type) const {
  for (auto& c : components_)
    if (!c->destroyRequested() && std::type_index(typeid(*c)) == type) return c.get();
  return nullptr;
}

Object& Object::adoptChild(std::unique_ptr<Object> child) {
  Object& ref = *child;
  ref.parent_ = this;
  ref.scene_ = nullptr;
  // A home the child already has is kept.
  if (!ref.home_ && home_) ref.setHome(home_);
  children_.push_back(std::move(child));
  return ref;
}

Component& Object::addComponent(std::unique_ptr<Component> c) {
  // The owner is set before the engine hears of the component, since its hooks may run at once.
  c->object_ = this;
  Component& ref = *c;
  if (!ref.type_) ref.type_ = Registry::instance().find(typeid(ref));
  components_.push_back(std::move(c));
  if (engine_) engine_->componentAttached(ref);
  return ref;
}

}  // namespace engine
