/*
 * Makes copies of templates ahead of use and lends them out by name, treating a copy as free while
 * it is inactive in the hierarchy. SetUp resolves a prototype for each entry, and MakeCopy puts
 * each copy into pooledObjectList, which the lookups search. A lent copy comes back at once
 * through ReturnToPool, or after a delay through the DisableObject routine.
 */
#include "archery/ObjectsPooler.h"

#include <string_view>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics3d.h"

namespace engine {

void FieldCodec<PoolEntry>::read(PoolEntry& v, const Json& j, BindContext& ctx) {
  if (!j.is_object()) throw FieldError("expected {\"obj\": template, \"pooledAmount\": n, \"willGrow\": bool}, got " + j.dump());
  // Read into a local first, so a bad key or value throws without changing v. Keys left out keep
  // their defaults, 0 copies and no growth.
  PoolEntry e;
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it.key() == "obj") FieldCodec<TemplateRef>::read(e.obj, it.value(), ctx);
    else if (it.key() == "pooledAmount") FieldCodec<int>::read(e.pooledAmount, it.value(), ctx);
    else if (it.key() == "willGrow") FieldCodec<bool>::read(e.willGrow, it.value(), ctx);
    else throw FieldError("unknown key \"" + it.key() + "\" (obj, pooledAmount, willGrow)");
  }
  if (e.pooledAmount < 0) throw FieldError("pooledAmount must not be negative");
  v = e;
}

}  // namespace engine

ObjectsPooler* ObjectsPooler::instance = nullptr;

namespace {
engine::Registration<ObjectsPooler> registration("ObjectsPooler", [](auto& t) { ObjectsPooler::describe(t); });
}  // namespace

// The copies are made here rather than at start, so that every bow and
// spawner finds them at its own start whatever the order of the scene.
void ObjectsPooler::onCreate() {
  instance = this;
  SetUp();
}

void ObjectsPooler::onDestroy() {
  // A pool created later may have taken over the pointer, and destroying the older one must not
  // clear it.
  if (instance == this) instance = nullptr;
}

void ObjectsPooler::SetUp() {
  // Runs once, so entries given after onCreate get no copies made in advance.
  if (setUp_) return;
  setUp_ = true;
  pooledObjectList.clear();
  prototypes_.clear();
  for (const PoolEntry& e : pooledObjectEntries) {
    std::string err;
    auto proto = e.obj ? engine().templatePrototype(e.obj.name, &err) : nullptr;
    if (!proto && e.obj) engine::Log::error("ObjectsPooler: cannot copy the template '" + e.obj.name + "': " + err);
    // A failed entry is stored as null too, so that prototypes_ and pooledObjectEntries keep the
    // same indexes.
    prototypes_.push_back(proto);
  }
  for (size_t i = 0; i < pooledObjectEntries.size(); ++i) {
    if (!prototypes_[i]) continue;
    // Switching a copy off is what marks it as free; one left active would count as in use.
    for (int n = 0; n < pooledObjectEntries[i].pooledAmount; ++n)
      if (engine::Object* copy = MakeCopy(i)) copy->setActive(false);
  }
}

engine::Object* ObjectsPooler::MakeCopy(size_t entry) {
  const engine::Object& proto = *prototypes_[entry];
  engine::Object& copy = engine().clone(proto, proto.transform().position(), proto.transform().rotation(), &object());
  pooledObjectList.emplace_back(&copy);
  return &copy;
}

namespace {
// Whether `name` is `entry` + "(Clone)", without making the joined text.
bool isCopyOf(const std::string& name, const std::string& entry) {
  // "Arrow" matches "Arrow(Clone)", 5 + 7 characters, but not "Mavla Arrow(Clone)". A copy that is
  // renamed is no longer found by GetPooledObject.
  static constexpr std::string_view kSuffix = "(Clone)";
  return name.size() == entry.size() + kSuffix.size() && name.compare(0, entry.size(), entry) == 0 &&
         std::string_view(name).substr(entry.size()) == kSuffix;
}
}  // namespace

engine::Object* ObjectsPooler::GetPooledObject(const std::string& entryName) {
  for (const auto& h : pooledObjectList) {
    engine::Object* o = h.get();
    // Activity is judged in the hierarchy, so a copy under an inactive parent counts as free even
    // if it is switched on itself.
    if (o && !o->destroyRequested() && !o->activeInHierarchy() && isCopyOf(o->name(), entryName)) return o;
  }
  for (size_t i = 0; i < pooledObjectEntries.size(); ++i) {
    if (i >= prototypes_.size() || !prototypes_[i] || prototypes_[i]->name() != entryName) continue;
    // The search goes on, as another entry of the same name may be allowed to grow.
    if (!pooledObjectEntries[i].willGrow) continue;
    return MakeCopy(i);
  }
  return nullptr;
}

engine::Object* ObjectsPooler::InstantiatePooledObject(const std::string& entryName, engine::Vec3 position,
                                                       engine::Quat rotation) {
  engine::Object* go = GetPooledObject(entryName);
  if (!go) return nullptr;
  // A reused copy is placed before it is switched on, so it does not become active at its old
  // position.
  go->transform().setPosition(position);
  go->transform().setRotation(rotation);
  go->setActive(true);
  return go;
}

engine::Object* ObjectsPooler::InstantiateAndDeactivatePooledObject(const std::string& entryName, engine::Vec3 position,
                                                                    engine::Quat rotation, float time) {
  engine::Object* go = InstantiatePooledObject(entryName, position, rotation);
  if (go) DeactivatePooledObjectAfterDelay(*go, time);
  return go;
}

void ObjectsPooler::DeactivatePooledObjectAfterDelay(engine::Object& go, float time) {
  startRoutine(DisableObject(engine::Handle<engine::Object>(&go), time), "DisableObject");
}

// Holds a handle across the wait, because the object may be destroyed before the time is up.
engine::Routine ObjectsPooler::DisableObject(engine::Handle<engine::Object> go, float time) {
  co_await engine::wait(time);
  if (engine::Object* o = go.get()) {
    o->transform().setParent(&transform(), true);
    o->setActive(false);
  }
}

void ObjectsPooler::ReturnToPool(engine::Object& go) {
  // Off first, so that moving it under the pool's object wakes nothing up.
  go.setActive(false);
  go.transform().setParent(&transform(), false);
  go.transform().setLocalPosition({});
  go.transform().setLocalEulerAngles({});
  // Keeps the arrow still when it is next loaded on a bow, until Bow's Launch makes the body
  // dynamic again.
  if (auto* body = go.getComponent<engine::Body3D>()) body->setIsKinematic(true);
}

// Compares addresses, so a copy is recognised under any parent or name.
bool ObjectsPooler::Owns(const engine::Object& go) const {
  for (const auto& h : pooledObjectList)
    if (h.get() == &go) return true;
  return false;
}

// Copies destroyed since they were made are left out, so the result can be shorter than
// PooledCount.
std::vector<engine::Object*> ObjectsPooler::PooledObjects() const {
  std::vector<engine::Object*> out;
  out.reserve(pooledObjectList.size());
  for (const auto& h : pooledObjectList)
    if (h.get()) out.push_back(h.get());
  return out;
}
