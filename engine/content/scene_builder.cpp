/*
 * Turns JSON into object trees in steps that must run in order: a parse call checks the top level
 * and queues the roots, buildSome() builds queued roots until its budget is spent, and finish()
 * resolves references and runs validators. References wait for the end because a path may name an
 * object built later. Problems go into one error list, with the place taken from the cur* members,
 * so building can go on past a bad field. checkContent() runs the same steps over the scene and
 * template files and adds checks of the build list.
 */
#include "engine/content/scene_builder.h"

#include <algorithm>
#include <fstream>
#include <map>

#include "engine/core/engine.h"
#include "engine/core/json_file.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// Counts the objects the file spells out, for total_: a root with two childless children gives 3.
// An object that places a template counts as one, whatever the template holds, which matches how
// built_ is stepped. An entry that is not an object still counts as one.
int countObjects(const Json& j) {
  int n = 1;
  if (!j.is_object()) return n;
  if (auto children = j.find("children"); children != j.end() && children->is_array())
    for (auto& c : *children) n += countObjects(c);
  return n;
}

// The levels of an object tree, the root included; walked without recursion.
int treeHeight(const Object& root) {
  int height = 0;
  std::vector<std::pair<const Object*, int>> todo{{&root, 1}};
  while (!todo.empty()) {
    auto [o, level] = todo.back();
    todo.pop_back();
    height = std::max(height, level);
    for (auto& ch : o->children()) todo.emplace_back(ch.get(), level + 1);
  }
  return height;
}

// Templates whose files are being built right now, innermost last: a template
// that places itself, directly or through others, would otherwise build forever.
std::vector<std::string>& templatesUnderway() {
  // Shared by all builders, because a template's file is read by a builder of its own and a loop
  // can only be seen across them.
  static std::vector<std::string> names;
  return names;
}

// Kept inside a function so the list exists as soon as a registration adds to it, even during
// static initialisation of another source file.
std::vector<ContentCheck>& contentChecks() {
  static std::vector<ContentCheck> c;
  return c;
}

// Scenes and templates the engine loads are read here.
const SceneReaderRegistration kSceneReader([](Engine& e, const std::filesystem::path& file) -> std::unique_ptr<SceneBuild> {
  return std::make_unique<SceneBuilder>(e, file);
});

}  // namespace

ContentCheckRegistration::ContentCheckRegistration(ContentCheck check) { contentChecks().push_back(std::move(check)); }

SceneBuilder::SceneBuilder(Engine& e, std::filesystem::path file) : engine_(e), file_(std::move(file)) {
  // The engine's own paths lie inside the content folder as written, which
  // needs no look at the disk (every scene and template built asks this);
  // only other paths are resolved through links.
  auto inside = [](const std::filesystem::path& rel) { return !rel.empty() && rel.native()[0] != '.'; };
  // With the content folder "content", the file "content/scenes/A.json" gives "scenes/A.json". A
  // result that starts with '.', such as "../A.json", counts as outside and goes to the lookup on
  // disk; if that fails too, the label is the path as given.
  auto rel = file_.lexically_relative(e.contentDir());
  if (!inside(rel)) {
    std::error_code ec;
    rel = std::filesystem::relative(file_, e.contentDir(), ec);
    if (ec) rel.clear();
  }
  label_ = inside(rel) ? rel.generic_string() : file_.generic_string();
}

SceneBuilder::~SceneBuilder() = default;

// Gives for example "scenes/A.json: object 'Hero/Gun', component 'Controls', field 'movespeed'".
// Empty parts are left out, so the methods here clear the component and field once they are done
// with them; otherwise a later message would name the wrong place.
std::string SceneBuilder::where() const {
  std::string w = label_;
  if (!curObject_.empty()) w += ": object '" + curObject_ + "'";
  if (!curComponent_.empty()) w += ", component '" + curComponent_ + "'";
  if (!curField_.empty()) w += ", field '" + curField_ + "'";
  return w;
}

void SceneBuilder::error(const std::string& what) { errors_.push_back(where() + ": " + what); }

bool SceneBuilder::parseFile() {
  std::string text;
  if (!readTextFile(file_, text)) {
    errors_.push_back(label_ + ": the file cannot be opened");
    return false;
  }
  std::string why;
  auto doc = engine_.parsedFiles().parse(file_, std::move(text), label_, why);
  if (!doc) {
    errors_.push_back(why);
    return false;
  }
  return parseJson(std::move(doc));
}

bool SceneBuilder::parseText(std::string_view text) {
  Json doc;
  std::string why;
  if (!parseJsonText(text, label_, doc, why)) {
    errors_.push_back(why);
    return false;
  }
  return parseJson(std::move(doc));
}

bool SceneBuilder::parseJson(Json doc) { return parseJson(std::make_shared<const Json>(std::move(doc))); }

bool SceneBuilder::parseJson(std::shared_ptr<const Json> doc) {
  // pendingRoots_ holds pointers into this document, so the builder keeps its share of it for as
  // long as roots wait to be built.
  doc_ = std::move(doc);
  const Json& top = *doc_;
  if (!top.is_object()) {
    errors_.push_back(label_ + ": expected an object at the top");
    return false;
  }
  // The "objects" key alone decides the kind: with it the file is a scene with a list of roots,
  // without it the whole document is one root object.
  if (top.contains("objects")) {
    for (auto& [k, v] : top.items())
      if (k != "name" && k != "objects") errors_.push_back(label_ + ": unknown key '" + k + "' at the top of a scene");
    if (top.contains("name")) {
      if (top["name"].is_string())
        sceneName_ = top["name"].get<std::string>();
      else
        errors_.push_back(label_ + ": the scene's \"name\" must be a text");
    }
    if (!top["objects"].is_array()) {
      errors_.push_back(label_ + ": \"objects\" must be a list");
      return false;
    }
    for (auto& o : top["objects"]) pendingRoots_.push_back(&o);
  } else {
    pendingRoots_.push_back(&top);
  }
  for (auto* r : pendingRoots_) total_ += countObjects(*r);
  // An unknown key or a bad name does not stop the roots from being queued, but it still makes the
  // parse count as failed.
  return errors_.empty();
}

// The budget is looked at between roots, and a root is built whole with its children: with a
// budget of 10, a first root of 50 objects is finished before the call returns. A root that fails
// is passed over, not tried again.
bool SceneBuilder::buildSome(int budget) {
  int start = built_;
  while (nextRoot_ < pendingRoots_.size() && built_ - start < budget) {
    const Json& j = *pendingRoots_[nextRoot_++];
    if (auto o = buildObject(j, "", 1)) roots_.push_back(std::move(o));
  }
  return nextRoot_ >= pendingRoots_.size();
}

// Each key has its own try block, so a bad value is reported and the object's other keys still
// apply.
void SceneBuilder::applyCommon(Object& o, const Json& j, const std::string& path) {
  curObject_ = path;
  for (auto& [k, v] : j.items()) {
    curField_.clear();
    try {
      // buildObject() handles these keys itself; they are listed here so that they are not
      // reported as unknown.
      if (k == "name" || k == "components" || k == "children" || k == "template" || k == "fields") continue;
      if (k == "tag") {
        if (!v.is_string()) throw FieldError("\"tag\" must be a text");
        o.setTag(v.get<std::string>());
      } else if (k == "layer") {
        if (v.is_string()) {
          int idx = engine_.layerIndex(v.get<std::string>());
          if (idx < 0) throw FieldError("unknown layer '" + v.get<std::string>() + "' (content/layers.json)");
          o.setLayer(idx);
        } else if (v.is_number_integer() && v.get<int>() >= 0 && v.get<int>() < 32) {
          o.setLayer(v.get<int>());
        } else {
          throw FieldError("\"layer\" must be a layer name");
        }
      } else if (k == "active") {
        if (!v.is_boolean()) throw FieldError("\"active\" must be true or false");
        o.setActive(v.get<bool>());
      } else if (k == "position") {
        Vec3 p;
        FieldCodec<Vec3>::read(p, v, *this);
        o.transform().setLocalPosition(p);
      } else if (k == "rotation") {
        Quat q;
        FieldCodec<Quat>::read(q, v, *this);
        o.transform().setLocalRotation(q);
      } else if (k == "scale") {
        // A single number scales all three axes: 2 gives (2, 2, 2).
        Vec3 s{1, 1, 1};
        if (v.is_number())
          s = {v.get<float>(), v.get<float>(), v.get<float>()};
        else
          FieldCodec<Vec3>::read(s, v, *this);
        // A scale of two numbers is a flat one, so z is put to 1 whatever the codec left there.
        if (v.is_array() && v.size() == 2) s.z = 1;
        o.transform().setLocalScale(s);
      } else {
        throw FieldError("unknown key '" + k + "'");
      }
    } catch (const FieldError& e) {
      error(e.what());
    }
  }
}

void SceneBuilder::setFields(Component& c, const TypeInfo& ti, const Json& j, const std::string& path) {
  curObject_ = path;
  curComponent_ = ti.name;
  for (auto& [k, v] : j.items()) {
    // These two keys describe the component entry itself and are read in addComponents(), so they
    // are not looked up as fields.
    if (k == "type" || k == "enabled") continue;
    setField(c, ti, k, v);
  }
  curField_.clear();
  curComponent_.clear();
}

void SceneBuilder::setField(Component& c, const TypeInfo& ti, const std::string& key, const Json& value) {
  curField_ = key;
  const FieldInfo* f = ti.field(key);
  if (!f) {
    error("unknown field");
    return;
  }
  // refer() raises this flag during the read below when a template's field names a scene object.
  // It is cleared for each field so that one such field does not mark the next.
  sceneRefSeen_ = false;
  try {
    // Reading may throw in two ways: FieldError carries a message ready for the user, while other
    // exceptions, such as a JSON type mismatch, get "bad value" put in front. Either way the
    // remaining fields are still read.
    f->read(c, value, *this);
  } catch (const FieldError& e) {
    error(e.what());
  } catch (const std::exception& e) {
    error(std::string("bad value: ") + e.what());
  }
  // A field naming a scene object is read again, whole, where the template is placed.
  if (sceneRefSeen_) sceneFields_.push_back({&c, key, value});
}

void SceneBuilder::addComponents(Object& o, const Json& list, const std::string& path) {
  curObject_ = path;
  if (!list.is_array()) {
    error("\"components\" must be a list");
    return;
  }
  for (auto& cj : list) {
    curComponent_.clear();
    curField_.clear();
    // end() stands both for an entry that is not an object and for a missing "type", so one test
    // covers the two.
    const auto typeKey = cj.is_object() ? cj.find("type") : cj.end();
    if (typeKey == cj.end() || !typeKey->is_string()) {
      error("a component needs a \"type\"");
      continue;
    }
    const std::string& type = typeKey->get_ref<const std::string&>();
    const TypeInfo* ti = Registry::instance().find(type);
    if (!ti) {
      curComponent_ = type;
      error("unknown component type");
      continue;
    }
    auto c = ti->make();
    // The flag is set before the component joins the object and before its fields are read.
    if (auto enabled = cj.find("enabled"); enabled != cj.end()) {
      if (enabled->is_boolean())
        c->setEnabled(enabled->get<bool>());
      else
        error("\"enabled\" must be true or false");
    }
    Component& ref = o.addComponent(std::move(c));
    setFields(ref, *ti, cj, path);
    // Only components listed in this file are noted for the validators in finish(); those that
    // come with a template's copy are not added.
    components_.push_back(&ref);
  }
  curComponent_.clear();
}

// Level 64 passes and level 65 is refused. The message is given once per builder, so a deep file
// does not flood the list, but each object past the limit is still turned away.
bool SceneBuilder::tooDeep(int depth, const std::string& path, const std::string& through) {
  if (depth <= kObjectDepthLimit) return false;
  if (!reportedTooDeep_) {
    curObject_ = path;
    error("children nested " + std::to_string(depth) + " levels deep" +
          (through.empty() ? "" : " with the template '" + through + "'") + ", more than the " +
          std::to_string(kObjectDepthLimit) + " allowed");
  }
  reportedTooDeep_ = true;
  return true;
}

// Returns null when the object cannot be built, after the reason has been reported or, for depth,
// reported once. The caller then leaves out that object with its whole subtree and goes on with
// its siblings.
std::unique_ptr<Object> SceneBuilder::buildObject(const Json& j, const std::string& parentPath, int depth) {
  curComponent_.clear();
  curField_.clear();
  // The name is not known yet, so messages up to that point show "?" in its place, as in "Hero/?".
  curObject_ = parentPath.empty() ? "?" : parentPath + "/?";
  if (tooDeep(depth, curObject_)) return nullptr;
  if (!j.is_object()) {
    error("expected an object, got " + j.dump());
    return nullptr;
  }
  std::unique_ptr<Object> o;
  std::string name;
  if (auto n = j.find("name"); n != j.end() && n->is_string()) name = n->get<std::string>();
  if (auto t = j.find("template"); t != j.end()) {
    if (!t->is_string()) {
      error("\"template\" must be the name of a template");
      return nullptr;
    }
    std::string tpl = t->get<std::string>();
    auto& underway = templatesUnderway();
    // If a scene places A, A places B and B places A again, the list holds A and B at that point,
    // and the search stops the loop.
    if (std::find(underway.begin(), underway.end(), tpl) != underway.end()) {
      error("the template '" + tpl + "' places itself, directly or through other templates");
      return nullptr;
    }
    std::string err;
    underway.push_back(tpl);
    auto proto = engine_.templatePrototype(tpl, &err);
    underway.pop_back();
    // The template's root takes the level `depth` itself, hence the minus one: at level 60 a
    // template of 5 levels ends at 64 and fits, one of 6 does not.
    if (proto && tooDeep(depth + treeHeight(*proto) - 1, curObject_, tpl)) return nullptr;
    if (!proto) {
      error("unknown or broken template '" + tpl + "'" + (err.empty() ? "" : ": " + err));
      return nullptr;
    }
    o = engine_.copyDetached(*proto);
    if (name.empty()) name = proto->name();
    std::string placed = parentPath.empty() ? name : parentPath + "/" + name;
    // Done before "fields" is applied, so a value the placing file gives for the same field is
    // read later and wins. References keep that order too, since finish() works through refs_ from
    // the front.
    bindSceneFields(*proto, *o, tpl, placed);
  } else {
    if (name.empty()) {
      error("an object needs a \"name\"");
      return nullptr;
    }
    o = std::make_unique<Object>(name);
    o->setHome(&engine_);
  }
  o->setName(name);
  // Counts one for a placed template, however many objects its copy holds.
  ++built_;
  std::string path = parentPath.empty() ? name : parentPath + "/" + name;
  applyCommon(*o, j, path);
  // Runs before this file's own components and children are added, so "fields" reaches only what
  // the template brought.
  if (auto fields = j.find("fields"); fields != j.end()) applyOverrides(*o, *fields, path);
  if (auto components = j.find("components"); components != j.end()) addComponents(*o, *components, path);
  if (auto children = j.find("children"); children != j.end()) {
    if (!children->is_array()) {
      curObject_ = path;
      error("\"children\" must be a list");
    } else {
      // A child that came back null is skipped; the others are handed over to the object, which
      // then owns them.
      for (auto& cj : *children)
        if (auto child = buildObject(cj, path, depth + 1)) o->adoptChild(std::move(child));
    }
  }
  return o;
}

void SceneBuilder::applyOverrides(Object& o, const Json& fields, const std::string& path) {
  curObject_ = path;
  if (!fields.is_object()) {
    error("\"fields\" must map component types to field values");
    return;
  }
  for (auto& [key, values] : fields.items()) {
    // "Type" sets fields on the object's own component, "Child/Path:Type" on a descendant's.
    size_t colon = key.rfind(':');
    // "Hand/Gun:Weapon" gives the child "Hand/Gun" and the type "Weapon". The split is at the last
    // colon, so an object's name may hold colons itself. Without a colon the child is empty and
    // the owner stays `o`.
    std::string type = colon == std::string::npos ? key : key.substr(colon + 1);
    std::string child = colon == std::string::npos ? std::string() : key.substr(0, colon);
    Object* owner = &o;
    if (!child.empty()) {
      Transform* t = o.transform().find(child);
      owner = t ? &t->object() : nullptr;
    }
    std::string ownerPath = child.empty() ? path : path + "/" + child;
    curObject_ = ownerPath;
    curComponent_ = type;
    if (!owner) {
      error("the template has no child '" + child + "' to set fields on");
      curComponent_.clear();
      continue;
    }
    const TypeInfo* ti = Registry::instance().find(type);
    Component* target = nullptr;
    // The loop does not stop at a match, so with several components of the type the last one is
    // set.
    for (auto& c : owner->components())
      if (c->typeInfo() == ti) target = c.get();
    if (!ti || !target || !values.is_object()) {
      error("the template gives no component of this type to set fields on");
      curComponent_.clear();
      continue;
    }
    setFields(*target, *ti, values, ownerPath);
  }
  curComponent_.clear();
}

namespace {
// The copy's component for each of the prototype's, in the order both trees list them.
void pairComponents(const Object& a, const Object& b, std::vector<std::pair<const Component*, Component*>>& out) {
  // Pairs by position, which relies on the copy having the same shape as the prototype. It must
  // therefore run before anything is added to the copy. The double bound keeps the walk inside the
  // shorter list.
  for (size_t i = 0; i < a.components().size() && i < b.components().size(); ++i)
    out.emplace_back(a.components()[i].get(), b.components()[i].get());
  for (size_t i = 0; i < a.children().size() && i < b.children().size(); ++i)
    pairComponents(*a.children()[i], *b.children()[i], out);
}
}  // namespace

// Reads the template's kept fields again, this time into the copy. The kept entries point at the
// prototype's components, so each is first matched to its counterpart in the copy. A kept entry
// without a counterpart is passed over.
void SceneBuilder::bindSceneFields(const Object& proto, Object& copy, const std::string& templateName,
                                   const std::string& path) {
  const auto& fields = engine_.templateSceneFields(templateName);
  if (fields.empty()) return;
  std::vector<std::pair<const Component*, Component*>> copies;
  pairComponents(proto, copy, copies);
  // Saved and put back so that paths in the placing file's own fields are not rewritten by refer()
  // afterwards.
  std::string savedRoot = placedRoot_, savedAs = placedAs_;
  placedRoot_ = proto.name();
  placedAs_ = path;
  for (auto& f : fields) {
    auto it = std::find_if(copies.begin(), copies.end(), [&](const auto& p) { return p.first == f.component; });
    if (it == copies.end() || !it->second->typeInfo()) continue;
    Component& c = *it->second;
    std::string within = c.object().path();  // "Root/Child" inside the copy
    size_t slash = within.find('/');
    // For a template "Soldier" placed as "Squad/Bob", a component on "Soldier/Gun" is reported as
    // "Squad/Bob/Gun". Only the part after the first slash is used, because the copy does not have
    // its final name yet.
    curObject_ = slash == std::string::npos ? path : path + within.substr(slash);
    curComponent_ = c.typeInfo()->name;
    // If the placing file is a template too, refer() raises the flag again and setField() keeps
    // the field for this template's own component, so the binding moves outward until a scene is
    // reached.
    setField(c, *c.typeInfo(), f.field, f.value);
    curField_.clear();
    curComponent_.clear();
  }
  placedRoot_ = savedRoot;
  placedAs_ = savedAs;
}

void SceneBuilder::refer(const std::string& rawPath, std::function<std::string(Object*)> assign) {
  std::string path = rawPath;
  if (!path.empty() && path[0] == '/') {
    if (template_) {
      // Bound where the template is placed; the field is kept whole for then.
      sceneRefSeen_ = true;
      return;
    }
  } else if (!placedAs_.empty()) {
    // A path inside a placed template, read again in the placing file.
    size_t slash = path.find('/');
    // The whole first name must match: with the root "Soldier" placed as "Squad/Bob",
    // "Soldier/Gun" becomes "Squad/Bob/Gun", while "Soldiers/Gun" stays as it is.
    if (path.substr(0, slash) == placedRoot_)
      path = placedAs_ + (slash == std::string::npos ? "" : path.substr(slash));
  }
  // The place is written down now because the cur* members will have moved on when finish()
  // reports a dangling path.
  refs_.push_back({path, std::move(assign), where()});
}

Object* SceneBuilder::resolve(const std::string& rawPath) const {
  std::string path = !rawPath.empty() && rawPath[0] == '/' ? rawPath.substr(1) : rawPath;
  size_t slash = path.find('/');
  std::string first = path.substr(0, slash);
  // Roots may share a name: if the first "Hero" has no "Gun", the search for "Hero/Gun" goes on to
  // the next "Hero".
  for (auto& r : roots_) {
    if (r->name() != first) continue;
    if (slash == std::string::npos) return r.get();
    if (Transform* t = r->transform().find(path.substr(slash + 1))) return &t->object();
  }
  return nullptr;
}

// Throws instead of returning null. When a field's read asks for the asset, setField() catches the
// error and adds the object, component and field.
std::shared_ptr<void> SceneBuilder::asset(const std::string& kind, const std::string& name) {
  std::string err;
  auto a = engine_.asset(kind, name, &err);
  if (!a) throw FieldError(err.empty() ? "unknown " + kind + " '" + name + "'" : err);
  return a;
}

bool SceneBuilder::templateExists(const std::string& name) {
  return std::filesystem::exists(engine_.contentDir() / "templates" / (name + ".json"));
}

int SceneBuilder::layerIndex(const std::string& name) { return engine_.layerIndex(name); }

// Call it once buildSome() has returned true; before that, a path to an object still waiting would
// be reported as dangling. References are assigned before the validators run, so a validator sees
// the fields bound.
bool SceneBuilder::finish() {
  for (auto& r : refs_) {
    Object* o = resolve(r.path);
    if (!o) {
      errors_.push_back(r.where + ": dangling reference '" + r.path + "' (no such object in the file)");
      continue;
    }
    // The callback returns an empty text on success, otherwise the reason it refused the object.
    std::string err = r.assign(o);
    if (!err.empty()) errors_.push_back(r.where + ": " + err);
  }
  refs_.clear();
  for (Component* c : components_) {
    const TypeInfo* ti = c->typeInfo();
    if (!ti) continue;
    for (auto& v : ti->validators) {
      curObject_ = c->object().path();
      curComponent_ = ti->name;
      curField_.clear();
      try {
        // A validator can report through the context it is given or throw; both end up in the
        // error list under this component.
        v(*c, *this);
      } catch (const std::exception& e) {
        error(e.what());
      }
    }
  }
  curObject_.clear();
  curComponent_.clear();
  // These are plain pointers into the trees, which the caller may take away with takeRoots() after
  // this, so they are not kept.
  components_.clear();
  finished_ = true;
  return errors_.empty();
}

std::vector<std::string> checkContent(Engine& e, std::vector<std::string>* notes) {
  std::vector<std::string> problems;
  namespace fs = std::filesystem;
  const fs::path dir = e.contentDir();
  if (!fs::exists(dir / "build.json")) problems.push_back("build.json: missing");
  for (auto& name : e.buildList())
    if (!fs::exists(dir / "scenes" / (name + ".json")))
      problems.push_back("build.json: scene '" + name + "' has no file scenes/" + name + ".json");
  for (const SceneName& n : SceneNameTable::names()) {
    // Compares the code's table of scenes with the build list: a scene marked built must be
    // listed, one marked not built must not be. A scene that is neither built nor listed is only a
    // note.
    bool listed = e.buildIndexOf(n.name) >= 0;
    std::string who = std::string(" (loaded by ") + n.loadedBy + ")";
    if (n.built && !listed)
      problems.push_back(std::string("build.json: scene '") + n.name + "'" + who + " is not in the build list");
    else if (!n.built && listed)
      problems.push_back(std::string("scene '") + n.name + "'" + who +
                         " is in the build list but the game's table of scenes calls it not built yet");
    else if (!n.built && notes)
      notes->push_back(std::string("scene '") + n.name + "'" + who + ": not built yet");
  }
  for (const char* sub : {"scenes", "templates"}) {
    if (!fs::exists(dir / sub)) continue;
    std::vector<fs::path> files;
    for (auto& f : fs::directory_iterator(dir / sub))
      if (f.path().extension() == ".json") files.push_back(f.path());
    // The directory is read in no set order; sorting keeps the report the same from run to run.
    std::sort(files.begin(), files.end());
    for (auto& f : files) {
      SceneBuilder b(e, f);
      // Without this, a path with a leading '/' would be looked up in the template's own file and
      // reported as dangling.
      if (std::string(sub) == "templates") b.buildAsTemplate();
      // The budget of 1 << 30 lets one call build the whole file. A file that fails to parse is
      // neither built nor finished, but its errors are still collected below.
      if (b.parseFile() && b.buildSome(1 << 30)) b.finish();
      for (auto& err : b.errors()) problems.push_back(err);
      if (std::string(sub) == "scenes" && b.errors().empty()) {
        std::string n = b.sceneName().empty() ? f.stem().string() : b.sceneName();
        // stem() drops only the last extension, so "Level1.1.json" must hold the scene "Level1.1".
        // A scene without a name takes the file's and passes.
        if (n != f.stem().string()) problems.push_back(f.filename().string() + ": the scene is named '" + n + "'");
      }
    }
  }
  for (auto& check : contentChecks()) check(e, problems);
  return problems;
}

}  // namespace engine
