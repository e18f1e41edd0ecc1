/*
 * Keeps the table of component types and turns scene JSON into field values. Types are added under
 * a unique name and then found by name or C++ type; the codecs check each JSON value and throw a
 * FieldError that quotes what they got. Event bindings join the two: reading one checks its
 * operation and argument against the registered type, a callback given to the context later fills
 * in the target and receiver, and invoke() runs the bound calls in order.
 */
#include "engine/core/registry.h"

#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

const char* argKindName(ArgKind k) {
  switch (k) {
    case ArgKind::None: return "no argument";
    case ArgKind::String: return "a text";
    case ArgKind::Int: return "a whole number";
    case ArgKind::Float: return "a number";
    case ArgKind::Bool: return "true or false";
  }
  return "?";
}

const FieldInfo* TypeInfo::field(const std::string& n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const OpInfo* TypeInfo::op(const std::string& n) const {
  for (auto& o : ops)
    if (o.name == n) return &o;
  return nullptr;
}

const RoutineInfo* TypeInfo::routine(const std::string& n) const {
  for (auto& r : routines)
    if (r.name == n) return &r;
  return nullptr;
}

// Stamps the new component with its type and hook table. The component keeps a plain pointer to
// this TypeInfo, which must therefore outlive it.
std::unique_ptr<Component> TypeInfo::make() const {
  auto c = create();
  c->type_ = this;
  c->hookMask_ = hookMask;
  c->hookCalls_ = hookCalls;
  return c;
}

// Built on first use, so a registration that runs during static initialisation can rely on it.
Registry& Registry::instance() {
  static Registry r;
  return r;
}

// Returns the new entry for the caller to fill in. A second registration of a name ends the
// process, since the name could no longer identify one type.
TypeInfo& Registry::add(const std::string& name, std::type_index type) {
  auto& slot = byName_[name];
  if (slot) {
    std::fprintf(stderr, "component type '%s' is registered twice\n", name.c_str());
    std::abort();
  }
  // Each entry has its own allocation, so pointers held by byType_ and by components stay valid as
  // more types are added.
  slot = std::make_unique<TypeInfo>();
  slot->name = name;
  slot->type = type;
  byType_[type] = slot.get();
  return *slot;
}

const TypeInfo* Registry::find(const std::string& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* Registry::find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

std::vector<std::string> Registry::names() const {
  std::vector<std::string> out;
  for (auto& [n, t] : byName_) out.push_back(n);
  return out;
}

// ---- codecs ------------------------------------------------------------------

float readFloat(const Json& j, const char* what) {
  if (!j.is_number()) throw FieldError(std::string("expected a number for ") + what + ", got " + j.dump());
  return j.get<float>();
}

void FieldCodec<Vec2>::read(Vec2& v, const Json& j, BindContext&) {
  if (!j.is_array() || j.size() != 2) throw FieldError("expected [x, y], got " + j.dump());
  v = {readFloat(j[0], "x"), readFloat(j[1], "y")};
}

void FieldCodec<Vec3>::read(Vec3& v, const Json& j, BindContext&) {
  if (!j.is_array() || (j.size() != 2 && j.size() != 3)) throw FieldError("expected [x, y, z], got " + j.dump());
  // Two numbers are enough for a flat position: [3, 4] reads as (3, 4, 0).
  v = {readFloat(j[0], "x"), readFloat(j[1], "y"), j.size() == 3 ? readFloat(j[2], "z") : 0.0f};
}

void FieldCodec<Quat>::read(Quat& v, const Json& j, BindContext&) {
  // A single number is a turn about z in degrees, so 90 means the same as [0, 0, 90].
  if (j.is_number()) {
    v = Quat::euler({0, 0, j.get<float>()});
    return;
  }
  if (!j.is_array() || j.size() != 3) throw FieldError("expected Euler angles [x, y, z] in degrees, got " + j.dump());
  v = Quat::euler({readFloat(j[0], "x"), readFloat(j[1], "y"), readFloat(j[2], "z")});
}

void FieldCodec<Color>::read(Color& v, const Json& j, BindContext&) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    unsigned r = 0, g = 0, b = 0, a = 255;
    bool ok = s.size() == 7 || s.size() == 9;
    ok = ok && s[0] == '#';
    // Every digit is checked first, because sscanf would accept a pair such as "1g" by reading
    // only the 1.
    for (size_t i = 1; ok && i < s.size(); ++i) ok = std::isxdigit(static_cast<unsigned char>(s[i])) != 0;
    if (ok) {
      std::sscanf(s.c_str() + 1, "%02x%02x%02x", &r, &g, &b);
      if (s.size() == 9) std::sscanf(s.c_str() + 7, "%02x", &a);
    }
    if (!ok) throw FieldError("expected a colour \"#rrggbb\" or \"#rrggbbaa\", got " + j.dump());
    // Bytes are scaled to 0 to 1: "#ff8000" gives red 1, green 128/255 or about 0.502, blue 0, and
    // alpha 1 from the default of 255.
    v = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    return;
  }
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) throw FieldError("expected a colour [r, g, b, a], got " + j.dump());
  v = {readFloat(j[0], "red"), readFloat(j[1], "green"), readFloat(j[2], "blue"), j.size() == 4 ? readFloat(j[3], "alpha") : 1.0f};
}

void FieldCodec<Space>::read(Space& v, const Json& j, BindContext&) {
  if (j == "self")
    v = Space::Self;
  else if (j == "world")
    v = Space::World;
  else
    throw FieldError("expected \"self\" or \"world\", got " + j.dump());
}

void FieldCodec<LayerMask>::read(LayerMask& v, const Json& j, BindContext& ctx) {
  // A whole number is taken as the finished bit mask, with no check against the known layers.
  if (j.is_number_integer()) {
    v.bits = j.get<uint32_t>();
    return;
  }
  if (!j.is_array()) throw FieldError("expected a list of layer names, got " + j.dump());
  v.bits = 0;
  for (auto& n : j) {
    if (!n.is_string()) throw FieldError("expected a layer name, got " + n.dump());
    int idx = ctx.layerIndex(n.get<std::string>());
    // The mask has 32 bits, so only indices 0 to 31 fit. Names at indices 0 and 3 give 1 | 8 = 9.
    if (idx < 0 || idx >= 32) throw FieldError("unknown layer '" + n.get<std::string>() + "'");
    v.bits |= 1u << idx;
  }
}

void FieldCodec<TemplateRef>::read(TemplateRef& v, const Json& j, BindContext& ctx) {
  if (j.is_null()) {
    v = {};
    return;
  }
  if (!j.is_string()) throw FieldError("expected the name of a template, got " + j.dump());
  v.name = j.get<std::string>();
  // An empty name passes unchecked and, like null, refers to no template.
  if (!v.name.empty() && !ctx.templateExists(v.name)) throw FieldError("unknown template '" + v.name + "'");
}

void FieldCodec<Event>::read(Event& v, const Json& j, BindContext& ctx) {
  v.calls.clear();
  if (j.is_null()) return;
  if (!j.is_array()) throw FieldError("expected a list of calls, got " + j.dump());
  // Sized once before the loop, because the callbacks below hold pointers to these elements.
  // Adding or removing calls before those callbacks have run would leave the pointers dangling.
  v.calls.resize(j.size());
  for (size_t i = 0; i < j.size(); ++i) {
    const Json& c = j[i];
    EventCall& call = v.calls[i];
    std::string where = "call " + std::to_string(i) + ": ";
    if (!c.is_object() || !c.contains("call") || !c["call"].is_string() || !c.contains("target") || !c["target"].is_string())
      throw FieldError(where + "expected {\"target\": path, \"component\": type, \"call\": operation}");
    // Refusing unknown keys means a misspelled "arg" is reported under its own name.
    for (auto& [k, val] : c.items())
      if (k != "target" && k != "component" && k != "call" && k != "arg") throw FieldError(where + "unknown key '" + k + "'");
    call.call = c["call"].get<std::string>();
    call.component = c.value("component", std::string());
    ArgKind want = ArgKind::None;
    // Without a component the call is meant for the object itself, which takes only SetActive with
    // a true or false argument.
    if (call.component.empty()) {
      if (call.call != "SetActive") throw FieldError(where + "an object offers only \"SetActive\", not '" + call.call + "'");
      want = ArgKind::Bool;
    } else {
      const TypeInfo* ti = Registry::instance().find(call.component);
      if (!ti) throw FieldError(where + "unknown component type '" + call.component + "'");
      const OpInfo* op = ti->op(call.call);
      if (!op) throw FieldError(where + "unknown operation '" + call.call + "' on '" + call.component + "'");
      want = op->arg;
    }
    ArgKind got = ArgKind::None;
    if (c.contains("arg")) {
      const Json& a = c["arg"];
      if (a.is_string()) {
        call.arg = a.get<std::string>();
        got = ArgKind::String;
      } else if (a.is_boolean()) {
        call.arg = a.get<bool>();
        got = ArgKind::Bool;
      } else if (a.is_number_integer()) {
        call.arg = a.get<int>();
        got = ArgKind::Int;
        // A whole number may fill a float argument, so 3 becomes 3.0. The reverse is refused: 3.5
        // does not fit an operation that takes a whole number.
        if (want == ArgKind::Float) {
          call.arg = static_cast<float>(a.get<int>());
          got = ArgKind::Float;
        }
      } else if (a.is_number()) {
        call.arg = a.get<float>();
        got = ArgKind::Float;
      } else {
        throw FieldError(where + "an argument is a text, a number or true/false");
      }
    }
    // This also catches an argument that is absent or not wanted, since both sides start as None.
    if (got != want)
      throw FieldError(where + "'" + call.call + "' takes " + argKindName(want) + ", the binding gives " + argKindName(got));
    std::string comp = call.component;
    EventCall* slot = &call;
    // The context supplies the object for the path. The callback returns a message when the
    // component is missing and an empty text once the call is bound; it captures the type name by
    // value because it may outlive this loop.
    ctx.refer(c["target"].get<std::string>(), [slot, comp](Object* o) -> std::string {
      if (!comp.empty()) {
        // Bound here, once: the first component of the type on the target.
        const TypeInfo* ti = Registry::instance().find(comp);
        Component* receiver = nullptr;
        for (auto& cc : o->components())
          if (cc->typeInfo() == ti) {
            receiver = cc.get();
            break;
          }
        if (!receiver) return "object '" + o->path() + "' has no component '" + comp + "'";
        slot->receiver.reset(receiver);
        slot->op = ti->op(slot->call);
      }
      slot->target.reset(o);
      return {};
    });
  }
}

// Passes targets and receivers through the remap, so that a cloned object's bindings can point at
// its own parts. The op pointer is kept as copied, as it belongs to the type and not to the
// instance.
void FieldCodec<Event>::copy(const Event& s, Event& d, const Remap& r) {
  d.calls = s.calls;
  for (auto& c : d.calls) {
    c.target.reset(r(c.target.get()));
    c.receiver.reset(r(c.receiver.get()));
  }
}

// Binds a call from code, with the receiver already known. The argument's kind is not compared
// with the operation's here, so the caller must pass the right one.
EventCall EventCall::to(Component& receiver, const std::string& operation, OpArg arg) {
  EventCall c;
  c.target.reset(&receiver.object());
  const TypeInfo* ti = receiver.typeInfo();
  c.component = ti ? ti->name : std::string();
  c.call = operation;
  c.arg = std::move(arg);
  c.receiver.reset(&receiver);
  // An operation the type does not list leaves this null, and invoke() then skips the call.
  c.op = ti ? ti->op(operation) : nullptr;
  return c;
}

// The component name stays empty, which is how invoke() recognises a call on the object itself.
EventCall EventCall::setActive(Object& target, bool on) {
  EventCall c;
  c.target.reset(&target);
  c.call = "SetActive";
  c.arg = on;
  return c;
}

void Event::invoke() const {
  // Copied: a call may change the bindings (or destroy their owner).
  auto calls_ = calls;
  for (const EventCall& c : calls_) {
    if (c.component.empty()) {
      // The kind is tested first because std::get throws on a mismatch; an argument that is not a
      // bool switches the object off.
      if (Object* o = c.target.get()) o->setActive(std::holds_alternative<bool>(c.arg) && std::get<bool>(c.arg));
      continue;
    }
    Component* target = c.receiver.get();
    // Checked just before each call, since an earlier call in the same event may have destroyed
    // this receiver or asked for its destruction.
    if (!target || !c.op || target->destroyRequested()) continue;
    const OpInfo* op = c.op;
    // An object that belongs to an engine is called through its guard, under the operation's name;
    // one without an engine is called directly.
    if (Engine* e = target->object().home())
      e->guard(*target, c.call.c_str(), [&] { op->call(*target, c.arg); });
    else
      op->call(*target, c.arg);
  }
}

}  // namespace engine
