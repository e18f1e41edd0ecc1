#include "engine/render/solid_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>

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

}  // namespace

// The triangles of a solid in its object's space, over shared corners.
struct SolidRenderer::Mesh {
  // The fields it was cut from.
  SolidShape shape = SolidShape::Box;
  Vec3 size, center;
  int axis = 1;
  Color color;
  std::vector<Color> rings;
  int segments = 0;

  enum : uint8_t { kTwoSided = 1, kFlatKey = 2 };
  struct Tri {
    uint32_t a, b, c;
    Color color;
    float bias;  // depth key offset, for rings drawn over their face
    uint8_t flags;
  };
  std::vector<Vec3> points;
  std::vector<Tri> tris;
  Vec3 keyPoint;  // where the depth of a flat face (disc, ringed base) is taken
  Vec3 lo, hi;    // the corners' bounds

  bool cutFrom(const SolidRenderer& r) const {
    return shape == r.shape && size == r.size && center == r.center && axis == r.axis && color == r.color &&
           rings == r.rings && segments == r.segments;
  }
};

namespace {

using Mesh = SolidRenderer::Mesh;

// Records a solid's triangles into its mesh, sharing corners that are the same point.
struct MeshBuilder {
  Mesh& m;
  std::unordered_map<uint64_t, std::vector<uint32_t>> byHash;
  float bias = 0;
  uint8_t flags = 0;

  uint32_t corner(Vec3 p) {
    uint32_t bits[3];
    std::memcpy(bits, &p, sizeof bits);
    uint64_t h = (uint64_t{bits[0]} * 0x9E3779B97F4A7C15ull) ^ (uint64_t{bits[1]} * 0xC2B2AE3D27D4EB4Full) ^ bits[2];
    auto& same = byHash[h];
    for (uint32_t i : same)
      if (std::memcmp(&m.points[i], &p, sizeof p) == 0) return i;
    same.push_back(static_cast<uint32_t>(m.points.size()));
    m.points.push_back(p);
    return same.back();
  }
  void tri(Vec3 a, Vec3 b, Vec3 c, Color col) { m.tris.push_back({corner(a), corner(b), corner(c), col, bias, flags}); }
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

void cutBox(MeshBuilder& s, const SolidRenderer& r) {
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

void cutRound(MeshBuilder& s, const SolidRenderer& r) {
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
    s.flags = Mesh::kTwoSided | Mesh::kFlatKey;
    s.m.keyPoint = r.center;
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
  s.flags = Mesh::kFlatKey;
  s.m.keyPoint = bottom;
  // Each ring a band between its two circles, on the same spokes as the
  // rim so that neighbours share their edges: every pixel of the face is
  // filled once, where discs laid over each other would fill the middle
  // again for every ring.
  const size_t m = r.rings.size();
  auto at = [&](int i, size_t k) {
    return rim(i, radius * (1 - static_cast<float>(k) / static_cast<float>(m)), -half);
  };
  for (size_t k = 0; k < m; ++k) {
    s.bias = 1e-3f * static_cast<float>(k);
    for (int i = 0; i < n; ++i) {
      if (k + 1 == m) s.tri(bottom, at(i + 1, k), at(i, k), r.rings[k]);
      else s.quad(at(i + 1, k), at(i, k), at(i, k + 1), at(i + 1, k + 1), r.rings[k]);
    }
  }
}

// Per frame scratch, kept so that drawing allocates nothing once it has
// grown to the scene's size.
struct FrameScratch {
  std::vector<Vec3> world;
  std::vector<float> depth;
  std::vector<Vec2> pixel;
  std::vector<uint64_t> order;
  std::vector<SolidTriangle> sorted;
};

// Cuts one placed solid into lit, projected triangles.
struct Cutter {
  const WorldView& view;
  std::vector<SolidTriangle>& out;
  FrameScratch& scratch;
  Vec3 camPos;
  float nearPlane;
  Rect guard;  // pixels: far outside the target, still small enough to fill safely
  float width, height;

  bool inGuard(Vec2 p) const {
    return p.x >= guard.x && p.x <= guard.x + guard.w && p.y >= guard.y && p.y <= guard.y + guard.h;
  }

  // Whether the solid lies wholly off the picture: every corner of its
  // bounds in front of the camera and beyond the same edge.
  bool offScreen(const Mesh& m, const Placement& t) const {
    int left = 0, right = 0, above = 0, below = 0;
    for (int i = 0; i < 8; ++i) {
      Vec3 p{(i & 1) ? m.hi.x : m.lo.x, (i & 2) ? m.hi.y : m.lo.y, (i & 4) ? m.hi.z : m.lo.z};
      Vec3 wp = t.transformPoint(p);
      if (view.depthOf(wp) < nearPlane) return false;
      Vec2 px = view.toPixel(wp);
      left += px.x < 0;
      right += px.x > width;
      above += px.y < 0;
      below += px.y > height;
    }
    return left == 8 || right == 8 || above == 8 || below == 8;
  }

  void solid(const Mesh& m, const Placement& t) {
    if (m.tris.empty() || offScreen(m, t)) return;
    const size_t n = m.points.size();
    scratch.world.resize(n);
    scratch.depth.resize(n);
    scratch.pixel.resize(n);
    for (size_t i = 0; i < n; ++i) {
      Vec3 wp = t.transformPoint(m.points[i]);
      scratch.world[i] = wp;
      float z = view.depthOf(wp);
      scratch.depth[i] = z;
      if (z >= nearPlane) scratch.pixel[i] = view.toPixel(wp);
    }
    const float centreKey = view.depthOf(t.transformPoint(m.keyPoint));
    for (const Mesh::Tri& tr : m.tris) tri(tr, centreKey);
  }

  void tri(const Mesh::Tri& tr, float centreKey) {
    const Vec3 a = scratch.world[tr.a], b = scratch.world[tr.b], d = scratch.world[tr.c];
    Vec3 n = (b - a).cross(d - a);
    float len = n.length();
    if (len < 1e-9f) return;
    n = n / len;
    if (n.dot(a - camPos) > 0) {
      if (!(tr.flags & Mesh::kTwoSided)) return;
      n = -n;
    }
    float shade = kAmbient + (1 - kAmbient) * std::max(0.0f, n.dot(kLight));
    Color col = lit(tr.color, shade);
    const bool flat = tr.flags & Mesh::kFlatKey;
    const float za = scratch.depth[tr.a], zb = scratch.depth[tr.b], zc = scratch.depth[tr.c];
    if (za >= nearPlane && zb >= nearPlane && zc >= nearPlane) {
      Vec2 pa = scratch.pixel[tr.a], pb = scratch.pixel[tr.b], pc = scratch.pixel[tr.c];
      if (inGuard(pa) && inGuard(pb) && inGuard(pc)) {
        // Wholly in front and on the picture: nothing to cut.
        float key = flat ? centreKey : (za + zb + zc) / 3.0f;
        out.push_back({pa, pb, pc, col, key - tr.bias});
        return;
      }
    }
    cut(a, b, d, col, flat ? &centreKey : nullptr, tr.bias);
  }

  // A triangle reaching behind the near plane or far off the picture.
  void cut(Vec3 a, Vec3 b, Vec3 d, Color col, const float* flatKey, float bias) {
    // Cut away what lies before the near plane...
    Vec3 in[3] = {a, b, d};
    Vec3 cutPts[4];
    int m = 0;
    float keySum = 0;
    for (int i = 0; i < 3; ++i) {
      Vec3 p = in[i], q = in[(i + 1) % 3];
      float zp = view.depthOf(p), zq = view.depthOf(q);
      if (zp >= nearPlane) cutPts[m++] = p;
      if ((zp >= nearPlane) != (zq >= nearPlane)) cutPts[m++] = p + (q - p) * ((nearPlane - zp) / (zq - zp));
    }
    if (m < 3) return;
    for (int i = 0; i < m; ++i) keySum += view.depthOf(cutPts[i]);
    float key = flatKey ? *flatKey : keySum / static_cast<float>(m);
    // ...then, on the screen, what lies far outside it (huge pixel values
    // from points just past the near plane are not filled reliably).
    Vec2 poly[12], next[12];
    int k = 0;
    for (int i = 0; i < m; ++i) poly[k++] = view.toPixel(cutPts[i]);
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
};

// Far first; triangles at the same depth keep the order they were cut in.
void sortFarFirst(std::vector<SolidTriangle>& tris, size_t start, FrameScratch& scratch) {
  const size_t n = tris.size() - start;
  if (n < 2) return;
  auto& order = scratch.order;
  order.clear();
  for (size_t i = 0; i < n; ++i) {
    // The depth as a key that orders as the float does, farther first.
    float d = tris[start + i].depth;
    if (d == 0) d = 0;  // -0 and +0 are one depth
    uint32_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    uint32_t key = (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
    order.push_back((uint64_t{~key} << 32) | i);
  }
  std::sort(order.begin(), order.end());
  auto& sorted = scratch.sorted;
  sorted.clear();
  for (uint64_t k : order) sorted.push_back(tris[start + static_cast<size_t>(k & 0xffffffffu)]);
  std::copy(sorted.begin(), sorted.end(), tris.begin() + static_cast<long>(start));
}

void collectInto(Engine& engine, const WorldView& view, std::vector<SolidTriangle>& out, FrameScratch& scratch) {
  out.clear();
  const Camera& cam = view.camera;
  float w = static_cast<float>(view.painter.width()), h = static_cast<float>(view.painter.height());
  Cutter cutter{view, out, scratch, cam.transform().position(), cam.nearClipPlane, Rect{-w, -h, 3 * w, 3 * h}, w, h};
  for (int pass = 0; pass < 2; ++pass) {
    size_t start = out.size();
    engine.forEachObjectOfType<SolidRenderer>([&](SolidRenderer& r) {
      if (!r.enabled() || r.backdrop != (pass == 0) || !cam.cullingMask.contains(r.object().layer())) return;
      cutter.solid(r.mesh(), Placement(r.transform()));
    });
    sortFarFirst(out, start, scratch);
  }
}

// What the pass keeps from frame to frame, so that drawing allocates nothing
// once the buffers have grown to the scene's size.
struct SolidPass {
  Engine& engine;
  std::vector<SolidTriangle> triangles;
  std::vector<PaintVertex> vertices;
  std::vector<int> indices;
  FrameScratch scratch;

  void draw(const WorldView& view) {
    collectInto(engine, view, triangles, scratch);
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
  auto pass = std::make_shared<SolidPass>(SolidPass{e, {}, {}, {}, {}});
  return [pass](const WorldView& view) { pass->draw(view); };
});

}  // namespace

SolidRenderer::SolidRenderer() = default;
SolidRenderer::~SolidRenderer() = default;

const SolidRenderer::Mesh& SolidRenderer::mesh() const {
  if (mesh_ && mesh_->cutFrom(*this)) return *mesh_;
  auto m = std::make_unique<Mesh>();
  m->shape = shape;
  m->size = size;
  m->center = center;
  m->axis = axis;
  m->color = color;
  m->rings = rings;
  m->segments = segments;
  m->keyPoint = center;
  MeshBuilder b{*m, {}};
  if (shape == SolidShape::Box) cutBox(b, *this);
  else cutRound(b, *this);
  if (!m->points.empty()) {
    m->lo = m->hi = m->points.front();
    for (Vec3 p : m->points) {
      m->lo = {std::min(m->lo.x, p.x), std::min(m->lo.y, p.y), std::min(m->lo.z, p.z)};
      m->hi = {std::max(m->hi.x, p.x), std::max(m->hi.y, p.y), std::max(m->hi.z, p.z)};
    }
  }
  mesh_ = std::move(m);
  return *mesh_;
}

void collectSolids(Engine& engine, const WorldView& view, std::vector<SolidTriangle>& out) {
  FrameScratch scratch;
  collectInto(engine, view, out, scratch);
}

}  // namespace engine
