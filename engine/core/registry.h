// The type registry: each component class declares, once, its name, the
// fields a scene may set (with their types), its handler operations and its
// named routines. Scene files, copies, button bindings, named routines and
// named calls all go through it.
#pragma once

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {

using Json = nlohmann::json;
class Engine;

// A value handed to a handler operation from content.
using OpArg = std::variant<std::monostate, std::string, int, float, bool>;
enum class ArgKind { None, String, Int, Float, Bool };
const char* argKindName(ArgKind k);

// Thrown by field readers; the loader adds the file, object, component and field.
struct FieldError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Maps the originals of a copy to their copies, so references inside the
// copy point into the copy.
struct Remap {
  std::map<const Trackable*, Trackable*> map;
  template <class T> T* operator()(T* p) const {
    if (!p) return nullptr;
    auto it = map.find(p);
    return it == map.end() ? p : static_cast<T*>(it->second);
  }
};

// What a field reader may ask of the loader.
class BindContext {
public:
  virtual ~BindContext() = default;
  virtual Engine* engine() const = 0;
  // Resolves `path` once every object of the file exists; `assign` returns
  // an error text, or an empty one when it accepted the object.
  virtual void refer(const std::string& path, std::function<std::string(Object*)> assign) = 0;
  // Checks that an asset of `kind` named `name` exists (throws FieldError if not).
  virtual std::shared_ptr<void> asset(const std::string& kind, const std::string& name) = 0;
  virtual bool templateExists(const std::string& name) = 0;
  virtual int layerIndex(const std::string& name) = 0;
  // Reports a problem found after the value was read (from validators).
  virtual void error(const std::string& what) = 0;
};

// A field of a template that names objects of the scene the template is
// placed in; read again, whole, at each placement.
struct TemplateSceneField {
  const Component* component;  // in the template's prototype
  std::string field;
  Json value;
};

// How a field type is read from content and copied between objects.
// Specialise for new field types.
template <class T, class Enable = void>
struct FieldCodec;

template <class T> struct IsHandle : std::false_type {};
template <class T> struct IsHandle<Handle<T>> : std::true_type {};

struct FieldInfo {
  std::string name;
  std::function<void(Component&, const Json&, BindContext&)> read;
  std::function<void(const Component&, Component&, const Remap&)> copy;
};

struct OpInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Component&, const OpArg&)> call;
};

struct RoutineInfo {
  std::string name;
  std::function<Routine(Component&)> start;
};

struct TypeInfo {
  std::string name;
  std::type_index type = typeid(void);
  uint32_t hookMask = kHookAll;
  const FrameHookCalls* hookCalls = nullptr;
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;
  std::vector<RoutineInfo> routines;
  // Checks that need the whole component (e.g. animation names against a skeleton).
  std::vector<std::function<void(Component&, BindContext&)>> validators;

  const FieldInfo* field(const std::string& n) const;
  const OpInfo* op(const std::string& n) const;
  const RoutineInfo* routine(const std::string& n) const;
  std::unique_ptr<Component> make() const;
};

class Registry {
public:
  static Registry& instance();
  TypeInfo& add(const std::string& name, std::type_index type);
  const TypeInfo* find(const std::string& name) const;
  const TypeInfo* find(std::type_index type) const;
  std::vector<std::string> names() const;

private:
  std::map<std::string, std::unique_ptr<TypeInfo>> byName_;
  std::map<std::type_index, TypeInfo*> byType_;
};

template <class T>
struct TypeBuilder {
  TypeInfo& info;

  template <class F>
  TypeBuilder& field(const std::string& name, F T::*member) {
    info.fields.push_back(FieldInfo{
        name,
        [member](Component& c, const Json& j, BindContext& ctx) { FieldCodec<F>::read(static_cast<T&>(c).*member, j, ctx); },
        [member](const Component& s, Component& d, const Remap& r) {
          FieldCodec<F>::copy(static_cast<const T&>(s).*member, static_cast<T&>(d).*member, r);
        }});
    return *this;
  }
  // A field declared in a base class of T.
  template <class F, class B>
    requires(std::is_base_of_v<B, T> && !std::is_same_v<B, T>)
  TypeBuilder& field(const std::string& name, F B::*member) {
    return field(name, static_cast<F T::*>(member));
  }
  TypeBuilder& op(const std::string& name, void (T::*fn)()) {
    info.ops.push_back({name, ArgKind::None, [fn](Component& c, const OpArg&) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }
  TypeBuilder& op(const std::string& name, void (T::*fn)(std::string)) {
    info.ops.push_back({name, ArgKind::String, [fn](Component& c, const OpArg& a) {
                          (static_cast<T&>(c).*fn)(std::holds_alternative<std::string>(a) ? std::get<std::string>(a) : std::string());
                        }});
    return *this;
  }
  TypeBuilder& op(const std::string& name, void (T::*fn)(const std::string&)) {
    info.ops.push_back({name, ArgKind::String, [fn](Component& c, const OpArg& a) {
                          (static_cast<T&>(c).*fn)(std::holds_alternative<std::string>(a) ? std::get<std::string>(a) : std::string());
                        }});
    return *this;
  }
  TypeBuilder& op(const std::string& name, void (T::*fn)(int)) {
    info.ops.push_back({name, ArgKind::Int, [fn](Component& c, const OpArg& a) {
                          (static_cast<T&>(c).*fn)(std::holds_alternative<int>(a) ? std::get<int>(a) : 0);
                        }});
    return *this;
  }
  TypeBuilder& op(const std::string& name, void (T::*fn)(float)) {
    info.ops.push_back({name, ArgKind::Float, [fn](Component& c, const OpArg& a) {
                          float v = std::holds_alternative<float>(a) ? std::get<float>(a)
                                    : std::holds_alternative<int>(a) ? static_cast<float>(std::get<int>(a))
                                                                     : 0.0f;
                          (static_cast<T&>(c).*fn)(v);
                        }});
    return *this;
  }
  TypeBuilder& op(const std::string& name, void (T::*fn)(bool)) {
    info.ops.push_back({name, ArgKind::Bool, [fn](Component& c, const OpArg& a) {
                          (static_cast<T&>(c).*fn)(std::holds_alternative<bool>(a) && std::get<bool>(a));
                        }});
    return *this;
  }
  TypeBuilder& routine(const std::string& name, Routine (T::*fn)()) {
    info.routines.push_back({name, [fn](Component& c) { return (static_cast<T&>(c).*fn)(); }});
    return *this;
  }
  TypeBuilder& validate(std::function<void(T&, BindContext&)> fn) {
    info.validators.push_back([fn](Component& c, BindContext& ctx) { fn(static_cast<T&>(c), ctx); });
    return *this;
  }
};

// Declares a component type to the registry at program start:
//   static engine::Registration<Goal> reg("Goal", [](auto& t) { t.field("levelToLoad", &Goal::levelToLoad); });
template <class T>
struct Registration {
  template <class F>
  Registration(const std::string& name, F describe) {
    TypeInfo& info = Registry::instance().add(name, typeid(T));
    info.hookMask = hookMaskOf<T>();
    info.hookCalls = frameHookCallsOf<T>();
    info.create = [] { return std::unique_ptr<Component>(new T()); };
    TypeBuilder<T> b{info};
    describe(b);
  }
};

// ---- field codecs for the common types -------------------------------------

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
  static void read(T& v, const Json& j, BindContext&) {
    if (!j.is_number()) throw FieldError("expected a number, got " + std::string(j.type_name()));
    if constexpr (std::is_integral_v<T>) {
      if (!j.is_number_integer()) throw FieldError("expected a whole number, got " + j.dump());
      auto x = j.get<long long>();
      if (x < static_cast<long long>(std::numeric_limits<T>::min()) || x > static_cast<long long>(std::numeric_limits<T>::max()))
        throw FieldError("number out of range: " + j.dump());
      v = static_cast<T>(x);
    } else {
      v = j.get<T>();
    }
  }
  static void copy(const T& s, T& d, const Remap&) { d = s; }
};

template <>
struct FieldCodec<bool> {
  static void read(bool& v, const Json& j, BindContext&) {
    if (!j.is_boolean()) throw FieldError("expected true or false, got " + j.dump());
    v = j.get<bool>();
  }
  static void copy(const bool& s, bool& d, const Remap&) { d = s; }
};

template <>
struct FieldCodec<std::string> {
  static void read(std::string& v, const Json& j, BindContext&) {
    if (j.is_null()) { v.clear(); return; }
    if (!j.is_string()) throw FieldError("expected a text, got " + j.dump());
    v = j.get<std::string>();
  }
  static void copy(const std::string& s, std::string& d, const Remap&) { d = s; }
};

float readFloat(const Json& j, const char* what);

template <>
struct FieldCodec<Vec2> {
  static void read(Vec2& v, const Json& j, BindContext&);
  static void copy(const Vec2& s, Vec2& d, const Remap&) { d = s; }
};
template <>
struct FieldCodec<Vec3> {
  static void read(Vec3& v, const Json& j, BindContext&);
  static void copy(const Vec3& s, Vec3& d, const Remap&) { d = s; }
};
// A rotation is given as Euler angles in degrees: [x, y, z], or a number for z.
template <>
struct FieldCodec<Quat> {
  static void read(Quat& v, const Json& j, BindContext&);
  static void copy(const Quat& s, Quat& d, const Remap&) { d = s; }
};
// A colour is [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldCodec<Color> {
  static void read(Color& v, const Json& j, BindContext&);
  static void copy(const Color& s, Color& d, const Remap&) { d = s; }
};
template <>
struct FieldCodec<Space> {
  static void read(Space& v, const Json& j, BindContext&);
  static void copy(const Space& s, Space& d, const Remap&) { d = s; }
};

// A set of layers: a list of layer names, or a number holding the bits.
struct LayerMask {
  uint32_t bits = 0;
  bool contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
};
template <>
struct FieldCodec<LayerMask> {
  static void read(LayerMask& v, const Json& j, BindContext& ctx);
  static void copy(const LayerMask& s, LayerMask& d, const Remap&) { d = s; }
};

// A reference to an object (by its path in the file) or to a component of a
// given type on that object.
template <class T>
struct FieldCodec<Handle<T>> {
  static void read(Handle<T>& v, const Json& j, BindContext& ctx) {
    v.reset();
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) return;
    if (!j.is_string()) throw FieldError("expected the path of an object, got " + j.dump());
    Handle<T>* slot = &v;
    ctx.refer(j.get<std::string>(), [slot](Object* o) -> std::string {
      if constexpr (std::is_same_v<T, Object>) {
        slot->reset(o);
        return {};
      } else if constexpr (std::is_same_v<T, Transform>) {
        slot->reset(&o->transform());
        return {};
      } else {
        T* c = o->getComponent<T>();
        if (!c) return "object '" + o->path() + "' has no component of the referenced type";
        slot->reset(c);
        return {};
      }
    });
  }
  static void copy(const Handle<T>& s, Handle<T>& d, const Remap& r);
};

template <class T>
void FieldCodec<Handle<T>>::copy(const Handle<T>& s, Handle<T>& d, const Remap& r) {
  if constexpr (std::is_same_v<T, Transform>) {
    Object* o = r(s.object());
    d.reset(o ? &o->transform() : nullptr);
  } else {
    d.reset(r(s.get()));
  }
}

template <class T>
struct FieldCodec<std::vector<T>> {
  static void read(std::vector<T>& v, const Json& j, BindContext& ctx) {
    if (!j.is_array()) throw FieldError("expected a list, got " + std::string(j.type_name()));
    v.clear();
    v.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      try {
        FieldCodec<T>::read(v[i], j[i], ctx);
      } catch (const FieldError& e) {
        throw FieldError("item " + std::to_string(i) + ": " + e.what());
      }
    }
  }
  static void copy(const std::vector<T>& s, std::vector<T>& d, const Remap& r) {
    d.resize(s.size());
    for (size_t i = 0; i < s.size(); ++i) FieldCodec<T>::copy(s[i], d[i], r);
  }
};

// A template (an object tree under content/templates) named in content.
struct TemplateRef {
  std::string name;
  explicit operator bool() const { return !name.empty(); }
};
template <>
struct FieldCodec<TemplateRef> {
  static void read(TemplateRef& v, const Json& j, BindContext& ctx);
  static void copy(const TemplateRef& s, TemplateRef& d, const Remap&) { d = s; }
};

// An asset by name; T names its kind with `static constexpr const char* kAssetKind`.
template <class T>
struct Asset {
  std::string name;
  std::shared_ptr<T> ptr;
  T* get() const { return ptr.get(); }
  T* operator->() const { return ptr.get(); }
  explicit operator bool() const { return static_cast<bool>(ptr); }
};
template <class T>
struct FieldCodec<Asset<T>> {
  static void read(Asset<T>& v, const Json& j, BindContext& ctx) {
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
      v = {};
      return;
    }
    if (!j.is_string()) throw FieldError("expected the name of a " + std::string(T::kAssetKind) + ", got " + j.dump());
    v.name = j.get<std::string>();
    v.ptr = std::static_pointer_cast<T>(ctx.asset(T::kAssetKind, v.name));
  }
  static void copy(const Asset<T>& s, Asset<T>& d, const Remap&) { d = s; }
};

// A button event: calls of handler operations on components (or of
// "SetActive" on an object), bound in content as
//   [{"target": "Canvas/Hud", "component": "Touch", "call": "Jump"},
//    {"target": "Canvas/Help", "call": "SetActive", "arg": false}]
// Each call is bound when its file is loaded: the component it reaches and
// the operation it runs are found then, so a press runs the bound operation
// without looking anything up (and a binding to an operation that does not
// exist never loads).
struct EventCall {
  Handle<Object> target;
  std::string component;  // empty: the call is on the object itself
  std::string call;
  OpArg arg;
  Handle<Component> receiver;  // the component the call runs on
  const OpInfo* op = nullptr;  // its operation named `call`

  // A call of `operation` on `receiver`, bound at once; an operation its
  // type does not offer leaves the call unbound (it does nothing).
  static EventCall to(Component& receiver, const std::string& operation, OpArg arg = {});
  // A call that switches `target` on or off.
  static EventCall setActive(Object& target, bool on);
  bool bound() const { return component.empty() ? static_cast<bool>(target) : receiver && op; }
};
struct Event {
  std::vector<EventCall> calls;
  void invoke() const;
  bool empty() const { return calls.empty(); }
};
template <>
struct FieldCodec<Event> {
  static void read(Event& v, const Json& j, BindContext& ctx);
  static void copy(const Event& s, Event& d, const Remap& r);
};

}  // namespace engine
