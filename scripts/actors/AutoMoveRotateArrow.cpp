/*
 * Reads a rate with its space from content and applies two such rates, one moving and one turning,
 * on each update with a free body. The step is either the engine's frame delta or the unscaled
 * time since the component's own stamp.
 */
#include "actors/AutoMoveRotateArrow.h"

#include "engine/core/time.h"
#include "engine/physics/physics3d.h"

namespace engine {

void FieldCodec<Vector3andSpace>::read(Vector3andSpace& v, const Json& j, BindContext& ctx) {
  if (!j.is_object()) throw FieldError("expected {\"value\": [x, y, z], \"space\": \"self\" or \"world\"}, got " + j.dump());
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "value" && it.key() != "space") throw FieldError("unknown key \"" + it.key() + "\" (value, space)");
  // Filled apart and copied last, so an error in either key leaves v as it was; a key left out
  // takes the default, not v's earlier value.
  Vector3andSpace read;
  if (j.contains("value")) FieldCodec<Vec3>::read(read.value, j.at("value"), ctx);
  if (j.contains("space")) FieldCodec<Space>::read(read.space, j.at("space"), ctx);
  v = read;
}

}  // namespace engine

namespace {
engine::Registration<AutoMoveRotateArrow> registration("AutoMoveRotateArrow", [](auto& t) {
  t.field("moveUnitsPerSecond", &AutoMoveRotateArrow::moveUnitsPerSecond)
      .field("rotateDegreesPerSecond", &AutoMoveRotateArrow::rotateDegreesPerSecond)
      .field("ignoreTimescale", &AutoMoveRotateArrow::ignoreTimescale);
});
}  // namespace

// Starting the stamp here keeps the first step from counting time before the component was
// created.
void AutoMoveRotateArrow::onCreate() { m_LastRealTime = static_cast<float>(time().unscaledTime); }

void AutoMoveRotateArrow::onUpdate() {
  auto* body = getComponent<engine::Body3D>();
  // Stuck (kinematic) or bodiless: the stamp stays, so the first free frame
  // makes up for the whole time since the last one.
  if (!body || body->isKinematic()) return;
  float dt = time().deltaTime;
  if (ignoreTimescale) {
    const float now = static_cast<float>(time().unscaledTime);
    dt = now - m_LastRealTime;
    m_LastRealTime = now;
  }
  // Moving comes before turning, so a self-space move follows the heading held before this frame's
  // turn.
  transform().translate(moveUnitsPerSecond.value * dt, moveUnitsPerSecond.space);
  transform().rotate(rotateDegreesPerSecond.value * dt, rotateDegreesPerSecond.space);
}
