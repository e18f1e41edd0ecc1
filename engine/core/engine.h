// The engine: owns the scenes, the frame, the clock, the routines and the
// preference store, and drives every component through one frame function
// that the desktop loop and the headless loop share.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/handle.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/prefs.h"
#include "engine/core/registry.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"

namespace engine {

class Engine;
class SceneBuilder;

class Scene {
public:
  Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  const std::vector<std::unique_ptr<Object>>& roots() const { return roots_; }

private:
  friend class Engine;
  friend class Object;
  friend class Transform;
  std::string name_;
  int buildIndex_;
  std::vector<std::unique_ptr<Object>> roots_;
};

// A scene being loaded over several frames.
class AsyncLoad {
public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  bool failed() const { return failed_; }
  const std::string& sceneName() const { return scene_; }
  // Built and waiting for the switch at the end of this frame.
  bool ready() const;

private:
  friend class Engine;
  std::string scene_;
  int buildIndex_ = -1;
  float progress_ = 0;
  bool done_ = false;
  bool failed_ = false;
  std::unique_ptr<SceneBuilder> builder;
};

// An engine service stepped by the frame (physics, input, drawing, sound).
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

// Declares a subsystem that every engine makes when it starts, in `order`.
struct SubsystemRegistration {
  using Factory = std::function<std::unique_ptr<Subsystem>(Engine&)>;
  SubsystemRegistration(int order, Factory f);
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
  const std::filesystem::path& contentDir() const { return options_.contentDir; }
  const std::vector<std::string>& buildList() const { return buildList_; }
  int buildIndexOf(const std::string& scene) const;
  const nlohmann::json& config() const { return config_; }
  const std::vector<std::string>& layerNames() const { return layers_; }
  int layerIndex(const std::string& name) const;  // -1 when unknown
  // Assets by kind and name, loaded once and shared.
  std::shared_ptr<void> asset(const std::string& kind, const std::string& name, std::string* error = nullptr);
  template <class T> std::shared_ptr<T> asset(const std::string& name) {
    return std::static_pointer_cast<T>(asset(T::kAssetKind, name));
  }
  using AssetLoader = std::function<std::shared_ptr<void>(Engine&, const std::string& name)>;
  static void registerAssetKind(const std::string& kind, AssetLoader loader);

  // ---- scenes
  Scene& activeScene() { return *active_; }
  Scene& persistentScene() { return *persistent_; }
  // Replaces the active scene at the end of this frame. A name not in the
  // build list is logged and refused.
  bool loadScene(const std::string& name);
  bool loadScene(int buildIndex);
  // Loads over the coming frames; the switch happens when it is done. While
  // one is under way, further requests are logged and ignored.
  std::shared_ptr<AsyncLoad> loadSceneAsync(const std::string& name);
  std::shared_ptr<AsyncLoad> loadSceneAsync(int buildIndex);
  bool loading() const { return static_cast<bool>(asyncLoad_) || pendingLoad_ >= 0; }
  // Builds a scene from a file at once (no build list needed); for tests and tools.
  bool loadSceneFile(const std::filesystem::path& file);
  int objectsPerLoadFrame = 64;

  // ---- objects
  Object& createObject(const std::string& name, Object* parent = nullptr);
  Object* instantiate(const TemplateRef& tpl, Vec3 position, Quat rotation, Object* parent = nullptr);
  Object* instantiate(const std::string& templateName, Vec3 position, Quat rotation, Object* parent = nullptr);
  // Deep copy named "<name>(Clone)", references inside the copy remapped.
  Object& clone(const Object& original, Vec3 position, Quat rotation, Object* parent = nullptr);
  Object& clone(const Object& original);
  // A deep copy that is in no scene yet (no hooks run).
  std::unique_ptr<Object> copyDetached(const Object& original);
  // Destroyed at the end of the frame.
  void destroy(Object* o);
  void destroy(Component* c);
  // Keeps the object (its root) alive across scene loads.
  void dontDestroyOnLoad(Object& o);

  template <class T> T* findObjectOfType() const;
  template <class T> std::vector<T*> findObjectsOfType() const;
  // An active object by name, or by a path of names from a root.
  Object* find(const std::string& nameOrPath) const;
  Object* findWithTag(const std::string& tag) const;
  std::vector<Object*> findObjectsWithTag(const std::string& tag) const;
  // Calls fn on every object of the loaded scenes, active or not, depth first.
  void forEachObject(const std::function<void(Object&)>& fn) const;

  // ---- preferences
  Prefs& prefs() { return *prefs_; }
  void setPrefs(std::unique_ptr<Prefs> p);

  // ---- subsystems
  template <class T> T* subsystem() const {
    for (auto& s : subsystems_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }

  // ---- internal: used by objects, components and routines
  void componentAttached(Component& c);
  void objectActivated(Object& o);
  void objectDeactivated(Object& o);
  void startRoutine(Component& owner, Routine::Handle h, std::string name);
  void stopRoutines(Component& owner, const std::string* name);
  int routineCount(const Component& owner) const;
  void addInvoke(Component& owner, const std::string& name, float delay, float interval);
  void cancelInvokes(Component& owner, const std::string* name);
  bool invoking(const Component& owner, const std::string& name) const;
  // Runs a hook, logging anything it throws so that one fault cannot stop the game.
  template <class F> void guard(Component& c, const char* hook, F&& f);
  std::shared_ptr<const Object> templatePrototype(const std::string& name, std::string* error = nullptr);

private:
  struct RoutineEntry;
  struct InvokeEntry;

  void loadProjectFiles();
  void runStarts();
  void runRoutines(bool endOfFrame);
  void fileRoutine(RoutineEntry& e);
  bool resumeRoutine(RoutineEntry& e);
  void finishRoutine(RoutineEntry& e);
  void runInvokes();
  void runDestruction();
  void switchSceneIfRequested();
  void stepAsyncLoad();
  void installScene(std::vector<std::unique_ptr<Object>> roots, const std::string& name, int buildIndex);
  void destroyNow(Object& o);
  void destroyComponentNow(Component& c);
  std::unique_ptr<Object> takeOwnership(Object& o);
  void placeRoot(std::unique_ptr<Object> o, Object* parent);

  EngineOptions options_;
  Time time_;
  double fixedAccumulator_ = 0;
  float smoothRealDelta_ = 0;
  bool quitRequested_ = false;
  nlohmann::json config_;
  std::vector<std::string> buildList_;
  std::vector<std::string> layers_;
  std::map<std::string, std::shared_ptr<void>> assets_;
  std::map<std::string, std::shared_ptr<Object>> templates_;
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> persistent_;
  std::vector<Component*> components_;  // every live component, in creation order
  std::vector<Handle<Component>> pendingStart_;
  bool componentsDirty_ = false;
  struct QueueItem {
    double target;
    long long frame;
    RoutineEntry* entry;
  };
  struct QueueLater {
    bool operator()(const QueueItem& a, const QueueItem& b) const { return a.target > b.target; }
  };
  std::vector<std::unique_ptr<RoutineEntry>> routines_;  // owns every routine
  std::vector<QueueItem> timeQueue_;                     // scaled waits, soonest first
  std::vector<RoutineEntry*> frameWaiters_;              // next frame, real time, conditions
  std::vector<RoutineEntry*> endOfFrameWaiters_;
  int routineSweep_ = 0;
  size_t liveRoutinesHint_ = 0;
  std::vector<std::unique_ptr<InvokeEntry>> invokes_;
  std::vector<Handle<Object>> destroyObjects_;
  std::vector<Handle<Component>> destroyComponents_;
  int pendingLoad_ = -1;
  std::shared_ptr<AsyncLoad> asyncLoad_;
  std::unique_ptr<Prefs> prefs_;
  std::vector<std::unique_ptr<Subsystem>> subsystems_;
  Engine* previous_ = nullptr;
};

template <class T>
T* Engine::findObjectOfType() const {
  T* found = nullptr;
  for (Component* c : components_) {
    if (!c || c->destroyRequested() || !c->object().activeInHierarchy()) continue;
    if (auto* t = dynamic_cast<T*>(c)) {
      found = t;
      break;
    }
  }
  return found;
}

template <class T>
std::vector<T*> Engine::findObjectsOfType() const {
  std::vector<T*> out;
  for (Component* c : components_) {
    if (!c || c->destroyRequested() || !c->object().activeInHierarchy()) continue;
    if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
  }
  return out;
}

template <class F>
void Engine::guard(Component& c, const char* hook, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::error(c.typeName() + "." + hook + " on '" + c.object().name() + "' failed: " + e.what());
  }
}

}  // namespace engine
