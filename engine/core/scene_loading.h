// Loading scenes by name or build index, at once or over several frames, and
// the template prototypes that copies are made from. Reading the files is the
// content module's job: it supplies the SceneBuild through a registration, so
// the core knows nothing of the file format.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/json_file.h"
#include "engine/core/registry.h"

namespace engine {

class Engine;
class Object;
class ObjectStore;
class ProjectFiles;

// One file being turned into object trees, all at once or a budget of
// objects at a time.
class SceneBuild {
public:
  virtual ~SceneBuild() = default;
  virtual bool parseFile() = 0;
  // Builds up to `budget` objects; true once every object is built.
  virtual bool buildSome(int budget) = 0;
  // Resolves references and runs validators; true when nothing is wrong.
  virtual bool finish() = 0;
  virtual bool complete() const = 0;
  virtual int totalObjects() const = 0;
  virtual int builtObjects() const = 0;
  // The name the file gives its scene (empty when it gives none).
  virtual const std::string& sceneName() const = 0;
  virtual std::vector<std::unique_ptr<Object>> takeRoots() = 0;
  virtual const std::vector<std::string>& errors() const = 0;
  // Builds a template: fields that name objects of the scene it will be
  // placed in are kept, to be read at each placement.
  virtual void buildAsTemplate() {}
  virtual std::vector<TemplateSceneField> takeSceneFields() { return {}; }
};

// Declares the reader of scene and template files (one per program).
struct SceneReaderRegistration {
  using Factory = std::unique_ptr<SceneBuild> (*)(Engine&, const std::filesystem::path&);
  explicit SceneReaderRegistration(Factory f);
};

// The scenes the game's code loads by name, from the one table the game
// keeps of them. A scene may be named before it is built: the table says so,
// the engine tells it once when it starts, and a load of it is refused
// without another word. --check-content checks the table against build.json.
struct SceneName {
  const char* name;
  const char* loadedBy;  // who loads it, for messages
  bool built;            // false: planned, not in the build list yet
};
struct SceneNameTable {
  explicit SceneNameTable(std::initializer_list<SceneName> names);
  static const std::vector<SceneName>& names();
  static const SceneName* find(const std::string& name);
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
  friend class SceneLoading;
  std::string scene_;
  int buildIndex_ = -1;
  float progress_ = 0;
  bool done_ = false;
  bool failed_ = false;
  std::unique_ptr<SceneBuild> build_;
};

class SceneLoading {
public:
  SceneLoading(Engine& engine, ObjectStore& objects, const ProjectFiles& project);
  ~SceneLoading();
  SceneLoading(const SceneLoading&) = delete;
  SceneLoading& operator=(const SceneLoading&) = delete;

  // A build of any scene or template file; null (and logged) when no reader is
  // linked in.
  std::unique_ptr<SceneBuild> open(const std::filesystem::path& file);

  bool load(const std::string& name);
  bool load(int buildIndex);
  std::shared_ptr<AsyncLoad> loadAsync(const std::string& name);
  std::shared_ptr<AsyncLoad> loadAsync(int buildIndex);
  bool loading() const { return static_cast<bool>(async_) || pending_ >= 0; }
  bool loadFile(const std::filesystem::path& file);

  // The frame's share: a background load builds `budget` objects at the
  // start of a frame; a finished or requested load switches at its end.
  void stepAsync(int budget);
  void switchIfRequested();

  std::shared_ptr<const Object> templatePrototype(const std::string& name, std::string* error);
  const std::vector<TemplateSceneField>& templateSceneFields(const std::string& name) const;
  void clearTemplates() {
    templateSceneFields_.clear();
    templates_.clear();
  }
  ParsedFiles& parsedFiles() { return parsed_; }
  void readAhead(bool on) { readAhead_ = on; }

private:
  std::filesystem::path sceneFile(const std::string& name) const;
  bool refuseIndex(int buildIndex) const;
  void tellUnlisted(const std::string& name) const;
  void readAheadAfter(int buildIndex);

  Engine& engine_;
  ObjectStore& objects_;
  const ProjectFiles& project_;
  int pending_ = -1;
  std::shared_ptr<AsyncLoad> async_;
  std::map<std::string, std::shared_ptr<Object>> templates_;
  std::map<std::string, std::vector<TemplateSceneField>> templateSceneFields_;
  ParsedFiles parsed_;
  bool readAhead_ = false;
};

}  // namespace engine
