/*
 * Turns scene and template files into object trees through one registered factory and hands the
 * roots of scenes to the object store. A request by name becomes a build index; a plain load just
 * notes that index in pending_, while a background load keeps its build in async_ for stepAsync to
 * advance a budget at a time. switchIfRequested then installs whichever is due, so the running
 * scene is not replaced in the middle of a frame. The two kinds share one slot: while loading() is
 * true, further requests are refused. loadFile bypasses the slot and installs at once, and
 * templates are cached as prototypes instead of installed.
 */
#include "engine/core/scene_loading.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/objects.h"
#include "engine/core/project_files.h"

namespace engine {
namespace {

// A function-local static exists from its first use, so a registration object in another source
// file can set it during static initialisation, whatever the order. It is null until then, which
// open() tests.
SceneReaderRegistration::Factory& reader() {
  static SceneReaderRegistration::Factory f = nullptr;
  return f;
}

std::vector<SceneName>& sceneNames() {
  static std::vector<SceneName> t;
  return t;
}

// The budget of 1 << 30 stands for "everything", so one buildSome call is enough. The chain stops
// at the first failure, so references are not resolved over a build that already has errors; the
// caller reports them.
bool buildAll(SceneBuild& b) { return b.parseFile() && b.buildSome(1 << 30) && b.errors().empty() && b.finish(); }

}  // namespace

SceneReaderRegistration::SceneReaderRegistration(Factory f) { reader() = f; }

SceneNameTable::SceneNameTable(std::initializer_list<SceneName> names) {
  sceneNames().insert(sceneNames().end(), names.begin(), names.end());
}

const std::vector<SceneName>& SceneNameTable::names() { return sceneNames(); }

const SceneName* SceneNameTable::find(const std::string& name) {
  for (const SceneName& n : sceneNames())
    if (name == n.name) return &n;
  return nullptr;
}

SceneLoading::SceneLoading(Engine& engine, ObjectStore& objects, const ProjectFiles& project)
    : engine_(engine), objects_(objects), project_(project) {
  if (!project_.hasBuildList()) return;
  for (const SceneName& n : SceneNameTable::names()) {
    if (project_.buildIndexOf(n.name) >= 0) continue;
    // The flag decides the tone: a scene marked built but missing from the list is a mismatch
    // worth a warning, a planned one is only information.
    if (n.built)
      Log::warning(std::string("Scene '") + n.name + "' (loaded by " + n.loadedBy +
                   ") is not in the build list (content/build.json); loading it does nothing");
    else
      Log::info(std::string("Scene '") + n.name + "' (loaded by " + n.loadedBy +
                ") is not built yet; loading it does nothing");
  }
}

SceneLoading::~SceneLoading() = default;

std::unique_ptr<SceneBuild> SceneLoading::open(const std::filesystem::path& file) {
  if (!reader()) {
    Log::error(file.string() + ": no reader of scene files is linked into this program");
    return nullptr;
  }
  return reader()(engine_, file);
}

std::filesystem::path SceneLoading::sceneFile(const std::string& name) const {
  return project_.contentDir() / "scenes" / (name + ".json");
}

// Returns true when the index is refused. With 3 scenes, 0 to 2 pass while -1 and 3 are refused;
// an empty list refuses every index.
bool SceneLoading::refuseIndex(int buildIndex) const {
  const auto& list = project_.buildList();
  if (buildIndex >= 0 && buildIndex < static_cast<int>(list.size())) return false;
  Log::error("Scene with build index " + std::to_string(buildIndex) + " cannot be loaded: the build list has " +
             std::to_string(list.size()) + " scenes");
  return true;
}

void SceneLoading::tellUnlisted(const std::string& name) const {
  // A name of the game's table was told about once, when the engine started.
  if (project_.hasBuildList() && SceneNameTable::find(name)) return;
  Log::error("Scene '" + name + "' cannot be loaded: it is not in the build list (content/build.json)");
}

bool SceneLoading::load(const std::string& name) {
  int idx = project_.buildIndexOf(name);
  if (idx < 0) {
    tellUnlisted(name);
    return false;
  }
  return load(idx);
}

bool SceneLoading::load(int buildIndex) {
  if (refuseIndex(buildIndex)) return false;
  if (loading()) {
    Log::warning("A scene load is already under way; the request for '" + project_.buildList()[buildIndex] +
                 "' is ignored");
    return false;
  }
  // Only notes the request, so true means accepted, not loaded: a file that fails to build is
  // reported later, by switchIfRequested.
  pending_ = buildIndex;
  return true;
}

std::shared_ptr<AsyncLoad> SceneLoading::loadAsync(const std::string& name) {
  int idx = project_.buildIndexOf(name);
  if (idx < 0) {
    tellUnlisted(name);
    // A refused request still gives an object, already done and failed, so a caller polling
    // isDone() stops without a null check.
    auto failed = std::make_shared<AsyncLoad>();
    failed->scene_ = name;
    failed->failed_ = failed->done_ = true;
    return failed;
  }
  return loadAsync(idx);
}

std::shared_ptr<AsyncLoad> SceneLoading::loadAsync(int buildIndex) {
  auto op = std::make_shared<AsyncLoad>();
  op->buildIndex_ = buildIndex;
  if (refuseIndex(buildIndex)) {
    op->failed_ = op->done_ = true;
    return op;
  }
  op->scene_ = project_.buildList()[buildIndex];
  if (loading()) {
    Log::warning("A scene load is already under way; the request for '" + op->scene_ + "' is ignored");
    op->failed_ = op->done_ = true;
    return op;
  }
  async_ = op;
  return op;
}

void SceneLoading::stepAsync(int budget) {
  if (!async_) return;
  AsyncLoad& op = *async_;
  // Dropping async_ may destroy op if the requester let go of its pointer, so nothing may touch op
  // after fail(); each use returns at once.
  auto fail = [&] {
    if (op.build_)
      for (auto& e : op.build_->errors()) Log::error(e);
    op.failed_ = op.done_ = true;
    op.build_.reset();
    async_.reset();
  };
  if (!op.build_) {
    op.build_ = open(sceneFile(op.scene_));
    if (!op.build_ || !op.build_->parseFile()) return fail();
    op.progress_ = 0.05f;
    return;
  }
  if (op.build_->complete()) return;  // waits for the switch at the end of the frame
  bool built = op.build_->buildSome(budget);
  // At least 1, so a scene without objects does not divide by zero. With 50 of 200 built, progress
  // reads 0.05 + 0.85 * 0.25 = 0.2625.
  int total = std::max(1, op.build_->totalObjects());
  op.progress_ = 0.05f + 0.85f * static_cast<float>(op.build_->builtObjects()) / static_cast<float>(total);
  if (built) {
    if (!op.build_->finish()) return fail();
    op.progress_ = 0.9f;
  }
}

void SceneLoading::switchIfRequested() {
  if (async_ && async_->build_ && async_->build_->complete()) {
    // The local pointer keeps the load alive once the slot is emptied, and loading() is already
    // false while install runs. done_ is set last, so whoever sees it finds the scene in place.
    auto op = async_;
    async_.reset();
    objects_.install(op->build_->takeRoots(), op->scene_, op->buildIndex_);
    op->build_.reset();
    readAheadAfter(op->buildIndex_);
    op->progress_ = 1.0f;
    op->done_ = true;
    return;
  }
  if (pending_ < 0) return;
  int idx = pending_;
  // Cleared before building, so a scene that fails is not tried again every frame. The current
  // scene stays, since install is reached only by a good build.
  pending_ = -1;
  const std::string& name = project_.buildList()[idx];
  auto b = open(sceneFile(name));
  if (!b || !buildAll(*b)) {
    if (b)
      for (auto& e : b->errors()) Log::error(e);
    Log::error("Scene '" + name + "' was not loaded");
    return;
  }
  objects_.install(b->takeRoots(), name, idx);
  readAheadAfter(idx);
}

void SceneLoading::readAheadAfter(int buildIndex) {
  if (!readAhead_ || buildIndex < 0) return;
  const auto& list = project_.buildList();
  if (buildIndex + 1 < static_cast<int>(list.size())) parsed_.readAhead(sceneFile(list[buildIndex + 1]));
}

bool SceneLoading::loadFile(const std::filesystem::path& file) {
  auto b = open(file);
  if (!b) return false;
  if (!buildAll(*b)) {
    for (auto& e : b->errors()) Log::error(e);
    return false;
  }
  std::string name = b->sceneName().empty() ? file.stem().string() : b->sceneName();
  objects_.install(b->takeRoots(), name, project_.buildIndexOf(name));
  return true;
}

std::shared_ptr<const Object> SceneLoading::templatePrototype(const std::string& name, std::string* error) {
  if (auto it = templates_.find(name); it != templates_.end()) return it->second;
  auto file = project_.contentDir() / "templates" / (name + ".json");
  auto b = open(file);
  if (!b) {
    if (error) *error = file.string() + ": no reader of template files";
    return nullptr;
  }
  // Has to come before buildAll, because it changes how fields naming scene objects are treated
  // during the build.
  b->buildAsTemplate();
  if (buildAll(*b)) {
    auto roots = b->takeRoots();
    if (roots.size() == 1) {
      std::shared_ptr<Object> proto(roots[0].release());
      // Only a good prototype is cached, so a failed template is read again on the next call. Its
      // scene fields go under the same name, and clearTemplates drops both.
      templates_[name] = proto;
      templateSceneFields_[name] = b->takeSceneFields();
      return proto;
    }
    if (error) *error = file.string() + ": a template holds exactly one root object";
    return nullptr;
  }
  if (error) {
    *error = "";
    for (auto& e : b->errors()) *error += (error->empty() ? "" : "\n") + e;
  }
  return nullptr;
}

const std::vector<TemplateSceneField>& SceneLoading::templateSceneFields(const std::string& name) const {
  static const std::vector<TemplateSceneField> none;
  auto it = templateSceneFields_.find(name);
  return it == templateSceneFields_.end() ? none : it->second;
}

}  // namespace engine
