/*
 * Builds the engine's parts and subsystems, runs a frame, and takes everything down again in a set
 * order. runFrame moves the clock first, then runPhase hands each entry of kFramePhases to the
 * objects, routines, scene loading or subsystems, which work from the same time_. Template copies
 * are cloned first and then have their scene fields read through CopyBinding. The current engine,
 * the count of live engines and the subsystem factories are shared by the whole process.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "engine/core/log.h"

namespace engine {
namespace {

Engine* g_current = nullptr;
int g_alive = 0;

struct SubsystemEntry {
  std::string name;
  SubsystemRegistration::Factory make;
};

// Made on first use, so a SubsystemRegistration in static storage can add to it whatever order
// source files are initialized in.
std::vector<SubsystemEntry>& subsystemFactories() {
  static std::vector<SubsystemEntry> f;
  return f;
}

// A name missing from the list goes after every listed one.
size_t placeOf(const std::string& name) {
  for (size_t i = 0; i < kSubsystems.size(); ++i)
    if (kSubsystems[i] == name) return i;
  return kSubsystems.size();
}

// The options with their defaults filled in; the log's echo is set first so
// that reading the project files already logs as asked.
EngineOptions settled(EngineOptions o) {
  if (o.contentDir.empty()) o.contentDir = std::filesystem::path(GAME_SOURCE_DIR) / "content";
  Log::setEcho(o.echoLog);
  return o;
}

}  // namespace

SubsystemRegistration::SubsystemRegistration(std::string_view name, Factory f) {
  subsystemFactories().push_back({std::string(name), std::move(f)});
}

Engine* Engine::current() { return g_current; }

// Members are built in the order the class declares them: options_ is settled before project_
// reads contentDir, and routines_ exists before objects_ is given it.
Engine::Engine(EngineOptions options)
    : options_(settled(std::move(options))),
      project_(options_.contentDir),
      assets_(*this),
      routines_(time_),
      objects_(*this, routines_),
      loading_(*this, objects_, project_),
      prefs_(std::make_unique<MemoryPrefs>()) {
  previous_ = g_current;
  g_current = this;
  // Only an engine made while no other is alive resets these, so one made beside another leaves
  // them as they are.
  if (g_alive++ == 0) PerEngineStatics::resetAll();
  // A copy is sorted, which leaves the shared list in registration order. The stable sort keeps
  // that order among unlisted names, since they share one place.
  auto factories = subsystemFactories();
  std::stable_sort(factories.begin(), factories.end(),
                   [](auto& a, auto& b) { return placeOf(a.name) < placeOf(b.name); });
  for (auto& f : factories) {
    if (placeOf(f.name) == kSubsystems.size())
      Log::error("subsystem '" + f.name + "' has no place in the frame (engine/core/frame_phases.h); it steps last");
    subsystems_.push_back(f.make(*this));
    subsystemNames_.push_back(f.name);
  }
  // From here subsystem<T>() keeps its answers, null ones included. Kept earlier, a miss for a
  // subsystem not made yet would have stuck.
  subsystemsSettled_ = true;
}

// One counter for all engines: a slot belongs to a type and indexes each engine's own cache.
size_t Engine::nextSubsystemSlot() {
  static size_t next = 0;
  return next++;
}

// The order matters. Routines are cleared while their components exist, and objects are destroyed
// while the subsystems they may ask for exist. Preferences are saved after that, so values set
// during the teardown are included. Caching is turned off and the cache emptied before the
// subsystems go, so a lookup made meanwhile cannot return a kept pointer to one already gone.
Engine::~Engine() {
  g_current = this;
  routines_.clear();
  objects_.destroyAll();
  commitPrefs();
  subsystemsSettled_ = false;
  subsystemCache_.clear();
  subsystems_.clear();
  loading_.clearTemplates();
  if (--g_alive == 0) PerEngineStatics::resetAll();
  g_current = previous_;
}

// Also called from the destructor, where an exception getting out would end the program, so a
// failed save is logged instead.
void Engine::commitPrefs() {
  try {
    prefs_->save();
  } catch (const std::exception& e) {
    Log::error(std::string("could not store the preferences: ") + e.what());
  }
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
    // A path starting with a slash is looked up in the loaded scenes. Otherwise its first name
    // must be the prototype's, as the copy has a name of its own: for a prototype `Ship`, `Ship`
    // means the copy itself and `Ship/Gun` looks for `Gun` under it. Without a slash, substr(0,
    // npos) gives the whole path. Any other path leaves `o` null and is logged.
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
    // Throwing ends the read of this field, so its reader never receives a null asset.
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

// Matches by position, which relies on the copy keeping the prototype's order of components and
// children. Where one side has more, the extras stay unpaired.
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
  // Each field names a component of the prototype, and the map leads to its counterpart in the
  // copy. A field without a counterpart, type info or matching name is skipped; one that throws is
  // logged and the rest are still read.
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

// ---- the frame
// ---------------------------------------------------------------

void Engine::runFrames(int n) {
  // A quit asked for during a frame lets that frame finish and stops the ones after it.
  for (int i = 0; i < n && !quitRequested_; ++i) runFrame(1.0f / 60.0f);
}

void Engine::advanceClock(float realDt) {
  Time& t = time_;
  ++t.frameCount;
  t.unscaledDeltaTime = realDt;
  t.unscaledTime += realDt;
  // The cap applies before the scale: with a maximum of 0.1 and a scale of 0.5, a frame of 0.4 s
  // moves `time` by 0.05, while unscaledTime gains the full 0.4.
  float scaled = std::min(realDt, t.maximumDeltaTime) * t.timeScale;
  t.deltaTime = scaled;
  t.time += scaled;
  // Smoothed over real frame times and scaled by the current scale, so it
  // follows a change of scale at once (0 stops whatever moves by it).
  float realClamped = std::min(realDt, t.maximumDeltaTime);
  // The first frame is taken as it is; later ones close a fifth of the gap, so 0.010 followed by a
  // frame of 0.020 gives 0.012.
  smoothRealDelta_ = t.frameCount == 1 ? realClamped : smoothRealDelta_ + (realClamped - smoothRealDelta_) * 0.2f;
  t.smoothDeltaTime = smoothRealDelta_ * t.timeScale;
}

void Engine::runFrame(float realDt) {
  // Set again on each frame, because several engines can be alive and take turns.
  g_current = this;
  advanceClock(realDt);
  for (FramePhase phase : kFramePhases) runPhase(phase);
}

void Engine::runPhase(FramePhase phase) {
  Time& t = time_;
  switch (phase) {
    case FramePhase::Input:
      for (auto& s : subsystems_) s->beginFrame();
      break;
    case FramePhase::BackgroundLoad: loading_.stepAsync(objectsPerLoadFrame); break;
    case FramePhase::FixedSteps: {
      // During a step deltaTime holds the fixed step, so the frame's own value is kept here and
      // put back after each one for the phases that follow.
      const float scaled = t.deltaTime;
      fixedAccumulator_ += scaled;
      // Time left over carries into the next frame: with a step of 0.02, a frame of 0.05 from zero
      // runs two steps and leaves about 0.01. The small tolerance lets a step run when rounding
      // leaves the sum just short of it.
      while (fixedAccumulator_ >= t.fixedDeltaTime - 1e-7) {
        fixedAccumulator_ -= t.fixedDeltaTime;
        t.inFixedStep = true;
        t.deltaTime = t.fixedDeltaTime;
        objects_.runHook(kHookFixedUpdate, "onFixedUpdate");
        for (auto& s : subsystems_) s->fixedStep(t.fixedDeltaTime);
        t.inFixedStep = false;
        t.deltaTime = scaled;
      }
      break;
    }
    case FramePhase::Starts: objects_.runStarts(); break;
    case FramePhase::Updates: objects_.runHook(kHookUpdate, "onUpdate"); break;
    // The flag separates this pass from the end-of-frame one, which passes true.
    case FramePhase::Routines: routines_.resumeDue(false); break;
    case FramePhase::NamedCalls: routines_.runDueCalls(); break;
    case FramePhase::LateUpdates:
      objects_.runHook(kHookLateUpdate, "onLateUpdate");
      break;
    case FramePhase::AfterUpdate:
      for (auto& s : subsystems_) s->afterUpdate();
      break;
    case FramePhase::Draw:
      for (auto& s : subsystems_) s->draw();
      break;
    case FramePhase::EndOfFrameRoutines: routines_.resumeDue(true); break;
    case FramePhase::Destruction: objects_.runDestruction(); break;
    case FramePhase::EndFrame:
      for (auto& s : subsystems_) s->endFrame();
      break;
    case FramePhase::SceneSwitch: loading_.switchIfRequested(); break;
    case FramePhase::CommitPreferences:
      if (prefs_->dirty()) commitPrefs();
      // Runs whether or not there were preferences to save.
      objects_.closeGaps();
      break;
  }
}

}  // namespace engine
