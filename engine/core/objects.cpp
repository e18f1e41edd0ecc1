/*
 * Keeps the objects of the active and persistent scenes and runs their components' hooks from
 * creation to destruction. A tree is linked into place, its components are entered in flat lists,
 * and then creation and enable hooks run if it is active; start hooks wait for runStarts.
 * Destruction on request is queued until runDestruction. Destroyed components leave empty entries
 * in the flat lists, which closeGaps later removes while renumbering the slots stored in the
 * components. The structure_ counter, raised by changes that may let a component start, spares
 * runStarts needless looks.
 */
#include "engine/core/objects.h"

#include <algorithm>
#include <initializer_list>

#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/routines.h"

namespace engine {

// Both scenes exist from the start, so a root can be placed before anything is installed.
ObjectStore::ObjectStore(Engine& engine, Routines& routines)
    : engine_(engine),
      routines_(routines),
      active_(std::make_unique<Scene>("", -1)),
      persistent_(std::make_unique<Scene>("DontDestroyOnLoad", -1)) {}

// Each destroyNow takes the root out of its list, which is what ends the loop. Roots that hooks
// add to the scene being emptied are destroyed too.
void ObjectStore::destroyAll() {
  for (Scene* s : {active_.get(), persistent_.get()}) {
    while (!s->roots_.empty()) destroyNow(*s->roots_.back());
  }
}

// ---- the frame's share
// -------------------------------------------------------

void ObjectStore::runStarts() {
  if (pendingStart_.empty()) return;
  // Whether one can start hangs on switches that all count as changes: with
  // none since the last look, those still waiting must wait on.
  if (structure_ == startsLookedAt_) return;
  // Recorded before any hook runs, so a change made by a start hook differs from it and brings
  // another look next time.
  startsLookedAt_ = structure_;
  // Those that cannot start yet keep their place, moved down over the gaps
  // (not copied: a frame with many waiting should cost no more than a look).
  // Starts may create objects whose components start in the same pass.
  size_t kept = 0;
  for (size_t i = 0; i < pendingStart_.size(); ++i) {
    Component* c = pendingStart_[i].get();
    // Entries that are gone, destroyed or already started are not kept. With A ready, B waiting
    // and C ready, A and C start, B moves to place 0 and the list shrinks to one.
    if (!c || c->destroyed_ || c->started_) continue;
    if (c->destroyRequested_ || !c->created_ || !c->isActiveAndEnabled()) {
      if (kept != i) pendingStart_[kept] = std::move(pendingStart_[i]);
      ++kept;
      continue;
    }
    // Set even when there is no onStart, because runHook passes over components that have not
    // started.
    c->started_ = true;
    if (c->hookMask_ & kHookStart) guardHook(*c, "onStart", [c] { c->onStart(); });
  }
  pendingStart_.resize(kept);
}

void ObjectStore::runHook(uint32_t mask, const char* name) {
  const int h = frameHookIndex(mask);
  const std::vector<HookEntry>& list = hookLists_[h];
  // Components added by a hook wait for the next frame.
  const size_t n = list.size();
  // The component and object a few places on are asked of memory while this
  // one runs, so a scene larger than the caches waits less for them.
  constexpr size_t kAhead = 8;
  for (size_t i = 0; i < n; ++i) {
    // Read through the list each time: a hook that adds a component may move it.
    if (i + kAhead < n) {
      // What a hook reads of them: the component's flags and object, and the
      // object's flags and transform, which may straddle a line.
      const HookEntry& next = list[i + kAhead];
      __builtin_prefetch(&next.component->object_);
      __builtin_prefetch(&next.object->active_);
      __builtin_prefetch(&next.object->transform_.version_);
    }
    Component* c = list[i].component;
    // The entry is empty if an earlier hook in this pass destroyed the component. The other
    // switches are read afresh because hooks can change them too.
    if (!c || !c->started_ || !c->enabled_ || c->destroyRequested_) continue;
    Object* o = list[i].object;
    if (!o->activeInHierarchy()) continue;
    // Copied out of the list, since the hook may grow the list and move its storage.
    void (*call)(Component&) = list[i].call;
    guardHook(*c, name, [c, call] { call(*c); });
  }
}

// Packs the lists in place and keeps their order: [A, empty, C] becomes [A, C] and C's slot drops
// from 2 to 1. Entries shift, so this must not run while runHook is walking a list.
void ObjectStore::closeGaps() {
  if (!componentsDirty_) return;
  size_t w = 0;
  for (size_t i = 0; i < components_.size(); ++i)
    if (components_[i]) {
      components_[i]->slot_ = static_cast<uint32_t>(w);
      components_[w++] = components_[i];
    }
  components_.resize(w);
  for (int h = 0; h < kFrameHooks; ++h) {
    auto& list = hookLists_[h];
    size_t k = 0;
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].component) {
        list[i].component->hookSlots_[h] = static_cast<uint32_t>(k);
        list[k++] = list[i];
      }
    list.resize(k);
  }
  componentsDirty_ = false;
}

// The component's object must be set by now, because the hook entries store a copy of that
// pointer. No hooks run here.
void ObjectStore::enter(Component& c) {
  ++structure_;
  c.slot_ = static_cast<uint32_t>(components_.size());
  components_.push_back(&c);
  // The order must agree with frameHookIndex, which picks the list that runHook walks.
  static constexpr uint32_t kBits[kFrameHooks] = {kHookFixedUpdate, kHookUpdate, kHookLateUpdate};
  const FrameHookCalls& calls = c.hookCalls_ ? *c.hookCalls_ : kVirtualFrameHooks;
  for (int h = 0; h < kFrameHooks; ++h)
    if (c.hookMask_ & kBits[h]) {
      c.hookSlots_[h] = static_cast<uint32_t>(hookLists_[h].size());
      hookLists_[h].push_back({&c, c.object_, calls.call[h]});
    }
  listComponent(c);
  pendingStart_.push_back(&c);
}

// ---- lists by type -----------------------------------------------------------

size_t ObjectStore::nextTypeSlot() {
  // The counter is shared by all stores, so no number is given out twice.
  static size_t next = 0;
  return next++;
}

// Remembers, for each concrete class, which type lists it belongs to and how far the listed type
// lies from the Component base. The offset is the same for all objects of one class, so a cast is
// needed once per class and list. If two lists existed when the class was last met and a third was
// added since, only the third is asked.
ObjectStore::Membership& ObjectStore::membershipOf(Component& c) {
  Membership& m = memberships_[&typeid(c)];
  // Lists made since the class was last met are asked about it once.
  for (; m.asked < listOrder_.size(); ++m.asked) {
    const size_t slot = listOrder_[m.asked];
    if (void* t = typeLists_[slot]->cast(&c))
      m.lists.push_back({slot, static_cast<char*>(t) - reinterpret_cast<char*>(&c)});
  }
  return m;
}

void ObjectStore::listComponent(Component& c) {
  if (listOrder_.empty()) return;
  char* at = reinterpret_cast<char*>(&c);
  for (const Membership::In& in : membershipOf(c).lists) typeLists_[in.slot]->members.push_back({&c, at + in.offset});
}

// The component must still be whole, because its class is read through typeid.
void ObjectStore::unlistComponent(Component& c) {
  if (listOrder_.empty()) return;
  for (const Membership::In& in : membershipOf(c).lists) {
    // Scenes end from their last object back, so the one wanted is near the end.
    auto& m = typeLists_[in.slot]->members;
    auto it = std::find_if(m.rbegin(), m.rend(), [&](const TypeList::Member& x) { return x.component == &c; });
    // A reverse iterator's base is one past its element, so it is advanced first to erase the
    // right one. The order of the rest is kept.
    if (it != m.rend()) m.erase(std::next(it).base());
  }
}

// ---- components and activation --------------------------------------------

void ObjectStore::componentAttached(Component& c) {
  // Entered in the lists before its hooks run, so a hook that searches by type can already find
  // it. On an inactive object the hooks wait for objectActivated.
  enter(c);
  Object& o = c.object();
  if (o.scene() && o.activeInHierarchy()) {
    if (!c.created_) {
      c.created_ = true;
      guardHook(c, "onCreate", [&] { c.onCreate(); });
    }
    // Tested after onCreate, which may have disabled the component or asked for its destruction.
    if (c.enabled_ && !c.enabledCalled_ && !c.destroyRequested_) {
      c.enabledCalled_ = true;
      guardHook(c, "onEnable", [&] { c.onEnable(); });
    }
  }
}

// Hooks may add components or children, so the loops go by index and read the size each time. A
// component added this way may have had its hooks already through componentAttached; created_ and
// enabledCalled_ keep them from running twice.
void ObjectStore::objectActivated(Object& o) {
  if (!o.activeSelf()) return;
  // Components first, then children, each component created then enabled.
  for (size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    if (c.destroyRequested_) continue;
    if (!c.created_) {
      c.created_ = true;
      guardHook(c, "onCreate", [&] { c.onCreate(); });
    }
    if (!o.activeInHierarchy()) return;  // a creation hook switched it off again
    if (c.enabled_ && !c.enabledCalled_) {
      c.enabledCalled_ = true;
      guardHook(c, "onEnable", [&] { c.onEnable(); });
    }
  }
  for (size_t i = 0; i < o.children_.size(); ++i) objectActivated(*o.children_[i]);
}

void ObjectStore::objectDeactivated(Object& o) {
  for (size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    // Routines and delayed calls end even for a component whose onEnable never ran.
    routines_.stop(c, nullptr);
    routines_.cancelCalls(c, nullptr);
    if (c.enabledCalled_) {
      c.enabledCalled_ = false;
      guardHook(c, "onDisable", [&] { c.onDisable(); });
    }
  }
  // A child with its own switch off was inactive before, so its subtree has nothing to hear.
  for (size_t i = 0; i < o.children_.size(); ++i)
    if (o.children_[i]->activeSelf()) objectDeactivated(*o.children_[i]);
}

// ---- objects
// -----------------------------------------------------------------

namespace {
// An object's components come before those of its children, which also sets their order in the
// hook lists.
void collectComponents(Object& o, std::vector<Component*>& out) {
  for (auto& c : o.components()) out.push_back(c.get());
  for (auto& ch : o.children()) collectComponents(*ch, out);
}
}  // namespace

void ObjectStore::enlist(Object& root) {
  std::vector<Component*> comps;
  collectComponents(root, comps);
  for (Component* c : comps) enter(*c);
}

// The order matters: the tree is linked first, because activity and scene are read through the
// parent chain, then all its components are listed, and only then do hooks run. A hook in one part
// can therefore find the other parts.
void ObjectStore::placeRoot(std::unique_ptr<Object> o, Object* parent) {
  ++structure_;
  Object& ref = *o;
  ref.attachTo(&engine_);
  if (parent) {
    ref.parent_ = parent;
    parent->children_.push_back(std::move(o));
  } else {
    ref.scene_ = active_.get();
    active_->roots_.push_back(std::move(o));
  }
  enlist(ref);
  if (ref.activeInHierarchy()) objectActivated(ref);
}

Object& ObjectStore::create(const std::string& name, Object* parent) {
  auto o = std::make_unique<Object>(name);
  Object& ref = *o;
  placeRoot(std::move(o), parent);
  return ref;
}

namespace {
// Builds the copy with a home but no engine, so neither setActive nor addComponent runs hooks.
// Fields are not copied yet; r and pairs record what belongs to what for copyDetached.
std::unique_ptr<Object> copyTree(Engine& home, const Object& src, Remap& r,
                                 std::vector<std::pair<const Component*, Component*>>& pairs) {
  auto o = std::make_unique<Object>(src.name());
  o->setHome(&home);
  o->setTag(src.tag());
  o->setLayer(src.layer());
  o->setActive(src.activeSelf());
  o->transform().setLocalPosition(src.transform().localPosition());
  o->transform().setLocalRotation(src.transform().localRotation());
  o->transform().setLocalScale(src.transform().localScale());
  r.map[&src] = o.get();
  for (auto& c : src.components()) {
    // Components on their way out are not copied.
    if (c->destroyRequested()) continue;
    const TypeInfo* ti = c->typeInfo();
    if (!ti) {
      Log::warning("a component of '" + src.name() + "' is not registered and is left out of the copy");
      continue;
    }
    auto copy = ti->make();
    copy->setEnabled(c->enabled());
    r.map[c.get()] = copy.get();
    pairs.emplace_back(c.get(), copy.get());
    o->addComponent(std::move(copy));
  }
  for (auto& ch : src.children()) o->adoptChild(copyTree(home, *ch, r, pairs));
  return o;
}
}  // namespace

std::unique_ptr<Object> ObjectStore::copyDetached(const Object& original) {
  Remap r;
  std::vector<std::pair<const Component*, Component*>> pairs;
  auto copy = copyTree(engine_, original, r, pairs);
  // A second pass, so that r already maps the whole tree when the first field is copied, including
  // references to parts built later. Every source in pairs has type info, since copyTree leaves
  // out those without.
  for (auto& [src, dst] : pairs)
    for (auto& f : src->typeInfo()->fields) f.copy(*src, *dst, r);
  return copy;
}

// The given pose is in world terms, while the local scale stays as copied, so a scaled parent also
// scales the clone. Only the top object is renamed: "Box" becomes "Box(Clone)".
Object& ObjectStore::clone(const Object& original, Vec3 position, Quat rotation, Object* parent) {
  auto copy = copyDetached(original);
  copy->setName(original.name() + "(Clone)");
  Object& ref = *copy;
  // Place before the hooks run, so that creation hooks see the final pose.
  if (parent) {
    Vec3 lp = parent->transform().inverseTransformPoint(position);
    ref.transform().setLocalPosition(lp);
    ref.transform().setLocalRotation(parent->transform().rotation().inverse() * rotation);
  } else {
    ref.transform().setLocalPosition(position);
    ref.transform().setLocalRotation(rotation);
  }
  placeRoot(std::move(copy), parent);
  return ref;
}

// Marks and queues; the object stays in its scene until runDestruction. The mark makes a second
// request do nothing.
void ObjectStore::destroy(Object* o) {
  if (!o || o->destroyRequested_) return;
  ++structure_;
  o->destroyRequested_ = true;
  destroyObjects_.emplace_back(o);
}

void ObjectStore::destroy(Component* c) {
  if (!c || c->destroyRequested_) return;
  ++structure_;
  c->destroyRequested_ = true;
  destroyComponents_.emplace_back(c);
}

// Moves the whole tree that holds the object, as scenes own roots only. No hooks run. The
// persistent scene is left alone by install, which empties just the active one.
void ObjectStore::dontDestroyOnLoad(Object& o) {
  Object* root = &o;
  while (root->parent_) root = root->parent_;
  Scene* s = root->scene_;
  if (!s || s == persistent_.get()) return;
  auto it = std::find_if(s->roots_.begin(), s->roots_.end(), [&](auto& p) { return p.get() == root; });
  if (it == s->roots_.end()) return;
  // Taken out before the erase, which would otherwise delete the object.
  auto owned = std::move(*it);
  s->roots_.erase(it);
  root->scene_ = persistent_.get();
  persistent_->roots_.push_back(std::move(owned));
}

// Ends the component but does not free it; the caller does that. The flag is set first, so a hook
// that leads back here finds nothing left to do.
void ObjectStore::destroyComponentNow(Component& c) {
  if (c.destroyed_) return;
  c.destroyed_ = true;
  routines_.stop(c, nullptr);
  routines_.cancelCalls(c, nullptr);
  if (c.enabledCalled_) {
    c.enabledCalled_ = false;
    guardHook(c, "onDisable", [&] { c.onDisable(); });
  }
  // onDestroy is paired with onCreate: a component that was never active hears neither.
  if (c.created_) guardHook(c, "onDestroy", [&] { c.onDestroy(); });
  // The pointer is compared because a component that was never entered may hold a slot number that
  // belongs to another.
  if (c.slot_ < components_.size() && components_[c.slot_] == &c) {
    components_[c.slot_] = nullptr;
    for (int h = 0; h < kFrameHooks; ++h) {
      auto& list = hookLists_[h];
      // Blanked rather than erased, so runHook's position and the other components' slots stay
      // valid until closeGaps.
      if (c.hookSlots_[h] < list.size() && list[c.hookSlots_[h]].component == &c) list[c.hookSlots_[h]] = {};
    }
    unlistComponent(c);
  }
  ++structure_;
  componentsDirty_ = true;
}

void ObjectStore::destroyNow(Object& o) {
  // Children first so that each hears its own end while its parent is whole.
  for (size_t i = o.children_.size(); i-- > 0;) destroyNow(*o.children_[i]);
  for (size_t i = 0; i < o.components_.size(); ++i) destroyComponentNow(*o.components_[i]);
  // Out of the parent's or scene's list before it is freed, so its destructor runs with no list
  // still holding it.
  std::unique_ptr<Object> owned = takeOwnership(o);
  ++structure_;
  owned.reset();
}

// Returns null when the object is in neither a parent's nor a scene's list, and destroyNow then
// frees nothing.
std::unique_ptr<Object> ObjectStore::takeOwnership(Object& o) {
  std::vector<std::unique_ptr<Object>>* list = nullptr;
  if (o.parent_)
    list = &o.parent_->children_;
  else if (o.scene_)
    list = &o.scene_->roots_;
  if (!list) return nullptr;
  // Teardown ends objects from the last one back: look from that end.
  auto rit = std::find_if(list->rbegin(), list->rend(), [&](auto& p) { return p.get() == &o; });
  if (rit == list->rend()) return nullptr;
  auto it = std::next(rit).base();
  auto owned = std::move(*it);
  list->erase(it);
  return owned;
}

void ObjectStore::runDestruction() {
  // The size is read each time, so components queued by these hooks go in the same pass. One
  // queued while the objects below are destroyed waits for the next call.
  for (size_t i = 0; i < destroyComponents_.size(); ++i) {
    Component* c = destroyComponents_[i].get();
    if (!c) continue;
    destroyComponentNow(*c);
    // The component is still owned by this list here, so reading its object is valid; the erase is
    // what frees it.
    auto& list = c->object_->components_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
    if (it != list.end()) list.erase(it);
  }
  destroyComponents_.clear();
  for (size_t i = 0; i < destroyObjects_.size(); ++i) {
    Object* o = destroyObjects_[i].get();
    if (o) destroyNow(*o);
  }
  destroyObjects_.clear();
}

void ObjectStore::install(std::vector<std::unique_ptr<Object>> roots, const std::string& name, int buildIndex) {
  while (!active_->roots_.empty()) destroyNow(*active_->roots_.back());
  // Objects queued for destruction in the old scene are gone already.
  destroyObjects_.clear();
  routines_.dropEnded();
  active_ = std::make_unique<Scene>(name, buildIndex);
  // Hooks may add or remove roots, so the loops below follow this separate list.
  std::vector<Object*> placed;
  for (auto& r : roots) {
    r->attachTo(&engine_);
    r->scene_ = active_.get();
    placed.push_back(r.get());
    active_->roots_.push_back(std::move(r));
  }
  // All roots are listed before any is activated, so the first root's hooks can find components of
  // the last.
  for (Object* r : placed) enlist(*r);
  for (Object* r : placed)
    if (r->activeInHierarchy()) objectActivated(*r);
}

// ---- finding
// -----------------------------------------------------------------

namespace {
// Visits a parent before its children and stops as soon as fn returns true. Children are reached
// by index because fn may add some.
template <class F> bool walk(Object& o, F& fn) {
  if (fn(o)) return true;
  for (size_t i = 0; i < o.children().size(); ++i)
    if (walk(*o.children()[i], fn)) return true;
  return false;
}

// The first object, depth first through the scenes in order, that is active,
// not on its way out and matches.
template <class Match> Object* firstLive(std::initializer_list<Scene*> scenes, const Match& match) {
  Object* found = nullptr;
  auto f = [&](Object& o) {
    // The match comes first because the activity test climbs to the root. A match that is inactive
    // or being destroyed does not end the search.
    if (match(o) && o.activeInHierarchy() && !o.destroyRequested()) {
      found = &o;
      return true;
    }
    return false;
  };
  for (Scene* s : scenes)
    for (size_t i = 0; i < s->roots().size() && !found; ++i) walk(*s->roots()[i], f);
  return found;
}
}  // namespace

// Inactive objects and those awaiting destruction are visited too; callers filter them.
void ObjectStore::forEach(const std::function<void(Object&)>& fn) const {
  auto f = [&](Object& o) {
    fn(o);
    return false;
  };
  for (Scene* s : {active_.get(), persistent_.get()})
    for (size_t i = 0; i < s->roots_.size(); ++i) walk(*s->roots_[i], f);
}

// A name with '/' is a path from a root: "/a/b/c" looks for root "a", then "b/c" below it, and
// "/a" matches roots alone. If that leads to nothing active, the next root of the same name is
// tried. A plain name matches at any depth.
Object* ObjectStore::find(const std::string& nameOrPath) const {
  if (nameOrPath.find('/') != std::string::npos) {
    std::string p = nameOrPath[0] == '/' ? nameOrPath.substr(1) : nameOrPath;
    size_t slash = p.find('/');
    std::string first = p.substr(0, slash);
    for (Scene* s : {active_.get(), persistent_.get()})
      for (auto& r : s->roots_)
        if (r->name() == first) {
          Transform* t = slash == std::string::npos ? &r->transform() : r->transform().find(p.substr(slash + 1));
          if (t && t->object().activeInHierarchy()) return &t->object();
        }
    return nullptr;
  }
  return firstLive({active_.get(), persistent_.get()}, [&](Object& o) { return o.name() == nameOrPath; });
}

Object* ObjectStore::findWithTag(const std::string& tag) const {
  return firstLive({active_.get(), persistent_.get()}, [&](Object& o) { return o.tag() == tag; });
}

std::vector<Object*> ObjectStore::findAllWithTag(const std::string& tag) const {
  std::vector<Object*> out;
  forEach([&](Object& o) {
    if (o.tag() == tag && o.activeInHierarchy() && !o.destroyRequested()) out.push_back(&o);
  });
  return out;
}

}  // namespace engine
