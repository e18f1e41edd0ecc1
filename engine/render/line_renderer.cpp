/*
 * Registers the line component with its fields, guards point access by index, and draws the points
 * as one band. Drawing gives each point a pixel position, a width and a colour, and hands the
 * three lists to the painter together.
 */
#include "engine/render/line_renderer.h"

#include "engine/core/engine.h"
#include "engine/render/painter.h"

namespace engine {

namespace {

const Registration<LineRenderer> kLineRendererReg("LineRenderer", [](auto& t) {
  describeRenderer(t);
  t.field("positions", &LineRenderer::positions)
      .field("useWorldSpace", &LineRenderer::useWorldSpace)
      .field("loop", &LineRenderer::loop)
      .field("startWidth", &LineRenderer::startWidth)
      .field("endWidth", &LineRenderer::endWidth)
      .field("startColor", &LineRenderer::startColor)
      .field("endColor", &LineRenderer::endColor);
});

}  // namespace

void LineRenderer::setPosition(int index, Vec3 p) {
  if (index >= 0 && index < positionCount()) positions[index] = p;
}

Vec3 LineRenderer::getPosition(int index) const {
  return index >= 0 && index < positionCount() ? positions[index] : Vec3{};
}

void LineRenderer::draw(const WorldView& view) {
  size_t n = positions.size();
  if (n < 2) return;
  std::vector<Vec2> px;
  std::vector<float> widths;
  std::vector<Color> colors;
  for (size_t i = 0; i < n; ++i) {
    Vec3 w = useWorldSpace ? positions[i] : transform().transformPoint(positions[i]);
    // Runs from 0 at the first point to 1 at the last: five points give steps of 0.25. The check
    // for two points above keeps n - 1 from being 0.
    float f = static_cast<float>(i) / static_cast<float>(n - 1);
    px.push_back(view.toPixel(w));
    widths.push_back((startWidth + (endWidth - startWidth) * f) * view.pixelsPerUnit(w));
    colors.push_back(Color::lerp(startColor, endColor, f));
  }
  view.painter.drawPolyline(px, widths, colors, loop);
}

}  // namespace engine
