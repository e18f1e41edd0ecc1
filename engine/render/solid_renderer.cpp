#include "engine/render/solid_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/draw_list.h"
#include "engine/render/painter.h"
#include "engine/render/render.h"
#include "engine/render/renderer.h"
#include "engine/render/triangle_fill.h"

#include <SDL.h>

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
    // What transformPoint works out for every point, asked of the hierarchy once.
    origin = t.position();
    const Quat q = t.rotation();
    const Vec3 s = t.lossyScale();
    x = q * Vec3{s.x, 0, 0};
    y = q * Vec3{0, s.y, 0};
    z = q * Vec3{0, 0, s.z};
  }
  Vec3 transformPoint(Vec3 p) const { return origin + x * p.x + y * p.y + z * p.z; }
};

}  // namespace

// The faces of a solid in its object's space, over shared corners.
struct SolidRenderer::Mesh {
  // The fields it was cut from.
  SolidShape shape = SolidShape::Box;
  Vec3 size, center;
  int axis = 1;
  Color color;
  std::vector<Color> rings;
  int segments = 0;

  enum : uint8_t { kTwoSided = 1, kFlatKey = 2 };
  // A flat convex face: `count` corners from `first` in `corners`, wound so
  // that its normal points out, and the `hole` corners after them of a
  // convex hole in it (a ring's inner circle).
  struct Face {
    uint32_t first, count, hole;
    Color color;
    float bias;  // depth key offset, for rings drawn over their face
    uint8_t flags;
  };
  std::vector<Vec3> points;
  std::vector<uint32_t> corners;  // indices into `points`
  std::vector<Face> faces;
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
  void face(std::initializer_list<Vec3> pts, Color col) {
    const auto first = static_cast<uint32_t>(m.corners.size());
    for (Vec3 p : pts) m.corners.push_back(corner(p));
    m.faces.push_back({first, static_cast<uint32_t>(pts.size()), 0, col, bias, flags});
  }
  void tri(Vec3 a, Vec3 b, Vec3 c, Color col) { face({a, b, c}, col); }
  void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color col) { face({a, b, c, d}, col); }
  // A flat round face of `n` corners at radius `rad`, `at(i, rad)` the i-th,
  // with a hole of radius `hole` when that is above 0; `reversed` winds it
  // the other way round.
  template <typename At>
  void round(int n, At at, float rad, float hole, bool reversed, Color col) {
    const auto first = static_cast<uint32_t>(m.corners.size());
    for (int i = 0; i < n; ++i) m.corners.push_back(corner(at(reversed ? n - 1 - i : i, rad)));
    if (hole > 0)
      for (int i = 0; i < n; ++i) m.corners.push_back(corner(at(reversed ? n - 1 - i : i, hole)));
    m.faces.push_back({first, static_cast<uint32_t>(n), hole > 0 ? static_cast<uint32_t>(n) : 0, col, bias, flags});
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
  Vec3 top = r.center + w * half;
  // Rings from the rim in: each a round face with the next ring's circle as
  // its hole, a little nearer than the one around it. A ring is one pass
  // over its rows, where bands cut into many small pieces cost far more.
  // (Where the hole is not cut out, the nearer rings cover it all the same.)
  auto ringed = [&](float along, bool reversed) {
    const size_t m = r.rings.empty() ? 1 : r.rings.size();
    auto radiusOf = [&](size_t k) { return radius * (1 - static_cast<float>(k) / static_cast<float>(m)); };
    auto at = [&](int i, float rad) { return rim(i, rad, along); };
    for (size_t k = 0; k < m; ++k) {
      s.bias = 1e-3f * static_cast<float>(k);
      const float hole = k + 1 < m ? radiusOf(k + 1) : 0;
      s.round(n, at, radiusOf(k), hole, reversed, r.rings.empty() ? r.color : r.rings[k]);
    }
  };
  if (r.shape == SolidShape::Disc) {
    s.flags = Mesh::kTwoSided | Mesh::kFlatKey;
    s.m.keyPoint = r.center;
    ringed(0, false);
    return;
  }
  for (int i = 0; i < n; ++i) {
    if (r.shape == SolidShape::Cylinder)
      s.quad(rim(i, radius, -half), rim(i + 1, radius, -half), rim(i + 1, radius, half), rim(i, radius, half), r.color);
    else s.tri(rim(i, radius, -half), rim(i + 1, radius, -half), top, r.color);
  }
  auto topRim = [&](int i, float rad) { return rim(i, rad, half); };
  auto baseRim = [&](int i, float rad) { return rim(i, rad, -half); };
  if (r.shape == SolidShape::Cylinder) s.round(n, topRim, radius, 0, false, r.color);
  if (r.rings.empty()) {
    s.round(n, baseRim, radius, 0, true, r.color);
    return;
  }
  // The base painted with rings (a target's face): one depth for the whole face.
  s.flags = Mesh::kFlatKey;
  s.m.keyPoint = r.center - w * half;
  ringed(-half, true);
}

// Per frame scratch, kept so that drawing allocates nothing once it has
// grown to the scene's size.
struct FrameScratch {
  std::vector<Vec3> seen;  // a solid's corners in the camera's space
  std::vector<Vec2> pixel;
  std::vector<uint64_t> order, spare;
  std::vector<SolidFace> sorted;
};

// The most corners a face can have once cut: a round face of 64, one more
// from the near plane and one from each edge of the guard band.
constexpr int kMostCorners = 64 + 1 + 4;
static_assert(kMostCorners <= TriangleFill::kMaxCorners, "a cut face must still be fillable");

// Solids with more corners than this are first tried against the picture
// by their bounds alone; smaller ones by their corners, which they need anyway.
constexpr size_t kBoundsFirstAbove = 16;

// A placed solid seen from the camera: its object's space straight into the
// camera's (x right, y up, z the depth), so that each corner costs one
// affine map and a division, however deep the object hangs.
struct ViewPlacement {
  Vec3 origin, x, y, z;
  ViewPlacement(const Placement& t, const WorldView::Projection& p) {
    const auto seen = [&p](Vec3 v) { return Vec3{v.dot(p.right), v.dot(p.up), v.dot(p.forward)}; };
    origin = seen(t.origin - p.origin);
    x = seen(t.x);
    y = seen(t.y);
    z = seen(t.z);
  }
  Vec3 map(Vec3 q) const { return origin + x * q.x + y * q.y + z * q.z; }
};

// Cuts one placed solid into lit, projected faces. Points are in the
// camera's space throughout: the camera sits at the origin.
struct Cutter {
  WorldView::Projection lens;
  Vec3 light;  // kLight in the camera's space
  SolidFaces& out;
  FrameScratch& scratch;
  float nearPlane;
  Rect guard;  // pixels: far outside the target, still small enough to fill safely
  float width, height;

  Vec2 pixel(Vec3 c) const {
    const float inv = lens.perspective ? 1.0f / std::max(c.z, 1e-3f) : 1.0f;
    return {lens.cx + lens.sx * c.x * inv, lens.cy - lens.sy * c.y * inv};
  }
  bool inGuard(Vec2 p) const {
    return p.x >= guard.x && p.x <= guard.x + guard.w && p.y >= guard.y && p.y <= guard.y + guard.h;
  }

  // Counts the points wholly off the picture: all in front of the camera
  // and beyond the same edge.
  struct Sides {
    int left = 0, right = 0, above = 0, below = 0, behind = 0, seen = 0;
    void add(bool inFront, Vec2 px, float w, float h) {
      ++seen;
      behind += !inFront;
      left += px.x < 0;
      right += px.x > w;
      above += px.y < 0;
      below += px.y > h;
    }
    bool off() const {
      if (behind) return behind == seen;  // nothing in front of the near plane is left
      return left == seen || right == seen || above == seen || below == seen;
    }
  };

  bool offScreen(const Mesh& m, const ViewPlacement& t) const {
    Sides s;
    for (int i = 0; i < 8; ++i) {
      const Vec3 c = t.map({(i & 1) ? m.hi.x : m.lo.x, (i & 2) ? m.hi.y : m.lo.y, (i & 4) ? m.hi.z : m.lo.z});
      s.add(c.z >= nearPlane, pixel(c), width, height);
    }
    return s.off();
  }

  void solid(const Mesh& m, const ViewPlacement& t) {
    if (m.faces.empty()) return;
    const size_t n = m.points.size();
    const bool boundsFirst = n > kBoundsFirstAbove;
    if (boundsFirst && offScreen(m, t)) return;
    scratch.seen.resize(n);
    scratch.pixel.resize(n);
    Vec3* seen = scratch.seen.data();
    Vec2* px = scratch.pixel.data();
    Sides s;
    for (size_t i = 0; i < n; ++i) {
      seen[i] = t.map(m.points[i]);
      px[i] = pixel(seen[i]);
      s.add(seen[i].z >= nearPlane, px[i], width, height);
    }
    // The faces lie within their corners' hull: corners all off one edge
    // of the picture, or all behind the camera, leave nothing to draw.
    if (!boundsFirst && s.off()) return;
    const float centreKey = t.map(m.keyPoint).z;
    for (const Mesh::Face& f : m.faces) face(m, f, centreKey);
  }

  void face(const Mesh& m, const Mesh::Face& f, float centreKey) {
    const uint32_t* idx = m.corners.data() + f.first;
    const Vec3* seen = scratch.seen.data();
    const Vec2* px = scratch.pixel.data();
    const Vec3 a = seen[idx[0]], b = seen[idx[1]], d = seen[idx[2]];
    Vec3 n = (b - a).cross(d - a);
    const float len = n.length();
    if (len < 1e-9f) return;
    // Turned away from the camera (at the origin), seen from its back.
    if (n.dot(a) > 0) {
      if (!(f.flags & Mesh::kTwoSided)) return;
      n = -n;
    }
    n = n / len;
    float shade = kAmbient + (1 - kAmbient) * std::max(0.0f, n.dot(light));
    Color col = lit(f.color, shade);
    const bool flat = f.flags & Mesh::kFlatKey;
    bool whole = true;
    float keySum = 0;
    for (uint32_t i = 0; i < f.count + f.hole && whole; ++i) {
      const float z = seen[idx[i]].z;
      if (i < f.count) keySum += z;
      whole = z >= nearPlane && inGuard(px[idx[i]]);
    }
    if (whole) {
      // Wholly in front and on the picture: nothing to cut.
      const auto first = static_cast<uint32_t>(out.corners.size());
      for (uint32_t i = 0; i < f.count + f.hole; ++i) out.corners.push_back(px[idx[i]]);
      const float key = flat ? centreKey : keySum / static_cast<float>(f.count);
      out.faces.push_back({first, f.count, f.hole, col, key - f.bias});
      return;
    }
    // A face reaching behind the near plane or far off the picture.
    Vec3 in[kMostCorners];
    Vec2 outline[kMostCorners], hole[kMostCorners];
    for (uint32_t i = 0; i < f.count; ++i) in[i] = seen[idx[i]];
    float key = 0;
    const int k = cut(in, static_cast<int>(f.count), outline, &key);
    if (k < 3) return;
    int h = 0;
    if (f.hole >= 3) {
      for (uint32_t i = 0; i < f.hole; ++i) in[i] = seen[idx[f.count + i]];
      float unused = 0;
      h = cut(in, static_cast<int>(f.hole), hole, &unused);
      if (h < 3) h = 0;
    }
    const auto first = static_cast<uint32_t>(out.corners.size());
    out.corners.insert(out.corners.end(), outline, outline + k);
    out.corners.insert(out.corners.end(), hole, hole + h);
    out.faces.push_back(
        {first, static_cast<uint32_t>(k), static_cast<uint32_t>(h), col, (flat ? centreKey : key) - f.bias});
  }

  // The outline of what of a face lies in front of the near plane and near
  // the picture, in pixels, and the mean depth of what is left; the number
  // of its corners (below 3 when nothing is left).
  int cut(const Vec3* in, int count, Vec2* poly, float* meanDepth) const {
    // Cut away what lies before the near plane...
    Vec3 cutPts[kMostCorners];
    int m = 0;
    float keySum = 0;
    for (int i = 0; i < count; ++i) {
      Vec3 p = in[i], q = in[(i + 1) % count];
      float zp = p.z, zq = q.z;
      if (zp >= nearPlane) cutPts[m++] = p;
      if ((zp >= nearPlane) != (zq >= nearPlane)) cutPts[m++] = p + (q - p) * ((nearPlane - zp) / (zq - zp));
    }
    if (m < 3) return 0;
    for (int i = 0; i < m; ++i) keySum += cutPts[i].z;
    *meanDepth = keySum / static_cast<float>(m);
    // ...then, on the screen, what lies far outside it (huge pixel values
    // from points just past the near plane are not filled reliably).
    Vec2 next[kMostCorners];
    int k = 0;
    for (int i = 0; i < m; ++i) poly[k++] = pixel(cutPts[i]);
    auto clip = [&](auto inside, auto cross) {
      int r = 0;
      for (int i = 0; i < k && r < kMostCorners - 1; ++i) {
        Vec2 p = poly[i], q = poly[(i + 1) % k];
        bool ip = inside(p), iq = inside(q);
        if (ip) next[r++] = p;
        if (ip != iq && r < kMostCorners) next[r++] = cross(p, q);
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
    return k;
  }
};

// Sorts the keys by their upper half, a byte at a time from the lowest: each
// pass keeps the order of equal bytes, so equal keys stay in the order of
// their lower halves, as they were given. A few thousand faces a frame sort
// in a fraction of what comparisons take.
void radixSort(std::vector<uint64_t>& keys, std::vector<uint64_t>& spare) {
  spare.resize(keys.size());
  for (int shift = 32; shift < 64; shift += 8) {
    size_t count[256] = {};
    for (uint64_t k : keys) ++count[(k >> shift) & 0xff];
    if (count[(keys.front() >> shift) & 0xff] == keys.size()) continue;  // one byte for all: nothing moves
    size_t at = 0;
    for (size_t& c : count) {
      const size_t n = c;
      c = at;
      at += n;
    }
    for (uint64_t k : keys) spare[count[(k >> shift) & 0xff]++] = k;
    keys.swap(spare);
  }
}

// Far first; faces at the same depth keep the order they were cut in.
void sortFarFirst(std::vector<SolidFace>& faces, size_t start, FrameScratch& scratch) {
  const size_t n = faces.size() - start;
  if (n < 2) return;
  auto& order = scratch.order;
  order.clear();
  for (size_t i = 0; i < n; ++i) {
    // The depth as a key that orders as the float does, farther first.
    float d = faces[start + i].depth;
    if (d == 0) d = 0;  // -0 and +0 are one depth
    uint32_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    uint32_t key = (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
    order.push_back((uint64_t{~key} << 32) | i);
  }
  radixSort(order, scratch.spare);
  auto& sorted = scratch.sorted;
  sorted.clear();
  for (uint64_t k : order) sorted.push_back(faces[start + static_cast<size_t>(k & 0xffffffffu)]);
  std::copy(sorted.begin(), sorted.end(), faces.begin() + static_cast<long>(start));
}

void collectInto(Engine& engine, const WorldView& view, SolidFaces& out, FrameScratch& scratch) {
  out.corners.clear();
  out.faces.clear();
  const Camera& cam = view.camera;
  float w = static_cast<float>(view.painter.width()), h = static_cast<float>(view.painter.height());
  const WorldView::Projection lens = view.projection();
  const Vec3 light{kLight.dot(lens.right), kLight.dot(lens.up), kLight.dot(lens.forward)};
  Cutter cutter{lens, light, out, scratch, cam.nearClipPlane, Rect{-w, -h, 3 * w, 3 * h}, w, h};
  for (int pass = 0; pass < 2; ++pass) {
    size_t start = out.faces.size();
    // An object's solids usually come one after another: its placement is
    // asked of the hierarchy once for them all.
    const Transform* placed = nullptr;
    ViewPlacement place(Placement(cam.transform()), lens);
    engine.forEachObjectOfType<SolidRenderer>([&](SolidRenderer& r) {
      if (!r.enabled() || r.backdrop != (pass == 0) || !cam.cullingMask.contains(r.object().layer())) return;
      const Transform& t = r.transform();
      if (&t != placed) {
        place = ViewPlacement(Placement(t), lens);
        placed = &t;
      }
      cutter.solid(r.mesh(), place);
    });
    sortFarFirst(out.faces, start, scratch);
  }
}

// One camera's faces on a software picture, filled straight into its
// pixels when the frame's drawing reaches them (at once, or when a kept
// frame is replayed).
struct SolidFill final : PixelJob {
  SolidFaces solids;
  SDL_Surface* surface = nullptr;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  void fillPixels() const override {
    SDL_Surface* s = surface;
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
    const SDL_PixelFormat& f = *s->format;
    PixelLayout layout{f.Rshift, f.Gshift, f.Bshift, f.Ashift, f.Amask != 0};
    TriangleFill fill(static_cast<uint32_t*>(s->pixels), s->pitch / 4, x0, y0, x1, y1, layout);
    fillSolids(fill, solids);
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  }

  // Stands for the faces in a kept frame's signature. Four sums side by
  // side over 64-bit words: one chain of multiplies through every corner
  // cost more than the faces' whole cutting.
  uint64_t content() const {
    uint64_t lane[4] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull, 0x27D4EB2F165667C5ull};
    const auto mix = [](uint64_t h, uint64_t v) { return (h ^ v) * 0x100000001B3ull + (v >> 29); };
    const auto words = [](const void* data, size_t bytes, auto&& each) {
      const auto* p = static_cast<const unsigned char*>(data);
      size_t i = 0;
      for (; i + 32 <= bytes; i += 32) {
        uint64_t w[4];
        std::memcpy(w, p + i, sizeof w);
        each(w);
      }
      uint64_t w[4] = {0, 0, 0, 0};
      std::memcpy(w, p + i, bytes - i);
      each(w);
    };
    const auto add = [&](const uint64_t* w) {
      for (int k = 0; k < 4; ++k) lane[k] = mix(lane[k], w[k]);
    };
    words(solids.corners.data(), solids.corners.size() * sizeof(Vec2), add);
    static_assert(sizeof(SolidFace) == 32, "a face is four words, no padding");
    words(solids.faces.data(), solids.faces.size() * sizeof(SolidFace), add);
    const uint64_t tail[4] = {solids.corners.size(), solids.faces.size(),
                              uint64_t(uint32_t(x0)) | uint64_t(uint32_t(y0)) << 32,
                              uint64_t(uint32_t(x1)) | uint64_t(uint32_t(y1)) << 32};
    add(tail);
    return mix(mix(lane[0], lane[1]), mix(lane[2], lane[3]));
  }
};

// What the pass keeps from frame to frame, so that drawing allocates nothing
// once the buffers have grown to the scene's size.
struct SolidPass {
  Engine& engine;
  std::vector<PaintVertex> vertices;
  std::vector<int> indices;
  FrameScratch scratch;
  // A camera's faces must outlive the pass until its frame is drawn, and
  // a frame may hold several cameras: one set of faces each, reused from
  // the next recording on.
  std::vector<std::unique_ptr<SolidFill>> fills;
  size_t used = 0;
  uint64_t recording = ~0ull;

  SolidFill& nextFill(const Painter& painter) {
    if (painter.recordingNumber() != recording || !painter.recording()) {
      recording = painter.recordingNumber();
      used = 0;
    }
    if (used == fills.size()) fills.push_back(std::make_unique<SolidFill>());
    return *fills[used++];
  }

  void draw(const WorldView& view) {
    SolidFill& job = nextFill(view.painter);
    SolidFaces& solids = job.solids;
    collectInto(engine, view, solids, scratch);
    if (solids.faces.empty()) return;
    if (fillPixels(view.painter, job)) return;
    // Elsewhere (an accelerated target) each face goes as its fan of
    // triangles; a ring's hole is left to the nearer rings to cover.
    vertices.clear();
    indices.clear();
    for (const SolidFace& f : solids.faces) {
      int base = static_cast<int>(vertices.size());
      for (uint32_t i = 0; i < f.count; ++i) vertices.push_back({solids.corners[f.first + i], f.color, {}});
      for (int i = 1; i + 1 < static_cast<int>(f.count); ++i) {
        indices.push_back(base);
        indices.push_back(base + i);
        indices.push_back(base + i + 1);
      }
    }
    view.painter.fillTriangles(vertices, indices);
  }

  // On a software picture the faces are filled straight into its pixels,
  // row by row; false where that cannot be done.
  static bool fillPixels(Painter& painter, SolidFill& job) {
    SDL_Surface* s = painter.pixels();
    if (!s || s->format->BytesPerPixel != 4) return false;
    const Rect& v = painter.visible();
    job.surface = s;
    job.x0 = std::max(0, static_cast<int>(std::lround(v.x)));
    job.y0 = std::max(0, static_cast<int>(std::lround(v.y)));
    job.x1 = std::min(s->w, static_cast<int>(std::lround(v.x + v.w)));
    job.y1 = std::min(s->h, static_cast<int>(std::lround(v.y + v.h)));
    painter.drawPixels(job, job.content());
    return true;
  }
};

const Render::CameraPassRegistration kSolidPassReg([](Engine& e) -> Render::CameraPass {
  auto pass = std::make_shared<SolidPass>(SolidPass{e, {}, {}, {}, {}, 0, ~0ull});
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

void fillSolids(TriangleFill& fill, const SolidFaces& solids) {
  for (const SolidFace& face : solids.faces) {
    const Vec2* outline = solids.corners.data() + face.first;
    if (face.hole)
      fill.fillRing(outline, static_cast<int>(face.count), outline + face.count, static_cast<int>(face.hole),
                    face.color);
    else fill.fillConvex(outline, static_cast<int>(face.count), face.color);
  }
}

void collectSolids(Engine& engine, const WorldView& view, SolidFaces& out) {
  FrameScratch scratch;
  collectInto(engine, view, out, scratch);
}

}  // namespace engine
