// Shaded solids for the perspective (archery) camera: boxes, cylinders,
// discs and cones in the object's space, lit by one fixed light. Every solid
// a camera sees is cut into flat faces and drawn far to near (a painter's
// depth order per face) before the camera's sorted renderers, so lines
// and sprites come over them. Backdrop solids (ground, walls) go first,
// beneath everything else, whatever their depth.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/registry.h"

namespace engine {

enum class SolidShape { Box, Cylinder, Disc, Cone };

class SolidRenderer : public Component {
public:
  SolidRenderer();
  ~SolidRenderer() override;

  SolidShape shape = SolidShape::Box;
  // Box: the whole extents. Cylinder and cone: x the diameter, y the length
  // along `axis`. Disc: x the diameter.
  Vec3 size{1, 1, 1};
  Vec3 center;
  int axis = 1;  // 0 x, 1 y, 2 z: the axis of a cylinder, cone (tip at +) or disc (its facing)
  Color color = Color::white();
  // Rings from the rim inwards, each an equal share of the radius: a disc's
  // face, or a cylinder's base (the end towards -axis), as on a target.
  std::vector<Color> rings;
  int segments = 16;
  bool backdrop = false;

  template <class T> static void describe(T& t);

  // The solid cut into flat faces in its object's space, made again only
  // when a field above has changed since the last frame.
  struct Mesh;
  const Mesh& mesh() const;

private:
  mutable std::unique_ptr<Mesh> mesh_;
};

// Lit faces ready to draw: each a convex outline in pixels (`count` corners
// from `first` in `corners`, then the `hole` corners of a convex hole in it,
// which nearer faces cover in any case), its colour and its depth key.
struct SolidFace {
  uint32_t first, count, hole;
  Color color;
  float depth;
};
struct SolidFaces {
  std::vector<Vec2> corners;
  std::vector<SolidFace> faces;
};

struct WorldView;
class TriangleFill;

// Cuts every visible solid of the view's camera into faces, far first.
// `out` is reused from frame to frame.
void collectSolids(Engine& engine, const WorldView& view, SolidFaces& out);
// Fills the faces, in their order, into a picture's pixels.
void fillSolids(TriangleFill& fill, const SolidFaces& solids);

}  // namespace engine
