// Scrolls a material's texture at a steady speed on both axes, wrapping the
// offset back to 0 once it passes ±10 so it never loses precision.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"
#include "engine/render/material.h"

class MaterialOffset : public engine::Component {
public:
  engine::Asset<engine::Material> mat;
  engine::Vec2 offset;
  engine::Vec2 speed;

  void onUpdate() override;
};
