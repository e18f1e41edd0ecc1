// Builds object trees from scene and template files. A scene file is
//   {"name": "Level1.1", "objects": [ <object>, ... ]}
// and a template file is one <object>:
//   {"name": "Hero", "tag": "Player", "layer": "Player", "active": true,
//    "position": [x, y, z], "rotation": degrees-about-z or [x, y, z], "scale": [x, y, z],
//    "components": [{"type": "Controls", "enabled": true, "movespeed": 6, ...}],
//    "children": [ <object>, ... ]}
// An object may start from a template: {"template": "Soldier", "name": ..., "position": ...,
//   "fields": {"ComponentType": {"field": value}, "Child/Path:ComponentType": {...}}}
// copies it and applies what follows (a key with a child path sets fields on a
// component of that descendant).
// References to objects are paths of names from the file's roots ("Canvas/Hud/Jump").
// In a template, a path with a leading '/' names an object of the scene the
// template is placed in ("/Hero"): such a field is bound when the template is
// placed, and reported against the placing file if the scene lacks the object.
// Every problem is reported with the file, the object, the component and the field.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/scene_loading.h"

namespace engine {

class Engine;

// How many levels of children an object tree may have, counting what its
// templates bring. Building, copying and destroying a tree walk it level by
// level, so the cap keeps those walks shallow whatever a file says.
inline constexpr int kObjectDepthLimit = 64;

class SceneBuilder : public BindContext, public SceneBuild {
public:
  SceneBuilder(Engine& e, std::filesystem::path file);
  ~SceneBuilder() override;

  // Reads the file; its parsed form is kept for the run (Engine::parsedFiles)
  // and used again while the file's text stays the same.
  bool parseFile() override;
  // The text of a scene or template file, refused when it nests too deep.
  bool parseText(std::string_view text);
  bool parseJson(Json doc);
  // A parsed file, read and never changed, so it can be shared with later builds.
  bool parseJson(std::shared_ptr<const Json> doc);
  // Builds up to `budget` objects; true once every object is built.
  bool buildSome(int budget) override;
  bool buildAll() { return buildSome(1 << 30) && errors_.empty(); }
  // Resolves references and runs validators; true when nothing is wrong.
  bool finish() override;
  bool complete() const override { return finished_ && errors_.empty(); }
  // Builds a template: fields naming scene objects are kept for placement.
  void buildAsTemplate() override { template_ = true; }
  std::vector<TemplateSceneField> takeSceneFields() override { return std::move(sceneFields_); }
  int totalObjects() const override { return total_; }
  int builtObjects() const override { return built_; }
  const std::string& sceneName() const override { return sceneName_; }
  std::vector<std::unique_ptr<Object>> takeRoots() override { return std::move(roots_); }
  const std::vector<std::string>& errors() const override { return errors_; }

  Engine* engine() const override { return &engine_; }
  void refer(const std::string& path, std::function<std::string(Object*)> assign) override;
  std::shared_ptr<void> asset(const std::string& kind, const std::string& name) override;
  bool templateExists(const std::string& name) override;
  int layerIndex(const std::string& name) override;
  void error(const std::string& what) override;

private:
  struct PendingRef {
    std::string path;
    std::function<std::string(Object*)> assign;
    std::string where;
  };

  // `depth` is the level the object takes in its tree, 1 for a root.
  std::unique_ptr<Object> buildObject(const Json& j, const std::string& parentPath, int depth);
  bool tooDeep(int depth, const std::string& path, const std::string& through = {});
  void applyCommon(Object& o, const Json& j, const std::string& path);
  void addComponents(Object& o, const Json& list, const std::string& path);
  void setFields(Component& c, const TypeInfo& ti, const Json& j, const std::string& path);
  void setField(Component& c, const TypeInfo& ti, const std::string& key, const Json& value);
  void applyOverrides(Object& o, const Json& fields, const std::string& path);
  void bindSceneFields(const Object& proto, Object& copy, const std::string& templateName, const std::string& path);
  Object* resolve(const std::string& path) const;
  std::string where() const;

  Engine& engine_;
  std::filesystem::path file_;
  std::string label_;
  std::shared_ptr<const Json> doc_;
  std::vector<const Json*> pendingRoots_;
  size_t nextRoot_ = 0;
  int total_ = 0;
  int built_ = 0;
  bool finished_ = false;
  std::string sceneName_;
  std::vector<std::unique_ptr<Object>> roots_;
  std::vector<PendingRef> refs_;
  // Components built from this file, checked by their type's validators at the end.
  std::vector<Component*> components_;
  std::vector<std::string> errors_;
  bool template_ = false;
  bool sceneRefSeen_ = false;
  std::vector<TemplateSceneField> sceneFields_;
  // While a placed template's scene fields are read: its paths inside the
  // template are rewritten from the template's root name to this path.
  std::string placedRoot_, placedAs_;
  bool reportedTooDeep_ = false;
  // The location being read, for messages.
  std::string curObject_, curComponent_, curField_;
};

// Checks every file under the content folder; returns the problems found.
// `notes` gets what is worth knowing but is no fault (a scene the code names
// that is not built yet).
std::vector<std::string> checkContent(Engine& e, std::vector<std::string>* notes = nullptr);

// Lets a module add checks of its own files (skeletons, input maps).
using ContentCheck = std::function<void(Engine&, std::vector<std::string>&)>;
struct ContentCheckRegistration {
  explicit ContentCheckRegistration(ContentCheck check);
};

}  // namespace engine
