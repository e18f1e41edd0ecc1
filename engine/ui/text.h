// A UI text drawn with DejaVu Sans through SDL2_ttf: size, colour with alpha,
// alignment inside its rectangle. Rendered lines are cached until the text,
// size or weight changes.
#pragma once

#include <memory>
#include <string>

#include "engine/ui/graphic.h"

namespace engine {

enum class TextAlign {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

class TextCache;

class Text : public Graphic {
public:
  Text();
  ~Text() override;

  std::string text;
  int fontSize = 24;  // canvas units; scaled with the canvas
  bool bold = false;
  TextAlign alignment = TextAlign::UpperLeft;

  void setText(std::string t) { text = std::move(t); }
  const std::string& value() const { return text; }

  // Size of the laid-out text in screen pixels at the given scale (0x0 when
  // the font is missing); lines break at '\n'.
  Vec2 measure(float scaleFactor) const;

  bool debugText(std::string& out) const override;
  void paint(Painter& painter, const Rect& screenRect, float scaleFactor) override;

private:
  std::unique_ptr<TextCache> cache_;
};

// "upperLeft" ... "lowerRight"; also "left"/"center"/"right" (middle row) and
// "top"/"bottom" (centre column).
bool parseTextAlign(const std::string& s, TextAlign& out);

}  // namespace engine
