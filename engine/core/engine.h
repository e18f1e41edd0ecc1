// The engine: runs the frame that the desktop loop and the headless loop
// share, over the parts that each keep one thing: the project's files, the
// assets, the routines and named calls, the objects, the scene loading, the
// preference store and the subsystems. Its calls are the face the game and
// the tests use; most hand straight on to the part that does the work.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/assets.h"
#include "engine/core/frame_phases.h"
#include "engine/core/handle.h"
#include "engine/core/hook_guard.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/objects.h"
#include "engine/core/per_engine.h"
#include "engine/core/prefs.h"
#include "engine/core/project_files.h"
#include "engine/core/registry.h"
#include "engine/core/routine.h"
#include "engine/core/routines.h"
#include "engine/core/scene_loading.h"
#include "engine/core/time.h"

namespace engine {

class Engine;

// An engine service stepped by the frame (physics, input, drawing, sound).
// Each hook is a phase of the frame (engine/core/frame_phases.h).
class Subsystem {
public:
  explicit Subsystem(Engine& e) : engine_(e) {}
  virtual ~Subsystem() = default;
  Engine& engine() const { return engine_; }
  // Before anything else in the frame (input is read here).
  virtual void beginFrame() {}
  // One physics step, after the components' physics-step hooks.
  virtual void fixedStep(float) {}
  // After the after-frame updates, before drawing.
  virtual void afterUpdate() {}
  virtual void draw() {}
  // After the end-of-frame routines and the deferred destruction.
  virtual void endFrame() {}

private:
  Engine& engine_;
};

// Declares a subsystem that every engine makes when it starts. `name` is
// its place in kSubsystems, which orders the subsystems in every phase.
struct SubsystemRegistration {
  using Factory = std::function<std::unique_ptr<Subsystem>(Engine&)>;
  SubsystemRegistration(std::string_view name, Factory f);
};

struct EngineOptions {
  std::filesystem::path contentDir;  // empty: the project's content folder
  bool headless = true;
  bool echoLog = true;
};

class Engine {
public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine the frame is running in (the last one made otherwise).
  static Engine* current();

  // ---- the frame
  // Runs one frame that advanced `realDt` seconds of real time.
  void runFrame(float realDt);
  // Runs `n` frames of 1/60 s, the headless loop's step.
  void runFrames(int n);
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  void setTimeScale(float s) { time_.timeScale = s < 0 ? 0 : s; }
  float timeScale() const { return time_.timeScale; }
  void quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  bool headless() const { return options_.headless; }

  // ---- content
  const ProjectFiles& project() const { return project_; }
  const std::filesystem::path& contentDir() const { return options_.contentDir; }
  const std::vector<std::string>& buildList() const { return project_.buildList(); }
  int buildIndexOf(const std::string& scene) const { return project_.buildIndexOf(scene); }
  const nlohmann::json& config() const { return project_.config(); }
  const std::vector<std::string>& layerNames() const { return project_.layerNames(); }
  int layerIndex(const std::string& name) const { return project_.layerIndex(name); }  // -1 when unknown
  // Assets by kind and name, loaded once and shared.
  std::shared_ptr<void> asset(const std::string& kind, const std::string& name, std::string* error = nullptr) {
    return assets_.get(kind, name, error);
  }
  template <class T> std::shared_ptr<T> asset(const std::string& name) {
    return std::static_pointer_cast<T>(asset(T::kAssetKind, name));
  }
  using AssetLoader = Assets::Loader;
  static void registerAssetKind(const std::string& kind, AssetLoader loader) {
    Assets::registerKind(kind, std::move(loader));
  }

  // ---- scenes
  Scene& activeScene() { return objects_.active(); }
  Scene& persistentScene() { return objects_.persistent(); }
  // Replaces the active scene at the end of this frame. A name not in the
  // build list is logged and refused.
  bool loadScene(const std::string& name) { return loading_.load(name); }
  bool loadScene(int buildIndex) { return loading_.load(buildIndex); }
  // Loads over the coming frames; the switch happens when it is done. While
  // one is under way, further requests are logged and ignored.
  std::shared_ptr<AsyncLoad> loadSceneAsync(const std::string& name) { return loading_.loadAsync(name); }
  std::shared_ptr<AsyncLoad> loadSceneAsync(int buildIndex) { return loading_.loadAsync(buildIndex); }
  bool loading() const { return loading_.loading(); }
  // Builds a scene from a file at once (no build list needed); for tests and
  // tools.
  bool loadSceneFile(const std::filesystem::path& file) { return loading_.loadFile(file); }
  // A build of any scene or template file, for checks and tools.
  std::unique_ptr<SceneBuild> openSceneFile(const std::filesystem::path& file) { return loading_.open(file); }
  int objectsPerLoadFrame = 64;

  // ---- objects
  Object& createObject(const std::string& name, Object* parent = nullptr) { return objects_.create(name, parent); }
  Object* instantiate(const TemplateRef& tpl, Vec3 position, Quat rotation, Object* parent = nullptr);
  Object* instantiate(const std::string& templateName, Vec3 position, Quat rotation, Object* parent = nullptr);
  // Deep copy named "<name>(Clone)", references inside the copy remapped.
  Object& clone(const Object& original, Vec3 position, Quat rotation, Object* parent = nullptr) {
    return objects_.clone(original, position, rotation, parent);
  }
  Object& clone(const Object& original) {
    return clone(original, original.transform().position(), original.transform().rotation(), nullptr);
  }
  // A deep copy that is in no scene yet (no hooks run).
  std::unique_ptr<Object> copyDetached(const Object& original) { return objects_.copyDetached(original); }
  // Destroyed at the end of the frame.
  void destroy(Object* o) { objects_.destroy(o); }
  void destroy(Component* c) { objects_.destroy(c); }
  // Keeps the object (its root) alive across scene loads.
  void dontDestroyOnLoad(Object& o) { objects_.dontDestroyOnLoad(o); }

  template <class T> T* findObjectOfType() const { return objects_.findOfType<T>(); }
  template <class T> std::vector<T*> findObjectsOfType() const { return objects_.findAllOfType<T>(); }
  // The same components, one at a time, with no list made (for every-frame walks).
  template <class T, class F>
  void forEachObjectOfType(F&& f) const {
    objects_.forEachOfType<T>(std::forward<F>(f));
  }
  // An active object by name, or by a path of names from a root.
  Object* find(const std::string& nameOrPath) const { return objects_.find(nameOrPath); }
  Object* findWithTag(const std::string& tag) const { return objects_.findWithTag(tag); }
  std::vector<Object*> findObjectsWithTag(const std::string& tag) const { return objects_.findAllWithTag(tag); }
  // Calls fn on every object of the loaded scenes, active or not, depth first.
  void forEachObject(const std::function<void(Object&)>& fn) const { objects_.forEach(fn); }

  // ---- preferences
  Prefs& prefs() { return *prefs_; }
  void setPrefs(std::unique_ptr<Prefs> p) { prefs_ = std::move(p); }

  // ---- subsystems
  // Asked many times a frame, so each type's answer is kept once every
  // subsystem is made (while they are being made or ended, it is looked up).
  template <class T> T* subsystem() const {
    const size_t slot = subsystemSlot<T>();
    if (subsystemsSettled_ && slot < subsystemCache_.size() && subsystemCache_[slot].known)
      return static_cast<T*>(subsystemCache_[slot].found);
    T* found = nullptr;
    for (auto& s : subsystems_)
      if ((found = dynamic_cast<T*>(s.get()))) break;
    if (subsystemsSettled_) {
      if (slot >= subsystemCache_.size()) subsystemCache_.resize(slot + 1);
      subsystemCache_[slot] = {true, found};
    }
    return found;
  }

  // ---- internal: used by objects, components and routines
  // Counts every change to what the scenes hold (objects and components made
  // or ended, active and enabled switches, new parents), so that what is
  // worked out from the scenes can be kept until it moves.
  uint64_t structureVersion() const { return objects_.structureVersion(); }
  void noteStructureChange() { objects_.noteStructureChange(); }
  void componentAttached(Component& c) { objects_.componentAttached(c); }
  void objectActivated(Object& o) { objects_.objectActivated(o); }
  void objectDeactivated(Object& o) { objects_.objectDeactivated(o); }
  void startRoutine(Component& owner, Routine::Handle h, std::string name) { routines_.start(owner, h, std::move(name)); }
  void stopRoutines(Component& owner, const std::string* name) { routines_.stop(owner, name); }
  int routineCount(const Component& owner) const { return routines_.count(owner); }
  // Routines held, running or ended and not let go of yet.
  size_t routinesHeld() const { return routines_.held(); }
  void addInvoke(Component& owner, const std::string& name, float delay, float interval) {
    routines_.addCall(owner, name, delay, interval);
  }
  void cancelInvokes(Component& owner, const std::string* name) { routines_.cancelCalls(owner, name); }
  bool invoking(const Component& owner, const std::string& name) const { return routines_.calling(owner, name); }
  // Runs a hook, logging anything it throws so that one fault cannot stop the
  // game.
  template <class F> void guard(Component& c, const char* hook, F&& f) { guardHook(c, hook, std::forward<F>(f)); }
  std::shared_ptr<const Object> templatePrototype(const std::string& name, std::string* error = nullptr) {
    return loading_.templatePrototype(name, error);
  }
  const std::vector<TemplateSceneField>& templateSceneFields(const std::string& name) const {
    return loading_.templateSceneFields(name);
  }
  // Scene and template files parsed during this run, kept while their text stays the same.
  ParsedFiles& parsedFiles() { return loading_.parsedFiles(); }
  // While on, each scene switch starts parsing, on another thread, the scene
  // after it in the build list (the level that follows a level), so that
  // switching there later finds its file parsed. Off unless the game asks.
  void readScenesAhead(bool on) { loading_.readAhead(on); }
  // Reads a copy's scene fields against the loaded scenes (a copy made while the game runs).
  void bindSceneFields(const std::string& templateName, const Object& proto, Object& copy);

  // The subsystems' names in the order they were made and step.
  const std::vector<std::string>& subsystemNames() const { return subsystemNames_; }

private:
  struct CachedSubsystem {
    bool known = false;
    void* found = nullptr;
  };
  static size_t nextSubsystemSlot();
  template <class T> static size_t subsystemSlot() {
    static const size_t slot = nextSubsystemSlot();
    return slot;
  }

  void advanceClock(float realDt);
  void runPhase(FramePhase phase);
  void commitPrefs();

  EngineOptions options_;
  Time time_;
  double fixedAccumulator_ = 0;
  float smoothRealDelta_ = 0;
  bool quitRequested_ = false;
  ProjectFiles project_;
  Assets assets_;
  Routines routines_;
  ObjectStore objects_;
  SceneLoading loading_;
  std::unique_ptr<Prefs> prefs_;
  std::vector<std::unique_ptr<Subsystem>> subsystems_;
  std::vector<std::string> subsystemNames_;
  bool subsystemsSettled_ = false;
  mutable std::vector<CachedSubsystem> subsystemCache_;  // by subsystemSlot
  Engine* previous_ = nullptr;
};

}  // namespace engine
