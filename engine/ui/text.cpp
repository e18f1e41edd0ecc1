/*
 * Measures and paints a block of text and reads alignment names from content. paint() settles one
 * style first (size, colour, alignment, shrinking), then draws the rim and the letters with it.
 * measure() works out line breaks and size without drawing and does not take `shrink` into
 * account.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/render/painter.h"

namespace engine {

namespace {

const Registration<Text> kRegistered("Text", [](auto& t) {
  t.field("text", &Text::text)
      .field("fontSize", &Text::fontSize)
      .field("bold", &Text::bold)
      .field("alignment", &Text::alignment)
      .field("wrap", &Text::wrap)
      .field("shrink", &Text::shrink)
      .field("outline", &Text::outline)
      .field("color", static_cast<Color Text::*>(&Text::color))
      .field("raycastTarget", static_cast<bool Text::*>(&Text::raycastTarget));
  t.validate([](Text& x, BindContext& ctx) {
    if (x.fontSize < 1 || x.fontSize > 400) ctx.error("fontSize must be 1..400");
  });
});

struct AlignName {
  const char* name;
  TextAlign align;
};
constexpr AlignName kAlignNames[] = {
    {"upperLeft", TextAlign::UpperLeft},     {"upperCenter", TextAlign::UpperCenter}, {"upperRight", TextAlign::UpperRight},
    {"middleLeft", TextAlign::MiddleLeft},   {"middleCenter", TextAlign::MiddleCenter}, {"middleRight", TextAlign::MiddleRight},
    {"lowerLeft", TextAlign::LowerLeft},     {"lowerCenter", TextAlign::LowerCenter}, {"lowerRight", TextAlign::LowerRight},
    {"left", TextAlign::MiddleLeft},         {"center", TextAlign::MiddleCenter},     {"right", TextAlign::MiddleRight},
    {"top", TextAlign::UpperCenter},         {"bottom", TextAlign::LowerCenter},
};

}  // namespace

// Names must match exactly, case included; on failure `out` keeps its old value.
bool parseTextAlign(const std::string& s, TextAlign& out) {
  for (const auto& a : kAlignNames)
    if (s == a.name) {
      out = a.align;
      return true;
    }
  return false;
}

void FieldCodec<TextAlign>::read(TextAlign& v, const Json& j, BindContext&) {
  if (!j.is_string() || !parseTextAlign(j.get<std::string>(), v))
    throw FieldError("expected an alignment (upperLeft .. lowerRight, left, center, right, top, bottom), got " + j.dump());
}

// A text does not catch presses unless asked: labels on buttons must not
// take the press away from the button's image.
Text::Text() { raycastTarget = false; }

// Relies on TextAlign listing three rows of three from the top left: LowerCenter is 7, so 7 % 3 =
// 1 gives 0.5 across and 7 / 3 = 2 gives 1 down. Reordering the enum would break this.
Vec2 Text::alignFraction() const {
  int i = static_cast<int>(alignment);
  return {(i % 3) * 0.5f, (i / 3) * 0.5f};
}

Vec2 Text::measure(Painter& painter, float width, float scaleFactor) const {
  // Rounded to whole pixels and never below 1, so a tiny scale still asks for a usable font size.
  float px = std::max(1.0f, std::round(fontSize * scaleFactor));
  std::vector<std::string> lines;
  if (wrap) {
    lines = painter.wrapText(text, px, width, bold);
  } else {
    std::istringstream in(text);
    // An empty text yields no lines and so a height of 0, and a '\n' at the very end adds no
    // further line.
    for (std::string l; std::getline(in, l);) lines.push_back(l);
  }
  // Every line takes the font's line height, as drawn.
  float lineH = painter.measureText(" ", px, bold).y;
  Vec2 size{0, lineH * static_cast<float>(lines.size())};
  for (auto& l : lines)
    if (!l.empty()) size.x = std::max(size.x, painter.measureText(l, px, bold).x);
  return size;
}

bool Text::debugText(std::string& out) const {
  out = text;
  return true;
}

void Text::paint(Painter& painter, const Rect& screen, float scaleFactor) {
  Color c = drawColor();
  if (text.empty() || c.a <= 0) return;
  TextStyle style;
  style.size = fontSize * scaleFactor;
  style.color = c;
  style.align = alignFraction();
  style.bold = bold;
  style.wrap = wrap;
  // Shrinking goes by the widest line, and every line gets the same smaller size.
  if (shrink && !wrap && screen.w > 0) {
    float widest = 0;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
      if (!l.empty()) widest = std::max(widest, painter.measureText(l, style.size, bold).x);
    // A widest line of 250 in a 200 pixel box scales the size by 0.8; one of 500 would need 0.4
    // but stops at 0.5 and still runs over.
    if (widest > screen.w) style.size *= std::max(0.5f, screen.w / widest);
  }
  if (outline.a > 0) {
    // Four copies a hair's breadth to each side make the rim; it fades with
    // the text's own alpha.
    TextStyle rim = style;
    // The rim copies the style after shrinking, so its letters match the size of those drawn over
    // them.
    rim.color = {outline.r, outline.g, outline.b, outline.a * c.a};
    // At a scale of 2 the offset is 3 pixels; at 0.5 it would be 0.75 and is held at 1 so the rim
    // does not vanish.
    const float d = std::max(1.0f, std::round(1.5f * scaleFactor));
    for (Vec2 o : {Vec2{-d, 0}, Vec2{d, 0}, Vec2{0, -d}, Vec2{0, d}})
      painter.drawText(text, {screen.x + o.x, screen.y + o.y, screen.w, screen.h}, rim);
  }
  // Drawn last so that the letters cover the middle of the rim copies.
  painter.drawText(text, screen, style);
}

}  // namespace engine
