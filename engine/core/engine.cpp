#include "engine/core/engine.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {
namespace {

Engine *g_current = nullptr;

std::vector<std::pair<int, SubsystemRegistration::Factory>> &
subsystemFactories() {
  static std::vector<std::pair<int, SubsystemRegistration::Factory>> f;
  return f;
}

// The options with their defaults filled in; the log's echo is set first so
// that reading the project files already logs as asked.
EngineOptions settled(EngineOptions o) {
  if (o.contentDir.empty())
    o.contentDir = std::filesystem::path(GAME_SOURCE_DIR) / "content";
  Log::setEcho(o.echoLog);
  return o;
}

} // namespace

SubsystemRegistration::SubsystemRegistration(int order, Factory f) {
  subsystemFactories().emplace_back(order, std::move(f));
}

Engine *Engine::current() { return g_current; }

Engine::Engine(EngineOptions options)
    : options_(settled(std::move(options))), project_(options_.contentDir),
      assets_(*this), routines_(time_), objects_(*this, routines_),
      loading_(*this, objects_, project_),
      prefs_(std::make_unique<MemoryPrefs>()) {
  previous_ = g_current;
  g_current = this;
  auto factories = subsystemFactories();
  std::stable_sort(factories.begin(), factories.end(),
                   [](auto &a, auto &b) { return a.first < b.first; });
  for (auto &[order, make] : factories)
    subsystems_.push_back(make(*this));
}

Engine::~Engine() {
  g_current = this;
  routines_.clear();
  objects_.destroyAll();
  commitPrefs();
  subsystems_.clear();
  loading_.clearTemplates();
  g_current = previous_;
}

void Engine::commitPrefs() {
  try {
    prefs_->save();
  } catch (const std::exception &e) {
    Log::error(std::string("could not store the preferences: ") + e.what());
  }
}

Object *Engine::instantiate(const TemplateRef &tpl, Vec3 position,
                            Quat rotation, Object *parent) {
  return instantiate(tpl.name, position, rotation, parent);
}

Object *Engine::instantiate(const std::string &templateName, Vec3 position,
                            Quat rotation, Object *parent) {
  std::string err;
  auto proto = templatePrototype(templateName, &err);
  if (!proto) {
    Log::error("cannot copy the template '" + templateName + "': " + err);
    return nullptr;
  }
  return &clone(*proto, position, rotation, parent);
}

// ---- the frame
// ---------------------------------------------------------------

void Engine::runFrames(int n) {
  for (int i = 0; i < n && !quitRequested_; ++i)
    runFrame(1.0f / 60.0f);
}

void Engine::advanceClock(float realDt) {
  Time &t = time_;
  ++t.frameCount;
  t.unscaledDeltaTime = realDt;
  t.unscaledTime += realDt;
  float scaled = std::min(realDt, t.maximumDeltaTime) * t.timeScale;
  t.deltaTime = scaled;
  t.time += scaled;
  // Smoothed over real frame times and scaled by the current scale, so it
  // follows a change of scale at once (0 stops whatever moves by it).
  float realClamped = std::min(realDt, t.maximumDeltaTime);
  smoothRealDelta_ =
      t.frameCount == 1
          ? realClamped
          : smoothRealDelta_ + (realClamped - smoothRealDelta_) * 0.2f;
  t.smoothDeltaTime = smoothRealDelta_ * t.timeScale;
}

void Engine::runFrame(float realDt) {
  g_current = this;
  advanceClock(realDt);
  Time &t = time_;
  const float scaled = t.deltaTime;

  for (auto &s : subsystems_)
    s->beginFrame();
  loading_.stepAsync(objectsPerLoadFrame);

  fixedAccumulator_ += scaled;
  while (fixedAccumulator_ >= t.fixedDeltaTime - 1e-7) {
    fixedAccumulator_ -= t.fixedDeltaTime;
    t.inFixedStep = true;
    t.deltaTime = t.fixedDeltaTime;
    objects_.runHook(kHookFixedUpdate, "onFixedUpdate",
                     [](Component &c) { c.onFixedUpdate(); });
    for (auto &s : subsystems_)
      s->fixedStep(t.fixedDeltaTime);
    t.inFixedStep = false;
    t.deltaTime = scaled;
  }

  objects_.runStarts();
  objects_.runHook(kHookUpdate, "onUpdate", [](Component &c) { c.onUpdate(); });
  routines_.resumeDue(false);
  routines_.runDueCalls();
  objects_.runHook(kHookLateUpdate, "onLateUpdate",
                   [](Component &c) { c.onLateUpdate(); });
  for (auto &s : subsystems_)
    s->afterUpdate();
  for (auto &s : subsystems_)
    s->draw();
  routines_.resumeDue(true);
  objects_.runDestruction();
  for (auto &s : subsystems_)
    s->endFrame();
  loading_.switchIfRequested();
  if (prefs_->dirty())
    commitPrefs();
  objects_.closeGaps();
}

} // namespace engine
