#include "engine/render/solid_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/painter.h"
#include "engine/render/render.h"
#include "engine/render/renderer.h"

namespace engine {

template <>
struct FieldCodec<SolidShape> {
  static void read(SolidShape& v, const Json& j, BindContext&) {
    if (j == "box") v = SolidShape::Box;
    else if (j == "cylinder") v = SolidShape::Cylinder;
    else if (j == "disc") v = SolidShape::Disc;
    else if (j == "cone") v = SolidShape::Cone;
    else throw FieldError("expected \"box\", \"cylinder\", \"disc\" or \"cone\", got " + j.dump());
  }
  static void copy(const SolidShape& s, SolidShape& d, const Remap&) { d = s; }
};

template <class T>
void SolidRenderer::describe(T& t) {
  t.field("shape", &SolidRenderer::shape)
      .field("size", &SolidRenderer::size)
      .field("center", &SolidRenderer::center)
      .field("axis", &SolidRenderer::axis)
      .field("color", &SolidRenderer::color)
      .field("rings", &SolidRenderer::rings)
      .field("segments", &SolidRenderer::segments)
      .field("backdrop", &SolidRenderer::backdrop)
      .validate([](SolidRenderer& s, BindContext& ctx) {
        if (s.axis < 0 || s.axis > 2) ctx.error("axis must be 0, 1 or 2");
        if (s.segments < 3 || s.segments > 64) ctx.error("segments must lie between 3 and 64");
      });
}

namespace {

const Registration<SolidRenderer> kSolidReg("SolidRenderer", [](auto& t) { SolidRenderer::describe(t); });

// Light from above, a little from the left and from the viewer's side.
const Vec3 kLight = Vec3{-0.35f, 0.8f, -0.5f}.normalized();
constexpr float kAmbient = 0.5f;

Color lit(Color c, float shade) {
  return {std::min(1.0f, c.r * shade), std::min(1.0f, c.g * shade), std::min(1.0f, c.b * shade), c.a};
}

// Emits the triangles of one solid through a small sink that projects,
// culls and lights them.
// An object's placement as one affine map, found once per solid rather
// than walking the hierarchy for every corner.
struct Placement {
  Vec3 origin, x, y, z;
  explicit Placement(const Transform& t) {
    origin = t.transformPoint({});
    x = t.transformPoint({1, 0, 0}) - origin;
    y = t.transformPoint({0, 1, 0}) - origin;
    z = t.transformPoint({0, 0, 1}) - origin;
  }
  Vec3 transformPoint(Vec3 p) const { return origin + x * p.x + y * p.y + z * p.z; }
};

struct Sink {
  const WorldView& view;
  const Placement& t;
  std::vector<SolidTriangle>& out;
  Vec3 camPos;
  float nearPlane;
  Rect guard;  // pixels: far outside the target, still small enough to fill safely
  float bias = 0;  // depth key offset, for rings drawn over their disc
  bool twoSided = false;
  bool flatKey = false;  // every triangle keyed at the solid's centre (coplanar rings)
  float centreKey = 0;

  void tri(Vec3 la, Vec3 lb, Vec3 lc, Color c) {
    Vec3 a = t.transformPoint(la), b = t.transformPoint(lb), d = t.transformPoint(lc);
    Vec3 n = (b - a).cross(d - a);
    float len = n.length();
    if (len < 1e-9f) return;
    n = n / len;
    if (n.dot(a - camPos) > 0) {
      if (!twoSided) return;
      n = -n;
    }
    float shade = kAmbient + (1 - kAmbient) * std::max(0.0f, n.dot(kLight));
    Color col = lit(c, shade);
    // Cut away what lies before the near plane...
    Vec3 in[3] = {a, b, d};
    Vec3 cut[4];
    int m = 0;
    float keySum = 0;
    for (int i = 0; i < 3; ++i) {
      Vec3 p = in[i], q = in[(i + 1) % 3];
      float zp = view.depthOf(p), zq = view.depthOf(q);
      if (zp >= nearPlane) cut[m++] = p;
      if ((zp >= nearPlane) != (zq >= nearPlane)) cut[m++] = p + (q - p) * ((nearPlane - zp) / (zq - zp));
    }
    if (m < 3) return;
    for (int i = 0; i < m; ++i) keySum += view.depthOf(cut[i]);
    float key = flatKey ? centreKey : keySum / static_cast<float>(m);
    // ...then, on the screen, what lies far outside it (huge pixel values
    // from points just past the near plane are not filled reliably).
    Vec2 poly[12], next[12];
    int k = 0;
    for (int i = 0; i < m; ++i) poly[k++] = view.toPixel(cut[i]);
    auto clip = [&](auto inside, auto cross) {
      int r = 0;
      for (int i = 0; i < k && r < 11; ++i) {
        Vec2 p = poly[i], q = poly[(i + 1) % k];
        bool ip = inside(p), iq = inside(q);
        if (ip) next[r++] = p;
        if (ip != iq && r < 12) next[r++] = cross(p, q);
      }
      k = r;
      std::copy(next, next + r, poly);
    };
    auto atX = [](float x) {
      return [x](Vec2 p, Vec2 q) { return Vec2{x, p.y + (q.y - p.y) * ((x - p.x) / (q.x - p.x))}; };
    };
    auto atY = [](float y) {
      return [y](Vec2 p, Vec2 q) { return Vec2{p.x + (q.x - p.x) * ((y - p.y) / (q.y - p.y)), y}; };
    };
    float x0 = guard.x, x1 = guard.x + guard.w, y0 = guard.y, y1 = guard.y + guard.h;
    clip([x0](Vec2 p) { return p.x >= x0; }, atX(x0));
    if (k >= 3) clip([x1](Vec2 p) { return p.x <= x1; }, atX(x1));
    if (k >= 3) clip([y0](Vec2 p) { return p.y >= y0; }, atY(y0));
    if (k >= 3) clip([y1](Vec2 p) { return p.y <= y1; }, atY(y1));
    for (int i = 1; i + 1 < k; ++i) out.push_back({poly[0], poly[i], poly[i + 1], col, key - bias});
  }
  void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color col) {
    tri(a, b, c, col);
    tri(a, c, d, col);
  }
};

// The local frame of an axis: `u` and `v` across it, `w` along it.
void axisFrame(int axis, Vec3& u, Vec3& v, Vec3& w) {
  if (axis == 0) { u = {0, 1, 0}; v = {0, 0, 1}; w = {1, 0, 0}; }
  else if (axis == 2) { u = {1, 0, 0}; v = {0, 1, 0}; w = {0, 0, 1}; }
  else { u = {0, 0, 1}; v = {1, 0, 0}; w = {0, 1, 0}; }
}

void emitBox(Sink& s, const SolidRenderer& r) {
  Vec3 h = r.size * 0.5f, c = r.center;
  auto p = [&](float x, float y, float z) { return c + Vec3{x * h.x, y * h.y, z * h.z}; };
  // Each face wound so that its normal points out.
  s.quad(p(-1, -1, -1), p(-1, 1, -1), p(1, 1, -1), p(1, -1, -1), r.color);  // -z
  s.quad(p(1, -1, 1), p(1, 1, 1), p(-1, 1, 1), p(-1, -1, 1), r.color);      // +z
  s.quad(p(-1, -1, 1), p(-1, 1, 1), p(-1, 1, -1), p(-1, -1, -1), r.color);  // -x
  s.quad(p(1, -1, -1), p(1, 1, -1), p(1, 1, 1), p(1, -1, 1), r.color);      // +x
  s.quad(p(-1, 1, -1), p(-1, 1, 1), p(1, 1, 1), p(1, 1, -1), r.color);      // +y
  s.quad(p(-1, -1, 1), p(-1, -1, -1), p(1, -1, -1), p(1, -1, 1), r.color);  // -y
}

void emitRound(Sink& s, const SolidRenderer& r) {
  Vec3 u, v, w;
  axisFrame(r.axis, u, v, w);
  float radius = r.size.x * 0.5f;
  float half = (r.shape == SolidShape::Disc) ? 0 : r.size.y * 0.5f;
  int n = std::clamp(r.segments, 3, 64);
  auto rim = [&](int i, float rad, float along) {
    float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
    return r.center + u * (std::cos(a) * rad) + v * (std::sin(a) * rad) + w * along;
  };
  Vec3 top = r.center + w * half, bottom = r.center - w * half;
  if (r.shape == SolidShape::Disc) {
    s.twoSided = true;
    s.flatKey = true;
    s.centreKey = s.view.depthOf(s.t.transformPoint(r.center));
    size_t bands = r.rings.empty() ? 1 : r.rings.size();
    for (size_t k = 0; k < bands; ++k) {
      float rad = radius * (1 - static_cast<float>(k) / static_cast<float>(bands));
      Color col = r.rings.empty() ? r.color : r.rings[k];
      s.bias = 1e-3f * static_cast<float>(k);
      for (int i = 0; i < n; ++i) s.tri(r.center, rim(i, rad, 0), rim(i + 1, rad, 0), col);
    }
    return;
  }
  for (int i = 0; i < n; ++i) {
    if (r.shape == SolidShape::Cylinder) {
      s.quad(rim(i, radius, -half), rim(i + 1, radius, -half), rim(i + 1, radius, half), rim(i, radius, half), r.color);
      s.tri(top, rim(i, radius, half), rim(i + 1, radius, half), r.color);
    } else {
      s.tri(rim(i, radius, -half), rim(i + 1, radius, -half), top, r.color);
    }
    if (r.rings.empty()) s.tri(bottom, rim(i + 1, radius, -half), rim(i, radius, -half), r.color);
  }
  if (r.rings.empty()) return;
  // The base painted with rings (a target's face): one depth for the whole
  // face, each ring a little nearer than the one around it.
  s.flatKey = true;
  s.centreKey = s.view.depthOf(s.t.transformPoint(bottom));
  // Each ring a disc laid over the one around it, with as many sides as its
  // size needs: far fewer triangles than annuli, which is what the software
  // filler pays for.
  const size_t m = r.rings.size();
  for (size_t k = 0; k < m; ++k) {
    float share = 1 - static_cast<float>(k) / static_cast<float>(m);
    float rad = radius * share;
    int sides = std::max(10, static_cast<int>(std::lround(static_cast<float>(n) * share)));
    auto at = [&](int i) {
      float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(sides);
      return r.center + u * (std::cos(a) * rad) + v * (std::sin(a) * rad) - w * half;
    };
    s.bias = 1e-3f * static_cast<float>(k);
    for (int i = 0; i < sides; ++i) s.tri(bottom, at(i + 1), at(i), r.rings[k]);
  }
}

// What the pass keeps from frame to frame, so that drawing allocates nothing
// once the buffers have grown to the scene's size.
struct SolidPass {
  Engine& engine;
  std::vector<SolidTriangle> triangles;
  std::vector<PaintVertex> vertices;
  std::vector<int> indices;

  void draw(const WorldView& view) {
    collectSolids(engine, view, triangles);
    if (triangles.empty()) return;
    vertices.clear();
    indices.clear();
    for (const SolidTriangle& t : triangles) {
      int base = static_cast<int>(vertices.size());
      vertices.push_back({t.a, t.color, {}});
      vertices.push_back({t.b, t.color, {}});
      vertices.push_back({t.c, t.color, {}});
      indices.push_back(base);
      indices.push_back(base + 1);
      indices.push_back(base + 2);
    }
    view.painter.fillTriangles(vertices, indices);
  }
};

const Render::CameraPassRegistration kSolidPassReg([](Engine& e) -> Render::CameraPass {
  auto pass = std::make_shared<SolidPass>(SolidPass{e, {}, {}, {}});
  return [pass](const WorldView& view) { pass->draw(view); };
});

}  // namespace

void collectSolids(Engine& engine, const WorldView& view, std::vector<SolidTriangle>& out) {
  out.clear();
  const Camera& cam = view.camera;
  Vec3 camPos = cam.transform().position();
  float w = static_cast<float>(view.painter.width()), h = static_cast<float>(view.painter.height());
  const Rect guard{-w, -h, 3 * w, 3 * h};
  for (int pass = 0; pass < 2; ++pass) {
    size_t start = out.size();
    for (SolidRenderer* r : engine.findObjectsOfType<SolidRenderer>()) {
      if (!r->enabled() || r->backdrop != (pass == 0) || !cam.cullingMask.contains(r->object().layer())) continue;
      Placement place(r->transform());
      Sink s{view, place, out, camPos, cam.nearClipPlane, guard};
      if (r->shape == SolidShape::Box) emitBox(s, *r);
      else emitRound(s, *r);
    }
    std::stable_sort(out.begin() + static_cast<long>(start), out.end(),
                     [](const SolidTriangle& a, const SolidTriangle& b) { return a.depth > b.depth; });
  }
}

}  // namespace engine
