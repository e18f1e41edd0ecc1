/*
 * Reads camera settings from JSON and converts points between world, viewport, screen and pixel
 * space. Conversions meet in viewport space: the camera's axes give a point's offset and depth,
 * the half view height at that depth scales it, and rect with the target's size turns it into
 * screen pixels. The size comes from Render, or is 1280x720 when there is none.
 */
#include "engine/render/camera.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/render/render.h"

namespace engine {

template <>
struct FieldCodec<CameraClear> {
  static void read(CameraClear& v, const Json& j, BindContext&) {
    if (j == "solidColor") v = CameraClear::SolidColor;
    else if (j == "nothing") v = CameraClear::Nothing;
    else throw FieldError("expected \"solidColor\" or \"nothing\", got " + j.dump());
  }
  static void copy(const CameraClear& s, CameraClear& d, const Remap&) { d = s; }
};

template <>
struct FieldCodec<Rect> {
  static void read(Rect& v, const Json& j, BindContext&) {
    if (!j.is_array() || j.size() != 4) throw FieldError("expected [x, y, width, height], got " + j.dump());
    v = {readFloat(j[0], "x"), readFloat(j[1], "y"), readFloat(j[2], "width"), readFloat(j[3], "height")};
  }
  static void copy(const Rect& s, Rect& d, const Remap&) { d = s; }
};

namespace {

const Registration<Camera> kCameraReg("Camera", [](auto& t) {
  t.field("orthographic", &Camera::orthographic)
      .field("orthographicSize", &Camera::orthographicSize)
      .field("fieldOfView", &Camera::fieldOfView)
      .field("nearClipPlane", &Camera::nearClipPlane)
      .field("farClipPlane", &Camera::farClipPlane)
      .field("depth", &Camera::depth)
      .field("backgroundColor", &Camera::backgroundColor)
      .field("clearFlags", &Camera::clearFlags)
      .field("rect", &Camera::rect)
      .field("cullingMask", &Camera::cullingMask)
      .validate([](Camera& c, BindContext& ctx) {
        // Written as a negated comparison so that a NaN, which compares false with everything, is
        // refused too.
        if (c.orthographic && !(c.orthographicSize > 0)) ctx.error("orthographicSize must be above 0");
        if (!c.orthographic && !(c.fieldOfView > 0 && c.fieldOfView < 180)) ctx.error("fieldOfView must lie between 0 and 180");
      });
});

struct Basis {
  Vec3 pos, right, up, forward;
};

Basis basisOf(const Camera& c) {
  Transform& t = c.transform();
  Quat q = t.rotation();
  return {t.position(), q * Vec3{1, 0, 0}, q * Vec3{0, 1, 0}, q * Vec3{0, 0, 1}};
}

}  // namespace

Camera* Camera::main(Engine& e) {
  for (Object* o : e.findObjectsWithTag("MainCamera"))
    if (auto* c = o->getComponent<Camera>(); c && c->isActiveAndEnabled()) return c;
  return nullptr;
}

float Camera::pixelWidth() const {
  Render* r = Render::of(engine());
  return static_cast<float>(r ? r->width() : 1280) * rect.w;
}

float Camera::pixelHeight() const {
  Render* r = Render::of(engine());
  return static_cast<float>(r ? r->height() : 720) * rect.h;
}

float Camera::aspect() const {
  float h = pixelHeight();
  return h > 0 ? pixelWidth() / h : 1.0f;
}

// Half the view height in world units at a depth in front of the camera.
static float halfHeightAt(const Camera& c, float depth) {
  if (c.orthographic) return c.orthographicSize;
  return depth * std::tan(c.fieldOfView * 0.5f * kDegToRad);
}

// Dot products with the camera's axes give the offset and depth. With orthographicSize 5, a point
// 2.5 units above the view's middle gets y = 2.5 / 10 + 0.5 = 0.75.
Vec3 Camera::worldToViewportPoint(Vec3 world) const {
  Basis b = basisOf(*this);
  Vec3 d = world - b.pos;
  float x = d.dot(b.right), y = d.dot(b.up), z = d.dot(b.forward);
  float hh = halfHeightAt(*this, z);
  // In perspective the half height is 0 at the camera's own depth and negative behind it; a tiny
  // value of the same sign keeps the divisions finite.
  if (std::fabs(hh) < 1e-6f) hh = hh < 0 ? -1e-6f : 1e-6f;
  return {x / (2 * hh * aspect()) + 0.5f, y / (2 * hh) + 0.5f, z};
}

// Undoes worldToViewportPoint for the depth in v.z. In perspective a depth of 0 gives the camera's
// position whatever x and y are.
Vec3 Camera::viewportToWorldPoint(Vec3 v) const {
  Basis b = basisOf(*this);
  float hh = halfHeightAt(*this, v.z);
  return b.pos + b.right * ((v.x - 0.5f) * 2 * hh * aspect()) + b.up * ((v.y - 0.5f) * 2 * hh) + b.forward * v.z;
}

Vec3 Camera::viewportToScreenPoint(Vec3 v) const {
  Render* r = Render::of(engine());
  float w = static_cast<float>(r ? r->width() : 1280), h = static_cast<float>(r ? r->height() : 720);
  // For a rect of {0.5, 0, 0.5, 1} on a target 1280 wide, viewport x 0.5 becomes (0.5 + 0.25) *
  // 1280 = 960.
  return {(rect.x + v.x * rect.w) * w, (rect.y + v.y * rect.h) * h, v.z};
}

Vec3 Camera::screenToViewportPoint(Vec3 s) const {
  Render* r = Render::of(engine());
  float w = static_cast<float>(r ? r->width() : 1280), h = static_cast<float>(r ? r->height() : 720);
  // A rect with no width or height cannot be divided by, so 1 takes its place.
  float rw = rect.w != 0 ? rect.w : 1, rh = rect.h != 0 ? rect.h : 1;
  return {(s.x / w - rect.x) / rw, (s.y / h - rect.y) / rh, s.z};
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const { return viewportToScreenPoint(worldToViewportPoint(world)); }

Vec3 Camera::screenToWorldPoint(Vec3 screen) const { return viewportToWorldPoint(screenToViewportPoint(screen)); }

// The ray starts on the near plane. Orthographic rays all run along the camera's forward axis;
// perspective ones fan out from its position through the near point.
CameraRay Camera::viewportPointToRay(Vec2 v) const {
  Basis b = basisOf(*this);
  Vec3 nearPoint = viewportToWorldPoint({v.x, v.y, nearClipPlane});
  if (orthographic) return {nearPoint, b.forward.normalized()};
  return {nearPoint, (nearPoint - b.pos).normalized()};
}

CameraRay Camera::screenPointToRay(Vec2 screen) const {
  Vec3 v = screenToViewportPoint({screen.x, screen.y, 0});
  return viewportPointToRay({v.x, v.y});
}

Vec2 Camera::worldToPixel(Vec3 world) const {
  Vec3 s = worldToScreenPoint(world);
  Render* r = Render::of(engine());
  float h = static_cast<float>(r ? r->height() : 720);
  // Screen y counts up from the bottom and pixel y down from the top: 700 on a target 720 high
  // becomes 20.
  return {s.x, h - s.y};
}

// With orthographicSize 5 and 720 pixels of height this is 10 / 720, about 0.014 units.
float Camera::unitsPerPixel(float atDepth) const {
  float ph = pixelHeight();
  return ph > 0 ? 2 * halfHeightAt(*this, atDepth) / ph : 0;
}

// Forgetting the last position makes the first trackVelocity after enabling give zero, so a move
// made while disabled does not show up as speed.
void Camera::onEnable() { hasLast_ = false; }

void Camera::trackVelocity(float dt) {
  Vec3 p = transform().position();
  velocity_ = (hasLast_ && dt > 0) ? (p - lastPosition_) / dt : Vec3{};
  lastPosition_ = p;
  hasLast_ = true;
}

}  // namespace engine
