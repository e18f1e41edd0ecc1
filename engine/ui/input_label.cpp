#include "engine/ui/input_label.h"

#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/ui/text.h"

namespace engine {

namespace {

const Registration<InputLabel> kRegistered("InputLabel", [](auto& t) {
  t.field("control", &InputLabel::control)
      .field("show", &InputLabel::show)
      .field("none", &InputLabel::none)
      .field("standIn", &InputLabel::standIn)
      .field("sticks", &InputLabel::sticks);
  t.validate([](InputLabel& l, BindContext& ctx) {
    if (!l.getComponent<Text>()) ctx.error("an input label needs a Text on the same object");
    if (l.show != "keys" && l.show != "pad" && l.show != "both")
      ctx.error("\"show\" must be \"keys\", \"pad\" or \"both\", is \"" + l.show + "\"");
    Engine* e = ctx.engine();
    Input* in = e ? e->subsystem<Input>() : nullptr;
    if (in && !in->hasControl(l.control)) ctx.error("no control named '" + l.control + "' in input.json");
    if (in && !l.standIn.empty() && !in->hasControl(l.standIn))
      ctx.error("\"standIn\": no control named '" + l.standIn + "' in input.json");
  });
});

// The separator goes in only once there is some text, so an empty list gives an empty string,
// which the callers read as "nothing bound".
template <class T, class F>
std::string joined(const std::vector<T>& items, F label) {
  std::string out;
  for (const T& i : items) {
    if (!out.empty()) out += " / ";
    out += label(i);
  }
  return out;
}

// The controller's part: sticks and triggers first, then buttons.
std::string padPart(const Input& in, const std::string& control, bool withSticks) {
  std::string buttons = joined(in.controlPad(control), padButtonLabel);
  if (!withSticks) return buttons;
  std::string sticks =
      joined(in.controlSticks(control), [](const PadAxisUse& u) { return padAxisLabel(u.axis, u.rawSign); });
  if (sticks.empty()) return buttons;
  return buttons.empty() ? sticks : sticks + " / " + buttons;
}

}  // namespace

std::string InputLabel::describe(const Input& in, const std::string& control, const std::string& show,
                                 const std::string& none, const std::string& standIn, bool sticks) {
  std::string keys = joined(in.controlKeys(control), keyLabel);
  std::string pad = padPart(in, control, sticks);
  if (!standIn.empty() && in.hasControl(standIn)) {
    if (keys.empty()) keys = joined(in.controlKeys(standIn), keyLabel);
    if (pad.empty()) pad = padPart(in, standIn, sticks);
  }
  if (show == "keys") return keys.empty() ? none : keys;
  if (show == "pad") return pad.empty() ? none : pad;
  // Any `show` other than "keys" or "pad" ends up here and is treated as "both".
  if (keys.empty() && pad.empty()) return none;
  if (pad.empty()) return keys;
  if (keys.empty()) return "pad " + pad;
  return keys + "  |  pad " + pad;
}

void InputLabel::onEnable() { refresh(); }

void InputLabel::onUpdate() { refresh(); }

void InputLabel::refresh() {
  Input* in = engine().subsystem<Input>();
  Text* t = getComponent<Text>();
  // Without an Input or a Text the revision stays unrecorded, so a later update tries again. A
  // change to `control` or `show` alone does not rewrite the text; only a new revision does.
  if (!in || !t || shownRevision_ == in->bindingsRevision()) return;
  shownRevision_ = in->bindingsRevision();
  t->text = describe(*in, control, show, none, standIn, sticks);
}

}  // namespace engine
