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
class Engine;
class Painter;

// What a renderer needs to draw for one camera: the painter and the mapping
// from world points to pixels.
struct WorldView {
  WorldView(Painter& p, const Camera& c, int targetWidth, int targetHeight);
  Painter& painter;
  const Camera& camera;
  Vec2 toPixel(Vec3 world) const;
  // Pixels per world unit near a world point (for widths and radii).
  float pixelsPerUnit(Vec3 near) const;
  // Depth of a world point in front of the camera.
  float depthOf(Vec3 world) const;
  // The mapping toPixel makes, as numbers for mapping many points at once: a
  // point at (x, y, d) along `right`, `up` and `forward` from `origin` lands
  // at (cx + sx * x / h, cy - sy * y / h), h = max(d, 1e-3) in perspective, 1 if not.
  struct Projection {
    Vec3 origin, right, up, forward;
    float cx, cy, sx, sy;
    bool perspective;
  };
  Projection projection() const;

private:
  Vec3 pos_, right_, up_, forward_;
  float targetW_, targetH_, aspect_, tanHalf_;
  bool ortho_;
  float size_;
  Rect rect_;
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

// False when the drawing subsystem does not list the sorting layer.
bool sortingLayerKnown(Engine* e, const std::string& name);

// Registers the fields every renderer shares; called from each renderer's registration.
template <class T>
void describeRenderer(TypeBuilder<T>& t) {
  // The members live in Renderer; name the field type so they convert to T's.
  t.template field<std::string>("sortingLayerName", &T::sortingLayerName)
      .template field<int>("sortingOrder", &T::sortingOrder)
      .template field<Asset<Material>>("material", &T::sharedMaterial)
      .validate([](T& r, BindContext& ctx) {
        if (!sortingLayerKnown(ctx.engine(), r.sortingLayerName))
          ctx.error("unknown sorting layer '" + r.sortingLayerName + "' (content/layers.json \"sortingLayers\")");
      });
}

}  // namespace engine
