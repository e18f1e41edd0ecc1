#include "engine/core/engine.h"

#include <algorithm>
#include <fstream>
#include <initializer_list>

#include "engine/content/scene_builder.h"
#include "engine/core/json_file.h"
#include "engine/core/log.h"

namespace engine {
namespace {

Engine* g_current = nullptr;

std::vector<std::pair<int, SubsystemRegistration::Factory>>& subsystemFactories() {
  static std::vector<std::pair<int, SubsystemRegistration::Factory>> f;
  return f;
}

std::map<std::string, Engine::AssetLoader>& assetLoaders() {
  static std::map<std::string, Engine::AssetLoader> m;
  return m;
}

bool readJsonFile(const std::filesystem::path& p, nlohmann::json& out, std::string& error) {
  return engine::readJsonFile(p, p.string(), out, error);
}

}  // namespace

struct Engine::RoutineEntry {
  Routine::Handle h;
  Component* owner = nullptr;
  Handle<Component> ownerHandle;
  std::string name;
  bool dead = false;
  bool running = false;
  bool queued = false;  // held by the time queue, which frees it last
};

struct Engine::InvokeEntry {
  Component* owner = nullptr;
  Handle<Component> ownerHandle;
  std::string name;
  double next = 0;
  float interval = -1;
  long long frame = 0;
  bool dead = false;
};

SubsystemRegistration::SubsystemRegistration(int order, Factory f) {
  subsystemFactories().emplace_back(order, std::move(f));
}

void Engine::registerAssetKind(const std::string& kind, AssetLoader loader) { assetLoaders()[kind] = std::move(loader); }

Engine* Engine::current() { return g_current; }

Engine::Engine(EngineOptions options) : options_(std::move(options)) {
  previous_ = g_current;
  g_current = this;
  if (options_.contentDir.empty()) options_.contentDir = std::filesystem::path(GAME_SOURCE_DIR) / "content";
  Log::setEcho(options_.echoLog);
  prefs_ = std::make_unique<MemoryPrefs>();
  active_ = std::make_unique<Scene>("", -1);
  persistent_ = std::make_unique<Scene>("DontDestroyOnLoad", -1);
  loadProjectFiles();
  auto factories = subsystemFactories();
  std::stable_sort(factories.begin(), factories.end(), [](auto& a, auto& b) { return a.first < b.first; });
  for (auto& [order, make] : factories) subsystems_.push_back(make(*this));
}

Engine::~Engine() {
  g_current = this;
  for (auto& r : routines_)
    if (r->h) r->h.destroy();
  timeQueue_.clear();
  frameWaiters_.clear();
  endOfFrameWaiters_.clear();
  routines_.clear();
  invokes_.clear();
  for (Scene* s : {active_.get(), persistent_.get()}) {
    while (!s->roots_.empty()) destroyNow(*s->roots_.back());
  }
  try {
    prefs_->save();
  } catch (const std::exception& e) {
    Log::error(std::string("could not store the preferences: ") + e.what());
  }
  subsystems_.clear();
  templateSceneFields_.clear();
  templates_.clear();
  g_current = previous_;
}

void Engine::loadProjectFiles() {
  std::string err;
  nlohmann::json j;
  auto dir = options_.contentDir;
  if (std::filesystem::exists(dir / "build.json")) {
    if (readJsonFile(dir / "build.json", j, err) && j.contains("scenes") && j["scenes"].is_array()) {
      for (auto& s : j["scenes"])
        if (s.is_string()) buildList_.push_back(s.get<std::string>());
    } else {
      Log::error(err.empty() ? (dir / "build.json").string() + ": needs a list \"scenes\"" : err);
    }
  }
  layers_ = {"Default"};
  if (std::filesystem::exists(dir / "layers.json")) {
    if (readJsonFile(dir / "layers.json", j, err) && j.contains("layers") && j["layers"].is_array()) {
      layers_.clear();
      for (auto& s : j["layers"]) layers_.push_back(s.is_string() ? s.get<std::string>() : std::string());
    } else {
      Log::error(err.empty() ? (dir / "layers.json").string() + ": needs a list \"layers\"" : err);
    }
  }
  config_ = nlohmann::json::object();
  if (std::filesystem::exists(dir / "config.json")) {
    if (!readJsonFile(dir / "config.json", config_, err)) {
      Log::error(err);
      config_ = nlohmann::json::object();
    }
  }
}

int Engine::buildIndexOf(const std::string& scene) const {
  for (size_t i = 0; i < buildList_.size(); ++i)
    if (buildList_[i] == scene) return static_cast<int>(i);
  return -1;
}

int Engine::layerIndex(const std::string& name) const {
  for (size_t i = 0; i < layers_.size(); ++i)
    if (layers_[i] == name) return static_cast<int>(i);
  return -1;
}

std::shared_ptr<void> Engine::asset(const std::string& kind, const std::string& name, std::string* error) {
  std::string key = kind + ":" + name;
  if (auto it = assets_.find(key); it != assets_.end()) return it->second;
  auto lit = assetLoaders().find(kind);
  if (lit == assetLoaders().end()) {
    if (error) *error = "no loader for assets of kind '" + kind + "'";
    return nullptr;
  }
  try {
    auto a = lit->second(*this, name);
    if (!a) {
      if (error) *error = "unknown " + kind + " '" + name + "'";
      return nullptr;
    }
    assets_[key] = a;
    return a;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return nullptr;
  }
}

void Engine::setPrefs(std::unique_ptr<Prefs> p) { prefs_ = std::move(p); }

// ---- the frame ---------------------------------------------------------------

void Engine::runFrames(int n) {
  for (int i = 0; i < n && !quitRequested_; ++i) runFrame(1.0f / 60.0f);
}

void Engine::runFrame(float realDt) {
  g_current = this;
  Time& t = time_;
  ++t.frameCount;
  t.unscaledDeltaTime = realDt;
  t.unscaledTime += realDt;
  float scaled = std::min(realDt, t.maximumDeltaTime) * t.timeScale;
  t.deltaTime = scaled;
  t.time += scaled;
  // Smoothed over real frame times and scaled by the current scale, so it
  // follows a change of scale at once (0 stops whatever moves by it).
  float realClamped = std::min(realDt, t.maximumDeltaTime);
  smoothRealDelta_ = t.frameCount == 1 ? realClamped : smoothRealDelta_ + (realClamped - smoothRealDelta_) * 0.2f;
  t.smoothDeltaTime = smoothRealDelta_ * t.timeScale;

  for (auto& s : subsystems_) s->beginFrame();
  stepAsyncLoad();

  fixedAccumulator_ += scaled;
  while (fixedAccumulator_ >= t.fixedDeltaTime - 1e-7) {
    fixedAccumulator_ -= t.fixedDeltaTime;
    t.inFixedStep = true;
    t.deltaTime = t.fixedDeltaTime;
    size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
      Component* c = components_[i];
      if (c && c->started_ && (c->hookMask_ & kHookFixedUpdate) && c->isActiveAndEnabled())
        guard(*c, "onFixedUpdate", [c] { c->onFixedUpdate(); });
    }
    for (auto& s : subsystems_) s->fixedStep(t.fixedDeltaTime);
    t.inFixedStep = false;
    t.deltaTime = scaled;
  }

  runStarts();
  {
    size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
      Component* c = components_[i];
      if (c && c->started_ && (c->hookMask_ & kHookUpdate) && c->isActiveAndEnabled())
        guard(*c, "onUpdate", [c] { c->onUpdate(); });
    }
  }
  runRoutines(false);
  runInvokes();
  {
    size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
      Component* c = components_[i];
      if (c && c->started_ && (c->hookMask_ & kHookLateUpdate) && c->isActiveAndEnabled())
        guard(*c, "onLateUpdate", [c] { c->onLateUpdate(); });
    }
  }
  for (auto& s : subsystems_) s->afterUpdate();
  for (auto& s : subsystems_) s->draw();
  runRoutines(true);
  runDestruction();
  for (auto& s : subsystems_) s->endFrame();
  switchSceneIfRequested();
  if (prefs_->dirty()) {
    try {
      prefs_->save();
    } catch (const std::exception& e) {
      Log::error(std::string("could not store the preferences: ") + e.what());
    }
  }
  if (componentsDirty_) {
    size_t w = 0;
    for (size_t i = 0; i < components_.size(); ++i)
      if (components_[i]) {
        components_[i]->slot_ = w;
        components_[w++] = components_[i];
      }
    components_.resize(w);
    componentsDirty_ = false;
  }
}

void Engine::runStarts() {
  if (pendingStart_.empty()) return;
  std::vector<Handle<Component>> waiting;
  // Starts may create objects whose components start in the same pass.
  for (size_t i = 0; i < pendingStart_.size(); ++i) {
    Component* c = pendingStart_[i].get();
    if (!c || c->destroyed_ || c->started_) continue;
    if (c->destroyRequested_ || !c->created_ || !c->isActiveAndEnabled()) {
      waiting.push_back(c);
      continue;
    }
    c->started_ = true;
    if (c->hookMask_ & kHookStart) guard(*c, "onStart", [c] { c->onStart(); });
  }
  pendingStart_ = std::move(waiting);
}

// ---- routines and named calls -----------------------------------------------

void Wait::await_suspend(Routine::Handle h) {
  Engine* e = Engine::current();
  WaitState& w = h.promise().wait;
  w.kind = kind;
  w.frame = e ? e->time().frameCount : 0;
  w.predicate = std::move(predicate);
  if (kind == WaitKind::Seconds) w.target = (e ? e->time().time : 0) + seconds;
  if (kind == WaitKind::RealSeconds) w.target = (e ? e->time().unscaledTime : 0) + seconds;
}

void Engine::finishRoutine(RoutineEntry& e) {
  if (e.h.done() && e.h.promise().error) {
    try {
      std::rethrow_exception(e.h.promise().error);
    } catch (const std::exception& ex) {
      Log::error(e.owner->typeName() + " routine '" + e.name + "' failed: " + ex.what());
    } catch (...) {
      Log::error(e.owner->typeName() + " routine '" + e.name + "' failed");
    }
  }
  e.h.destroy();
  e.h = {};
  e.dead = true;
}

// Files a routine that has just suspended under what it waits for: scaled
// waits go to the time queue, so a frame touches only the routines that are due.
void Engine::fileRoutine(RoutineEntry& e) {
  WaitState& w = e.h.promise().wait;
  if (w.kind == WaitKind::Seconds) {
    e.queued = true;
    timeQueue_.push_back({w.target, w.frame, &e});
    std::push_heap(timeQueue_.begin(), timeQueue_.end(), QueueLater{});
  } else if (w.kind == WaitKind::EndOfFrame) {
    endOfFrameWaiters_.push_back(&e);
  } else {
    frameWaiters_.push_back(&e);
  }
}

bool Engine::resumeRoutine(RoutineEntry& e) {
  e.h.promise().wait.kind = WaitKind::None;
  e.running = true;
  e.h.resume();
  e.running = false;
  if (e.h.done() || e.dead) {
    finishRoutine(e);
    return false;
  }
  return true;
}

void Engine::startRoutine(Component& owner, Routine::Handle h, std::string name) {
  if (!owner.object().activeInHierarchy()) {
    // A routine cannot start on an inactive object.
    h.destroy();
    return;
  }
  owner.hadRoutines_ = true;
  auto entry = std::make_unique<RoutineEntry>();
  entry->h = h;
  entry->owner = &owner;
  entry->ownerHandle.reset(&owner);
  entry->name = std::move(name);
  RoutineEntry* e = entry.get();
  routines_.push_back(std::move(entry));
  if (resumeRoutine(*e)) fileRoutine(*e);
}

void Engine::stopRoutines(Component& owner, const std::string* name) {
  if (!owner.hadRoutines_) return;
  for (auto& r : routines_) {
    if (r->dead || r->owner != &owner) continue;
    if (name && r->name != *name) continue;
    r->dead = true;
    if (!r->running && r->h) {
      r->h.destroy();
      r->h = {};
    }
  }
}

int Engine::routineCount(const Component& owner) const {
  int n = 0;
  for (auto& r : routines_)
    if (!r->dead && r->owner == &owner) ++n;
  return n;
}

void Engine::runRoutines(bool endOfFrame) {
  const Time& t = time_;
  auto alive = [this](RoutineEntry* e) {
    if (e->dead || !e->h) return false;
    if (!e->ownerHandle) {
      e->dead = true;
      e->h.destroy();
      e->h = {};
      return false;
    }
    return true;
  };
  if (endOfFrame) {
    std::vector<RoutineEntry*> due;
    due.swap(endOfFrameWaiters_);
    for (RoutineEntry* e : due)
      if (alive(e) && resumeRoutine(*e)) fileRoutine(*e);
  } else {
    // Scaled waits that have run out, in the order they run out.
    std::vector<QueueItem> notYet;
    std::vector<RoutineEntry*> due;
    while (!timeQueue_.empty() && timeQueue_.front().target <= t.time + 1e-9) {
      std::pop_heap(timeQueue_.begin(), timeQueue_.end(), QueueLater{});
      QueueItem item = timeQueue_.back();
      timeQueue_.pop_back();
      item.entry->queued = false;
      if (!alive(item.entry)) continue;
      if (item.frame >= t.frameCount) {
        notYet.push_back(item);  // suspended this very frame: resumes from the next one
        continue;
      }
      due.push_back(item.entry);
    }
    for (auto& item : notYet) {
      item.entry->queued = true;
      timeQueue_.push_back(item);
      std::push_heap(timeQueue_.begin(), timeQueue_.end(), QueueLater{});
    }
    std::vector<RoutineEntry*> waiting;
    waiting.swap(frameWaiters_);
    std::vector<RoutineEntry*> keep;
    for (RoutineEntry* e : waiting) {
      if (!alive(e)) continue;
      WaitState& w = e->h.promise().wait;
      bool ready = false;
      if (t.frameCount > w.frame) {
        switch (w.kind) {
          case WaitKind::RealSeconds: ready = t.unscaledTime >= w.target - 1e-9; break;
          case WaitKind::Until:
            try {
              ready = !w.predicate || w.predicate();
            } catch (const std::exception& ex) {
              Log::error(std::string("routine condition failed: ") + ex.what());
              ready = true;
            }
            break;
          default: ready = true; break;
        }
      }
      if (ready)
        due.push_back(e);
      else
        keep.push_back(e);
    }
    // Routines filed while these run wait for a later frame.
    frameWaiters_.insert(frameWaiters_.begin(), keep.begin(), keep.end());
    for (RoutineEntry* e : due)
      if (alive(e) && resumeRoutine(*e)) fileRoutine(*e);
  }
  if (++routineSweep_ >= 64 || routines_.size() > 2 * liveRoutinesHint_ + 64) {
    routineSweep_ = 0;
    // The waiting lists let go of dead routines first; the time queue frees its own.
    for (auto* list : {&frameWaiters_, &endOfFrameWaiters_})
      list->erase(std::remove_if(list->begin(), list->end(), [](RoutineEntry* e) { return e->dead; }), list->end());
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](auto& r) { return r->dead && !r->running && !r->queued; }),
                    routines_.end());
    liveRoutinesHint_ = routines_.size();
  }
}

void Engine::addInvoke(Component& owner, const std::string& name, float delay, float interval) {
  if (!owner.object().activeInHierarchy()) return;
  owner.hadInvokes_ = true;
  auto e = std::make_unique<InvokeEntry>();
  e->owner = &owner;
  e->ownerHandle.reset(&owner);
  e->name = name;
  e->next = time_.time + delay;
  e->interval = interval;
  e->frame = time_.frameCount;
  invokes_.push_back(std::move(e));
}

void Engine::cancelInvokes(Component& owner, const std::string* name) {
  if (!owner.hadInvokes_) return;
  for (auto& e : invokes_)
    if (e->owner == &owner && (!name || e->name == *name)) e->dead = true;
}

bool Engine::invoking(const Component& owner, const std::string& name) const {
  for (auto& e : invokes_)
    if (!e->dead && e->owner == &owner && e->name == name) return true;
  return false;
}

void Engine::runInvokes() {
  size_t n = invokes_.size();
  for (size_t i = 0; i < n; ++i) {
    InvokeEntry* e = invokes_[i].get();
    if (e->dead) continue;
    Component* c = e->ownerHandle.get();
    if (!c) {
      e->dead = true;
      continue;
    }
    if (time_.frameCount <= e->frame || time_.time < e->next - 1e-9) continue;
    const TypeInfo* ti = c->typeInfo();
    const OpInfo* op = ti ? ti->op(e->name) : nullptr;
    if (!op) {
      Log::error("no operation named '" + e->name + "' on " + c->typeName() + " to call");
      e->dead = true;
      continue;
    }
    e->frame = time_.frameCount;
    if (e->interval >= 0)
      e->next = e->interval > 0 ? e->next + e->interval : time_.time;
    else
      e->dead = true;
    guard(*c, e->name.c_str(), [&] { op->call(*c, OpArg{}); });
  }
  invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), [](auto& e) { return e->dead; }), invokes_.end());
}

// ---- components and activation --------------------------------------------

void Engine::componentAttached(Component& c) {
  c.slot_ = components_.size();
  components_.push_back(&c);
  pendingStart_.push_back(&c);
  Object& o = c.object();
  if (o.scene() && o.activeInHierarchy()) {
    if (!c.created_) {
      c.created_ = true;
      guard(c, "onCreate", [&] { c.onCreate(); });
    }
    if (c.enabled_ && !c.enabledCalled_ && !c.destroyRequested_) {
      c.enabledCalled_ = true;
      guard(c, "onEnable", [&] { c.onEnable(); });
    }
  }
}

void Engine::objectActivated(Object& o) {
  if (!o.activeSelf()) return;
  // Components first, then children, each component created then enabled.
  for (size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    if (c.destroyRequested_) continue;
    if (!c.created_) {
      c.created_ = true;
      guard(c, "onCreate", [&] { c.onCreate(); });
    }
    if (!o.activeInHierarchy()) return;  // a creation hook switched it off again
    if (c.enabled_ && !c.enabledCalled_) {
      c.enabledCalled_ = true;
      guard(c, "onEnable", [&] { c.onEnable(); });
    }
  }
  for (size_t i = 0; i < o.children_.size(); ++i) objectActivated(*o.children_[i]);
}

void Engine::objectDeactivated(Object& o) {
  if (!o.activeSelf() && &o != &o) return;
  for (size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    stopRoutines(c, nullptr);
    cancelInvokes(c, nullptr);
    if (c.enabledCalled_) {
      c.enabledCalled_ = false;
      guard(c, "onDisable", [&] { c.onDisable(); });
    }
  }
  for (size_t i = 0; i < o.children_.size(); ++i)
    if (o.children_[i]->activeSelf()) objectDeactivated(*o.children_[i]);
}

// ---- objects -----------------------------------------------------------------

namespace {
void registerTree(Engine& e, Object& o, std::vector<Component*>& out) {
  for (auto& c : o.components()) out.push_back(c.get());
  for (auto& ch : o.children()) registerTree(e, *ch, out);
}
}  // namespace

void Engine::placeRoot(std::unique_ptr<Object> o, Object* parent) {
  Object& ref = *o;
  ref.attachTo(this);
  if (parent) {
    ref.parent_ = parent;
    parent->children_.push_back(std::move(o));
  } else {
    ref.scene_ = active_.get();
    active_->roots_.push_back(std::move(o));
  }
  std::vector<Component*> comps;
  registerTree(*this, ref, comps);
  for (Component* c : comps) {
    c->slot_ = components_.size();
    components_.push_back(c);
    pendingStart_.push_back(c);
  }
  if (ref.activeInHierarchy()) objectActivated(ref);
}

Object& Engine::createObject(const std::string& name, Object* parent) {
  auto o = std::make_unique<Object>(name);
  Object& ref = *o;
  placeRoot(std::move(o), parent);
  return ref;
}

namespace {
std::unique_ptr<Object> copyTree(const Object& src, Remap& r, std::vector<std::pair<const Component*, Component*>>& pairs) {
  auto o = std::make_unique<Object>(src.name());
  o->setTag(src.tag());
  o->setLayer(src.layer());
  o->setActive(src.activeSelf());
  o->transform().setLocalPosition(src.transform().localPosition());
  o->transform().setLocalRotation(src.transform().localRotation());
  o->transform().setLocalScale(src.transform().localScale());
  r.map[&src] = o.get();
  for (auto& c : src.components()) {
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
  for (auto& ch : src.children()) o->adoptChild(copyTree(*ch, r, pairs));
  return o;
}
}  // namespace

Object& Engine::clone(const Object& original) {
  return clone(original, original.transform().position(), original.transform().rotation(), nullptr);
}

std::unique_ptr<Object> Engine::copyDetached(const Object& original) {
  Remap r;
  std::vector<std::pair<const Component*, Component*>> pairs;
  auto copy = copyTree(original, r, pairs);
  for (auto& [src, dst] : pairs)
    for (auto& f : src->typeInfo()->fields) f.copy(*src, *dst, r);
  return copy;
}

Object& Engine::clone(const Object& original, Vec3 position, Quat rotation, Object* parent) {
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

std::shared_ptr<const Object> Engine::templatePrototype(const std::string& name, std::string* error) {
  if (auto it = templates_.find(name); it != templates_.end()) return it->second;
  auto file = options_.contentDir / "templates" / (name + ".json");
  SceneBuilder b(*this, file);
  b.buildAsTemplate();
  if (b.parseFile() && b.buildAll() && b.finish()) {
    auto roots = b.takeRoots();
    if (roots.size() == 1) {
      std::shared_ptr<Object> proto(roots[0].release());
      templates_[name] = proto;
      templateSceneFields_[name] = b.takeSceneFields();
      return proto;
    }
    if (error) *error = file.string() + ": a template holds exactly one root object";
    return nullptr;
  }
  if (error) {
    *error = "";
    for (auto& e : b.errors()) *error += (error->empty() ? "" : "\n") + e;
  }
  return nullptr;
}

const std::vector<TemplateSceneField>& Engine::templateSceneFields(const std::string& name) const {
  static const std::vector<TemplateSceneField> none;
  auto it = templateSceneFields_.find(name);
  return it == templateSceneFields_.end() ? none : it->second;
}

Object* Engine::instantiate(const TemplateRef& tpl, Vec3 position, Quat rotation, Object* parent) {
  return instantiate(tpl.name, position, rotation, parent);
}

Object* Engine::instantiate(const std::string& templateName, Vec3 position, Quat rotation, Object* parent) {
  std::string err;
  auto proto = templatePrototype(templateName, &err);
  if (!proto) {
    Log::error("cannot copy the template '" + templateName + "': " + err);
    return nullptr;
  }
  Object& copy = clone(*proto, position, rotation, parent);
  bindSceneFields(templateName, *proto, copy);
  return &copy;
}

namespace {

// Reads a copied template's scene fields against the loaded scenes; a path
// inside the template itself names the copy's own objects.
class CopyBinding : public BindContext {
public:
  CopyBinding(Engine& e, const Object& proto, Object& copy, std::string label)
      : engine_(e), protoName_(proto.name()), copy_(copy), label_(std::move(label)) {}
  Engine* engine() const override { return &engine_; }
  void refer(const std::string& path, std::function<std::string(Object*)> assign) override {
    Object* o = nullptr;
    size_t slash = path.find('/');
    if (!path.empty() && path[0] == '/')
      o = engine_.find(path);
    else if (path.substr(0, slash) == protoName_)
      o = slash == std::string::npos ? &copy_ : objectAt(copy_.transform().find(path.substr(slash + 1)));
    std::string err = o ? assign(o) : "no object '" + path + "' for the copy to name";
    if (!err.empty()) error(err);
  }
  std::shared_ptr<void> asset(const std::string& kind, const std::string& name) override {
    std::string err;
    auto a = engine_.asset(kind, name, &err);
    if (!a) throw FieldError(err.empty() ? "unknown " + kind + " '" + name + "'" : err);
    return a;
  }
  bool templateExists(const std::string& name) override {
    return std::filesystem::exists(engine_.contentDir() / "templates" / (name + ".json"));
  }
  int layerIndex(const std::string& name) override { return engine_.layerIndex(name); }
  void error(const std::string& what) override { Log::error(label_ + ": " + what); }

private:
  static Object* objectAt(Transform* t) { return t ? &t->object() : nullptr; }
  Engine& engine_;
  std::string protoName_;
  Object& copy_;
  std::string label_;
};

void pairComponents(const Object& a, Object& b, std::map<const Component*, Component*>& out) {
  for (size_t i = 0; i < a.components().size() && i < b.components().size(); ++i)
    out[a.components()[i].get()] = b.components()[i].get();
  for (size_t i = 0; i < a.children().size() && i < b.children().size(); ++i)
    pairComponents(*a.children()[i], *b.children()[i], out);
}

}  // namespace

void Engine::bindSceneFields(const std::string& templateName, const Object& proto, Object& copy) {
  const auto& fields = templateSceneFields(templateName);
  if (fields.empty()) return;
  std::map<const Component*, Component*> copies;
  pairComponents(proto, copy, copies);
  CopyBinding ctx(*this, proto, copy, "copy of the template '" + templateName + "'");
  for (auto& f : fields) {
    auto it = copies.find(f.component);
    if (it == copies.end() || !it->second->typeInfo()) continue;
    const FieldInfo* info = it->second->typeInfo()->field(f.field);
    if (!info) continue;
    try {
      info->read(*it->second, f.value, ctx);
    } catch (const std::exception& e) {
      ctx.error("field '" + f.field + "': " + e.what());
    }
  }
}

void Engine::destroy(Object* o) {
  if (!o || o->destroyRequested_) return;
  o->destroyRequested_ = true;
  destroyObjects_.emplace_back(o);
}

void Engine::destroy(Component* c) {
  if (!c || c->destroyRequested_) return;
  c->destroyRequested_ = true;
  destroyComponents_.emplace_back(c);
}

void Engine::dontDestroyOnLoad(Object& o) {
  Object* root = &o;
  while (root->parent_) root = root->parent_;
  Scene* s = root->scene_;
  if (!s || s == persistent_.get()) return;
  auto it = std::find_if(s->roots_.begin(), s->roots_.end(), [&](auto& p) { return p.get() == root; });
  if (it == s->roots_.end()) return;
  auto owned = std::move(*it);
  s->roots_.erase(it);
  root->scene_ = persistent_.get();
  persistent_->roots_.push_back(std::move(owned));
}

void Engine::destroyComponentNow(Component& c) {
  if (c.destroyed_) return;
  c.destroyed_ = true;
  stopRoutines(c, nullptr);
  cancelInvokes(c, nullptr);
  if (c.enabledCalled_) {
    c.enabledCalled_ = false;
    guard(c, "onDisable", [&] { c.onDisable(); });
  }
  if (c.created_) guard(c, "onDestroy", [&] { c.onDestroy(); });
  if (c.slot_ < components_.size() && components_[c.slot_] == &c) components_[c.slot_] = nullptr;
  componentsDirty_ = true;
}

void Engine::destroyNow(Object& o) {
  // Children first so that each hears its own end while its parent is whole.
  for (size_t i = o.children_.size(); i-- > 0;) destroyNow(*o.children_[i]);
  for (size_t i = 0; i < o.components_.size(); ++i) destroyComponentNow(*o.components_[i]);
  std::unique_ptr<Object> owned = takeOwnership(o);
  owned.reset();
}

std::unique_ptr<Object> Engine::takeOwnership(Object& o) {
  std::vector<std::unique_ptr<Object>>* list = nullptr;
  if (o.parent_)
    list = &o.parent_->children_;
  else if (o.scene_)
    list = &o.scene_->roots_;
  if (!list) return nullptr;
  auto it = std::find_if(list->begin(), list->end(), [&](auto& p) { return p.get() == &o; });
  if (it == list->end()) return nullptr;
  auto owned = std::move(*it);
  list->erase(it);
  return owned;
}

void Engine::runDestruction() {
  for (size_t i = 0; i < destroyComponents_.size(); ++i) {
    Component* c = destroyComponents_[i].get();
    if (!c) continue;
    destroyComponentNow(*c);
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

// ---- finding -----------------------------------------------------------------

namespace {
template <class F>
bool walk(Object& o, F& fn) {
  if (fn(o)) return true;
  for (size_t i = 0; i < o.children().size(); ++i)
    if (walk(*o.children()[i], fn)) return true;
  return false;
}

// The first object, depth first through the scenes in order, that is active,
// not on its way out and matches.
template <class Match>
Object* firstLive(std::initializer_list<Scene*> scenes, const Match& match) {
  Object* found = nullptr;
  auto f = [&](Object& o) {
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

void Engine::forEachObject(const std::function<void(Object&)>& fn) const {
  auto f = [&](Object& o) {
    fn(o);
    return false;
  };
  for (Scene* s : {active_.get(), persistent_.get()})
    for (size_t i = 0; i < s->roots_.size(); ++i) walk(*s->roots_[i], f);
}

Object* Engine::find(const std::string& nameOrPath) const {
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

Object* Engine::findWithTag(const std::string& tag) const {
  return firstLive({active_.get(), persistent_.get()}, [&](Object& o) { return o.tag() == tag; });
}

std::vector<Object*> Engine::findObjectsWithTag(const std::string& tag) const {
  std::vector<Object*> out;
  forEachObject([&](Object& o) {
    if (o.tag() == tag && o.activeInHierarchy() && !o.destroyRequested()) out.push_back(&o);
  });
  return out;
}

// ---- scenes ------------------------------------------------------------------

bool Engine::loadScene(const std::string& name) {
  int idx = buildIndexOf(name);
  if (idx < 0) {
    Log::error("Scene '" + name + "' cannot be loaded: it is not in the build list (content/build.json)");
    return false;
  }
  return loadScene(idx);
}

bool Engine::loadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
    Log::error("Scene with build index " + std::to_string(buildIndex) + " cannot be loaded: the build list has " +
               std::to_string(buildList_.size()) + " scenes");
    return false;
  }
  if (loading()) {
    Log::warning("A scene load is already under way; the request for '" + buildList_[buildIndex] + "' is ignored");
    return false;
  }
  pendingLoad_ = buildIndex;
  return true;
}

std::shared_ptr<AsyncLoad> Engine::loadSceneAsync(const std::string& name) {
  int idx = buildIndexOf(name);
  if (idx < 0) {
    Log::error("Scene '" + name + "' cannot be loaded: it is not in the build list (content/build.json)");
    auto failed = std::make_shared<AsyncLoad>();
    failed->scene_ = name;
    failed->failed_ = failed->done_ = true;
    return failed;
  }
  return loadSceneAsync(idx);
}

std::shared_ptr<AsyncLoad> Engine::loadSceneAsync(int buildIndex) {
  auto op = std::make_shared<AsyncLoad>();
  op->buildIndex_ = buildIndex;
  if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
    Log::error("Scene with build index " + std::to_string(buildIndex) + " cannot be loaded: the build list has " +
               std::to_string(buildList_.size()) + " scenes");
    op->failed_ = op->done_ = true;
    return op;
  }
  op->scene_ = buildList_[buildIndex];
  if (loading()) {
    Log::warning("A scene load is already under way; the request for '" + op->scene_ + "' is ignored");
    op->failed_ = op->done_ = true;
    return op;
  }
  asyncLoad_ = op;
  return op;
}

void Engine::stepAsyncLoad() {
  if (!asyncLoad_) return;
  AsyncLoad& op = *asyncLoad_;
  auto fail = [&] {
    for (auto& e : op.builder->errors()) Log::error(e);
    op.failed_ = op.done_ = true;
    op.builder.reset();
    asyncLoad_.reset();
  };
  if (!op.builder) {
    op.builder = std::make_unique<SceneBuilder>(*this, options_.contentDir / "scenes" / (op.scene_ + ".json"));
    if (!op.builder->parseFile()) return fail();
    op.progress_ = 0.05f;
    return;
  }
  if (op.builder->complete()) return;  // waits for the switch at the end of the frame
  bool built = op.builder->buildSome(objectsPerLoadFrame);
  int total = std::max(1, op.builder->totalObjects());
  op.progress_ = 0.05f + 0.85f * static_cast<float>(op.builder->builtObjects()) / static_cast<float>(total);
  if (built) {
    if (!op.builder->finish()) return fail();
    op.progress_ = 0.9f;
  }
}

void Engine::switchSceneIfRequested() {
  if (asyncLoad_ && asyncLoad_->builder && asyncLoad_->builder->complete()) {
    auto op = asyncLoad_;
    asyncLoad_.reset();
    installScene(op->builder->takeRoots(), op->scene_, op->buildIndex_);
    op->builder.reset();
    op->progress_ = 1.0f;
    op->done_ = true;
    return;
  }
  if (pendingLoad_ < 0) return;
  int idx = pendingLoad_;
  pendingLoad_ = -1;
  const std::string& name = buildList_[idx];
  SceneBuilder b(*this, options_.contentDir / "scenes" / (name + ".json"));
  if (!(b.parseFile() && b.buildAll() && b.finish())) {
    for (auto& e : b.errors()) Log::error(e);
    Log::error("Scene '" + name + "' was not loaded");
    return;
  }
  installScene(b.takeRoots(), name, idx);
}

bool Engine::loadSceneFile(const std::filesystem::path& file) {
  SceneBuilder b(*this, file);
  if (!(b.parseFile() && b.buildAll() && b.finish())) {
    for (auto& e : b.errors()) Log::error(e);
    return false;
  }
  std::string name = b.sceneName().empty() ? file.stem().string() : b.sceneName();
  installScene(b.takeRoots(), name, buildIndexOf(name));
  return true;
}

void Engine::installScene(std::vector<std::unique_ptr<Object>> roots, const std::string& name, int buildIndex) {
  while (!active_->roots_.empty()) destroyNow(*active_->roots_.back());
  // Objects queued for destruction in the old scene are gone already.
  destroyObjects_.clear();
  active_ = std::make_unique<Scene>(name, buildIndex);
  std::vector<Object*> placed;
  for (auto& r : roots) {
    r->attachTo(this);
    r->scene_ = active_.get();
    placed.push_back(r.get());
    active_->roots_.push_back(std::move(r));
  }
  std::vector<Component*> comps;
  for (Object* r : placed) registerTree(*this, *r, comps);
  for (Component* c : comps) {
    c->slot_ = components_.size();
    components_.push_back(c);
    pendingStart_.push_back(c);
  }
  for (Object* r : placed)
    if (r->activeInHierarchy()) objectActivated(*r);
}

}  // namespace engine
