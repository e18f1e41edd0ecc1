/*
 * Turns a skeleton's posed shapes into filled triangles and circles on the painter, in the order
 * the player lists them. The component only finds the player on its own object and passes its
 * colour on; the free function does the drawing, so it also serves players without the component.
 * Points go from local space through the object's placement to pixels.
 */
#include "engine/render/skeleton_renderer.h"

#include <cmath>

#include "engine/anim/skeleton_animation.h"
#include "engine/core/engine.h"
#include "engine/render/painter.h"

namespace engine {

namespace {

const Registration<SkeletonRenderer> kSkeletonRendererReg("SkeletonRenderer", [](auto& t) {
  describeRenderer(t);
  t.field("color", &SkeletonRenderer::color);
});

Color multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

void drawSkeleton(const WorldView& view, const SkeletonAnimation& skeleton, Color tint) {
  const auto& shapes = skeleton.shapes();
  if (shapes.empty()) return;
  // The object's placement once for every point: shapes are in its local
  // space, and a negative scale mirrors them.
  const Transform& t = skeleton.transform();
  Vec3 origin = t.position();
  Quat rot = t.rotation();
  Vec3 scale = t.lossyScale();
  auto toPx = [&](Vec2 p) { return view.toPixel(origin + rot * Vec3{p.x * scale.x, p.y * scale.y, 0}); };
  // Circles stay round under uneven scaling by taking the geometric mean: a scale of 4 by -1 gives
  // 2. Pixels per unit are measured once, at the object's origin.
  float radiusScale = std::sqrt(std::fabs(scale.x * scale.y)) * view.pixelsPerUnit(origin);
  Painter& painter = view.painter;
  std::vector<PaintVertex> vs;
  for (const PosedShape& s : shapes) {
    Color c = multiply(s.color, tint);
    if (c.a <= 0) continue;
    switch (s.kind) {
      case PosedShapeKind::Polygon: {
        vs.clear();
        // Vertices keep the order of the shape's points, because its triangle indices refer to
        // them.
        for (Vec2 p : s.points) vs.push_back({toPx(p), c, {}});
        painter.fillTriangles(vs, s.triangles);
        break;
      }
      case PosedShapeKind::Circle:
        if (!s.points.empty()) painter.fillCircle(toPx(s.points[0]), s.radius * radiusScale, c);
        break;
      case PosedShapeKind::Capsule: {
        if (s.points.size() < 2) break;
        Vec2 a = toPx(s.points[0]), b = toPx(s.points[1]);
        float r = s.radius * radiusScale;
        Vec2 d = (b - a).normalized();
        // At right angles to the capsule's axis and `r` long, so the four corners lie `r` to
        // either side and meet the round ends.
        Vec2 n{-d.y * r, d.x * r};
        vs.clear();
        vs.push_back({a + n, c, {}});
        vs.push_back({b + n, c, {}});
        vs.push_back({b - n, c, {}});
        vs.push_back({a - n, c, {}});
        painter.fillTriangles(vs, {0, 1, 2, 0, 2, 3});
        painter.fillCircle(a, r, c);
        painter.fillCircle(b, r, c);
        break;
      }
    }
  }
}

void SkeletonRenderer::draw(const WorldView& view) {
  // Without a player on the object, nothing is drawn.
  if (auto* anim = getComponent<SkeletonAnimation>()) drawSkeleton(view, *anim, color);
}

}  // namespace engine
