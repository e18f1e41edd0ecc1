/*
 * Records where an object has been and paints the path as a tapering band. Sampling ages out and
 * adds points at the back of the queue, so it stays ordered from oldest to newest; drawing walks
 * it backwards from the object.
 */
#include "engine/render/trail_renderer.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/render/painter.h"

namespace engine {

namespace {

const Registration<TrailRenderer> kTrailRendererReg("TrailRenderer", [](auto& t) {
  describeRenderer(t);
  t.field("time", &TrailRenderer::time)
      .field("startWidth", &TrailRenderer::startWidth)
      .field("endWidth", &TrailRenderer::endWidth)
      .field("startColor", &TrailRenderer::startColor)
      .field("endColor", &TrailRenderer::endColor)
      .field("minVertexDistance", &TrailRenderer::minVertexDistance)
      .field("emitting", &TrailRenderer::emitting)
      .op("Clear", &TrailRenderer::clear);
});

}  // namespace

void TrailRenderer::onEnable() { points_.clear(); }

void TrailRenderer::sample() {
  double now = engine().time().time;
  while (!points_.empty() && now - points_.front().born > time) points_.pop_front();
  // Expiry has already run, so a trail that stops emitting still shrinks away.
  if (!emitting) return;
  Vec3 p = transform().position();
  // Distance is measured from the last kept point, so slow movement adds up until it earns a new
  // one.
  if (points_.empty() || (p - points_.back().position).length() >= minVertexDistance) points_.push_back({p, now});
}

void TrailRenderer::draw(const WorldView& view) {
  if (points_.empty() || time <= 0) return;
  double now = engine().time().time;
  std::vector<Vec2> px;
  std::vector<float> widths;
  std::vector<Color> colors;
  auto add = [&](Vec3 p, double born) {
    // Age as a share of `time`: with time 0.5, a point 0.25 seconds old gives 0.5, halfway between
    // the start and end widths and colours.
    float f = std::clamp(static_cast<float>((now - born) / time), 0.0f, 1.0f);
    px.push_back(view.toPixel(p));
    widths.push_back((startWidth + (endWidth - startWidth) * f) * view.pixelsPerUnit(p));
    colors.push_back(Color::lerp(startColor, endColor, f));
  };
  // From the head (the object now) back to the oldest point.
  if (emitting) add(transform().position(), now);
  for (auto it = points_.rbegin(); it != points_.rend(); ++it) add(it->position, it->born);
  view.painter.drawPolyline(px, widths, colors);
}

}  // namespace engine
