// The 2D colliders: how each shape turns into Box2D fixtures on its host body.
#include "engine/physics/collider2d.h"

#include <algorithm>
#include <cmath>

#include <box2d/box2d.h>

#include "engine/core/polygon.h"
#include "engine/physics/box2d_bridge.h"
#include "engine/physics/world2d.h"

namespace engine {

using namespace box2d_bridge;

// Turns shapes given in the collider object's local frame (offset applied by
// the collider) into fixtures on the host body.
struct Collider2D::ShapeSink {
  // Held by reference, as is the host, so a sink must not outlive the call that builds the shapes.
  Collider2D& c;
  b2Body& host;
  // local point -> host frame: o + x * ex + y * ey
  b2Vec2 o, ex, ey;
  float scale = 1;  // for radii

  // `frame` is where the host's object stands: the host body may not have
  // caught up yet with a move made by code since the last step.
  ShapeSink(Collider2D& col, b2Body& h, const Object& frame) : c(col), host(h) {
    const Transform& t = c.object().transform();
    // Points go from the collider's local frame to the world, then back through the inverse of
    // this pose. With the host at (10, 0) and an unrotated collider at (12, 0) scaled by 2, o is
    // (2, 0), ex (2, 0) and ey (0, 2), so local (0.5, 0) lands at (3, 0).
    b2Transform hx(toB2(frame.transform().position().xy()), b2Rot(b2AngleOf(frame.transform().rotation())));
    auto map = [&](Vec2 p) { return b2MulT(hx, toB2(t.transformPoint(Vec3(p)).xy())); };
    o = map({0, 0});
    ex = map({1, 0}) - o;
    ey = map({0, 1}) - o;
    // A Box2D circle cannot be stretched, so the longer axis decides: radius 0.5 under scale (2,
    // 1) becomes 1.
    scale = std::max(ex.Length(), ey.Length());
  }
  b2Vec2 point(Vec2 p) const { return o + p.x * ex + p.y * ey; }
  float radius(float r) const { return r * scale; }

  // CreateFixture clones the shape, which is why callers can pass one from their own stack.
  void add(const b2Shape& shape) {
    b2FixtureDef def;
    def.shape = &shape;
    def.friction = c.friction_;
    def.restitution = c.bounciness_;
    def.isSensor = c.isTrigger_;
    // A trigger adds nothing to the mass Box2D works out from the fixtures.
    def.density = c.isTrigger_ ? 0.0f : 1.0f;
    // colliderOf in the bridge reads this pointer back to get from a fixture to its collider.
    def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    c.fixtures_.push_back(host.CreateFixture(&def));
  }
  void circle(Vec2 center, float r) {
    // Written as a negation so that NaN is refused along with zero and negative radii.
    if (!(r > 0)) return;
    b2CircleShape s;
    s.m_p = point(center);
    s.m_radius = radius(r);
    add(s);
  }
  // A convex polygon of at most 8 points.
  void convex(const std::vector<Vec2>& pts, float rounding = 0) {
    b2Vec2 v[b2_maxPolygonVertices];
    int n = 0;
    for (Vec2 p : pts) {
      if (n == b2_maxPolygonVertices) break;
      v[n++] = point(p);
    }
    if (n < 3) return;
    // Refuse slivers that Box2D cannot hold.
    float area = 0;
    // Sums to twice the signed area (2 for a 1 x 1 box). Only its size is tested, since a mirrored
    // scale turns the winding round.
    for (int i = 0; i < n; ++i) area += b2Cross(v[i], v[(i + 1) % n]);
    if (std::fabs(area) < 1e-6f) return;
    // One pair of points closer than the slop refuses the whole polygon, not just the extra point.
    for (int i = 0; i < n; ++i)
      for (int k = i + 1; k < n; ++k)
        if (b2DistanceSquared(v[i], v[k]) < b2_linearSlop * b2_linearSlop) return;
    b2PolygonShape s;
    s.Set(v, n);
    // The rounding is a skin outside the points, so it makes the shape larger; the max keeps at
    // least Box2D's own skin.
    if (rounding > 0) s.m_radius = std::max(s.m_radius, radius(rounding));
    add(s);
  }
  void segment(Vec2 a, Vec2 b) {
    b2Vec2 pa = point(a), pb = point(b);
    if (b2DistanceSquared(pa, pb) < b2_linearSlop * b2_linearSlop) return;
    b2EdgeShape s;
    // Two-sided, so the order of the points does not decide which side collides.
    s.SetTwoSided(pa, pb);
    add(s);
  }
};

// Appends to fixtures_ without clearing it, so fixtures of an earlier build must be gone from the
// list first. If every shape is refused the list stays empty and inWorld() is false.
void Collider2D::createFixtures(b2Body& host, const Object& frame) {
  ShapeSink sink(*this, host, frame);
  buildShapes(sink);
}

namespace {

// Looks for corners that turn opposite ways; either winding passes. It proves convexity only for
// an outline that does not cross itself: a five-pointed star also turns one way at every corner,
// so buildShapes triangulates first to rule that out.
bool isConvex(const std::vector<Vec2>& p) {
  int sign = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    Vec2 a = p[i], b = p[(i + 1) % p.size()], c = p[(i + 2) % p.size()];
    float cr = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
    // A point in the middle of a straight side has no turn and must not set the sign.
    if (std::fabs(cr) < 1e-9f) continue;
    int s = cr > 0 ? 1 : -1;
    if (sign && s != sign) return false;
    sign = s;
  }
  return true;
}

}  // namespace

void BoxCollider2D::buildShapes(ShapeSink& sink) const {
  Vec2 h = size_ * 0.5f, o = offset();
  sink.convex({o + Vec2{-h.x, -h.y}, o + Vec2{h.x, -h.y}, o + Vec2{h.x, h.y}, o + Vec2{-h.x, h.y}}, edgeRadius_);
}

void CircleCollider2D::buildShapes(ShapeSink& sink) const { sink.circle(offset(), radius_); }

void CapsuleCollider2D::buildShapes(ShapeSink& sink) const {
  Vec2 o = offset();
  bool vertical = direction_ == CapsuleDirection2D::Vertical;
  float len = vertical ? size_.y : size_.x;
  float thick = vertical ? size_.x : size_.y;
  float r = thick * 0.5f;
  // A vertical 0.5 x 1 capsule gives r = 0.25 and half = 0.25: end circles at y = -0.25 and 0.25,
  // a box between them, and a whole height of 1.
  float half = std::max(0.0f, len * 0.5f - r);  // from the centre to each end circle
  Vec2 axis = vertical ? Vec2{0, 1} : Vec2{1, 0};
  Vec2 side = vertical ? Vec2{1, 0} : Vec2{0, 1};
  // Too short for a straight part, so one circle of the larger extent stands in: vertical 2 x 1
  // gives half = 0 and a circle of radius 1.
  if (half <= 1e-4f) {
    sink.circle(o, std::max(len, thick) * 0.5f);
    return;
  }
  sink.circle(o + axis * half, r);
  sink.circle(o - axis * half, r);
  sink.convex({o - axis * half - side * r, o - axis * half + side * r, o + axis * half + side * r, o + axis * half - side * r});
}

void PolygonCollider2D::buildShapes(ShapeSink& sink) const {
  if (points_.size() < 3) return;
  std::vector<Vec2> pts;
  for (Vec2 p : points_) pts.push_back(p + offset());
  // The drawing's rule: an outline that crosses itself (or has no area) has
  // no inside, so it gives no shape rather than part of one or its hull.
  std::vector<int> tris = triangulatePolygon(pts);
  if (tris.empty()) return;
  // One fixture where Box2D can hold the outline whole, which avoids inner edges between
  // triangles.
  if (pts.size() <= static_cast<size_t>(b2_maxPolygonVertices) && isConvex(pts)) {
    sink.convex(pts);
    return;
  }
  // Each three indices into pts make one fixture; a triangle too thin for convex() is skipped and
  // the others stay.
  for (size_t i = 0; i + 2 < tris.size(); i += 3) sink.convex({pts[tris[i]], pts[tris[i + 1]], pts[tris[i + 2]]});
}

void EdgeCollider2D::buildShapes(ShapeSink& sink) const {
  // The last point is not joined to the first: n points give n - 1 segments, and fewer than two
  // give none.
  for (size_t i = 0; i + 1 < points_.size(); ++i) sink.segment(points_[i] + offset(), points_[i + 1] + offset());
}

// ---- Collider2D --------------------------------------------------------------------

void Collider2D::onEnable() {
  if (auto* p = engine().subsystem<Physics2D>()) p->addCollider(*this);
}
void Collider2D::onDisable() {
  if (world_) world_->removeCollider(*this);
}
void Collider2D::onDestroy() {
  if (world_) world_->removeCollider(*this);
}
// A switched-off collider needs no notice, because its fixtures are built from the current fields
// once it is back in the world.
void Collider2D::shapeChanged() {
  if (world_ && isActiveAndEnabled()) world_->colliderChanged(*this);
}
void Collider2D::setIsTrigger(bool on) {
  // Without this, setting the same value again would end and restart every contact.
  if (on == isTrigger_) return;
  isTrigger_ = on;
  // A collider that changes kind really leaves and re-enters its contacts.
  if (world_ && inWorld()) {
    // Leaving the world forgets it, so hold on to it for the way back.
    Physics2D* world = world_;
    world->removeCollider(*this);
    world->addCollider(*this);
  }
}
void Collider2D::setOffset(Vec2 o) {
  offset_ = o;
  shapeChanged();
}
void Collider2D::setFriction(float f) {
  friction_ = f;
  // Changed in place, so no rebuild and no broken contacts. Box2D keeps the friction already mixed
  // into existing contacts; new ones take this value.
  for (b2Fixture* fx : fixtures_) fx->SetFriction(f);
}
void Collider2D::setBounciness(float b) {
  bounciness_ = b;
  for (b2Fixture* fx : fixtures_) fx->SetRestitution(b);
}
// Asks the fixtures as they hang now, so a collider not yet placed holds no point. Edge shapes
// have no inside and never match.
bool Collider2D::overlapPoint(Vec2 p) const {
  for (b2Fixture* f : fixtures_)
    if (f->TestPoint(toB2(p))) return true;
  return false;
}

void BoxCollider2D::setSize(Vec2 s) { size_ = s; shapeChanged(); }
void BoxCollider2D::setEdgeRadius(float r) { edgeRadius_ = r; shapeChanged(); }
void CircleCollider2D::setRadius(float r) { radius_ = r; shapeChanged(); }
void CapsuleCollider2D::setSize(Vec2 s) { size_ = s; shapeChanged(); }
void CapsuleCollider2D::setDirection(CapsuleDirection2D d) { direction_ = d; shapeChanged(); }
// The outline is not checked here: one that crosses itself is stored and simply gives no fixtures
// when built.
void PolygonCollider2D::setPoints(std::vector<Vec2> p) { points_ = std::move(p); shapeChanged(); }
void EdgeCollider2D::setPoints(std::vector<Vec2> p) { points_ = std::move(p); shapeChanged(); }

// ---- content ---------------------------------------------------------------------------

void FieldCodec<CapsuleDirection2D>::read(CapsuleDirection2D& v, const Json& j, BindContext&) {
  if (j == "vertical") v = CapsuleDirection2D::Vertical;
  else if (j == "horizontal") v = CapsuleDirection2D::Horizontal;
  else throw FieldError("expected \"vertical\" or \"horizontal\", got " + j.dump());
}

template <class D, class B>
void Collider2D::describeBase(B& t) {
  // The casts turn pointers to base members into pointers to members of D, the type being
  // described. Fields are bound directly, so the setters and their shapeChanged() are not run
  // through them.
  t.field("isTrigger", static_cast<bool D::*>(&Collider2D::isTrigger_))
      .field("offset", static_cast<Vec2 D::*>(&Collider2D::offset_))
      .field("friction", static_cast<float D::*>(&Collider2D::friction_))
      .field("bounciness", static_cast<float D::*>(&Collider2D::bounciness_));
}

template <class T>
void BoxCollider2D::describe(T& t) {
  Collider2D::describeBase<BoxCollider2D>(t);
  t.field("size", &BoxCollider2D::size_).field("edgeRadius", &BoxCollider2D::edgeRadius_);
}
template <class T>
void CircleCollider2D::describe(T& t) {
  Collider2D::describeBase<CircleCollider2D>(t);
  t.field("radius", &CircleCollider2D::radius_);
}
template <class T>
void CapsuleCollider2D::describe(T& t) {
  Collider2D::describeBase<CapsuleCollider2D>(t);
  t.field("size", &CapsuleCollider2D::size_).field("direction", &CapsuleCollider2D::direction_);
}
template <class T>
void PolygonCollider2D::describe(T& t) {
  Collider2D::describeBase<PolygonCollider2D>(t);
  t.field("points", &PolygonCollider2D::points_);
  // Applies the same test as buildShapes, so an outline that would silently give no shape is
  // reported when it comes from content.
  t.validate([](PolygonCollider2D& c, BindContext& ctx) {
    if (triangulatePolygon(c.points_).empty()) ctx.error("points: the outline crosses itself, is flat or has fewer than 3 points");
  });
}
template <class T>
void EdgeCollider2D::describe(T& t) {
  Collider2D::describeBase<EdgeCollider2D>(t);
  t.field("points", &EdgeCollider2D::points_);
}

namespace {
// These instantiate the describe templates, whose bodies are visible only in this file, so the
// registrations have to stay here.
const Registration<BoxCollider2D> kBox2D("BoxCollider2D", [](auto& t) { BoxCollider2D::describe(t); });
const Registration<CircleCollider2D> kCircle2D("CircleCollider2D", [](auto& t) { CircleCollider2D::describe(t); });
const Registration<CapsuleCollider2D> kCapsule2D("CapsuleCollider2D", [](auto& t) { CapsuleCollider2D::describe(t); });
const Registration<PolygonCollider2D> kPolygon2D("PolygonCollider2D", [](auto& t) { PolygonCollider2D::describe(t); });
const Registration<EdgeCollider2D> kEdge2D("EdgeCollider2D", [](auto& t) { EdgeCollider2D::describe(t); });
}  // namespace

}  // namespace engine
