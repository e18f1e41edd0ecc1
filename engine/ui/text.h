// A UI text drawn with DejaVu Sans through SDL2_ttf: size, colour with alpha,
// alignment inside its rectangle, lines broken at '\n' and (with wrap) at
// spaces. The painter caches the rendered lines, so an unchanged text costs a
// lookup per frame.
#pragma once

#include <string>

#include "engine/core/registry.h"
#include "engine/ui/graphic.h"

namespace engine {

enum class TextAlign {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

class Text : public Graphic {
public:
  Text();

  std::string text;
  int fontSize = 24;  // canvas units; scaled with the canvas
  bool bold = false;
  TextAlign alignment = TextAlign::UpperLeft;
  bool wrap = true;  // break lines at spaces to fit the rectangle's width
  // Unwrapped, a line wider than the rectangle is drawn smaller to fit (down
  // to half its size) rather than over its edge: labels that name the keys
  // as the player bound them cannot know how long they will be.
  bool shrink = false;
  // A rim drawn round the letters first (none while its alpha is 0), so a
  // text over a busy backdrop, white on clouds say, still reads.
  Color outline{0, 0, 0, 0};

  void setText(std::string t) { text = std::move(t); }
  const std::string& value() const { return text; }

  // Size in screen pixels of the text laid out in a box `width` pixels wide
  // (lines as drawn: '\n' and, with wrap, spaces).
  Vec2 measure(Painter& painter, float width, float scaleFactor) const;
  // Where the text sits in its box: (0, 0) top-left .. (1, 1) bottom-right.
  Vec2 alignFraction() const;

  bool debugText(std::string& out) const override;
  void paint(Painter& painter, const Rect& screenRect, float scaleFactor) override;
};

// "upperLeft" ... "lowerRight"; also "left"/"center"/"right" (middle row) and
// "top"/"bottom" (centre column).
bool parseTextAlign(const std::string& s, TextAlign& out);

template <>
struct FieldCodec<TextAlign> {
  static void read(TextAlign& v, const Json& j, BindContext& ctx);
  static void copy(const TextAlign& s, TextAlign& d, const Remap&) { d = s; }
};

}  // namespace engine
