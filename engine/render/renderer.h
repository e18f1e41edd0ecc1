// The base of everything drawn in the world: a sorting layer (named in
// content/layers.json "sortingLayers", drawn in that order), an order inside
// the layer, and an optional shared material. A renderer is visible while the
// component is enabled and its object active.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"
#include "engine/render/material.h"

namespace engine {

class Camera;
class Painter;

// What a renderer needs to draw for one camera: the painter and the mapping
// from world points to pixels.
struct WorldView {
  Painter& painter;
  const Camera& camera;
  Vec2 toPixel(Vec3 world) const;
  // Pixels per world unit near a world point (for widths and radii).
  float pixelsPerUnit(Vec3 near) const;
};

class Renderer : public Component {
public:
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;
  Asset<Material> sharedMaterial;

  bool visible() const { return isActiveAndEnabled(); }
  // Index of the sorting layer (unknown names sort as "Default").
  int sortingLayerID() const;
  Material* material() const { return sharedMaterial.get(); }
  void setSharedMaterial(std::shared_ptr<Material> m, std::string name = {});

  // Draws for one camera; called by the drawing subsystem in sorted order.
  virtual void draw(const WorldView& view) = 0;
};

// Registers the fields every renderer shares; called from each renderer's registration.
template <class T>
void describeRenderer(TypeBuilder<T>& t) {
  t.field("sortingLayerName", &T::sortingLayerName)
      .field("sortingOrder", &T::sortingOrder)
      .field("material", &T::sharedMaterial);
}

}  // namespace engine
