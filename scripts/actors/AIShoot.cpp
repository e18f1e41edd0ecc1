/*
 * Each update compares x positions with Valtry and sets the facing from that; while Valtry is
 * unset the scale is left alone.
 */
#include "actors/AIShoot.h"

#include "engine/core/engine.h"

namespace {
engine::Registration<AIShoot> registration("AIShoot", [](auto& t) {
  t.field("Valtry", &AIShoot::Valtry).op("FLip", &AIShoot::FLip).op("destroySelf", &AIShoot::destroySelf);
});
}  // namespace

void AIShoot::onUpdate() {
  if (!Valtry) return;
  FLip(transform().position().x < Valtry->transform().position().x ? -1.0f : 1.0f);
}

void AIShoot::FLip(float flipValue) {
  engine::Vec3 s = transform().localScale();
  // This replaces x outright, so an authored x scale of 2 becomes 1 or -1.
  s.x = flipValue != 1 ? flipValue : 1.0f;
  transform().setLocalScale(s);
}

void AIShoot::destroySelf() { engine().destroy(&object()); }
