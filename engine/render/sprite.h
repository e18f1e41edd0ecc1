// Sprite assets: a picture drawn by world sprite renderers and UI images.
// Either a vector shape (content/sprites/<name>.json) or an image
// (content/sprites/<name>.png, or a .json naming one). Asset kind "sprite".
//
//   {"shape": "rect" | "roundrect" | "circle" | "polygon" | "gradient",
//    "size": [w, h],             // in world units (default [1, 1])
//    "color": "#rrggbb",         // fill (default white)
//    "radius": 0.1,              // roundrect corner, in units (circle: size/2)
//    "points": [[x, y], ...],    // polygon outline in units, around the pivot
//    "colors": ["#top", "#bottom"], "horizontal": false,   // gradient
//    "pivot": [0.5, 0.5],        // the point placed on the object's position
//    "pixelsPerUnit": 100}       // picture resolution (and image size in units)
//   {"image": "hero.png", "pixelsPerUnit": 100, "pivot": [0.5, 0]}
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

struct SDL_Surface;

namespace engine {

class Engine;

enum class SpriteShape { Rect, RoundRect, Circle, Polygon, Gradient, Image };

class Sprite {
public:
  static constexpr const char* kAssetKind = "sprite";

  Sprite();
  ~Sprite();
  Sprite(const Sprite&) = delete;
  Sprite& operator=(const Sprite&) = delete;

  // A sprite from its description; throws std::runtime_error naming what is wrong.
  static std::shared_ptr<Sprite> fromJson(const std::string& jsonText, const std::string& name,
                                          const std::string& imageDir = {});
  // A sprite showing an image file (PNG and other formats SDL2_image reads).
  static std::shared_ptr<Sprite> fromImage(const std::string& path, const std::string& name,
                                           float pixelsPerUnit = 100);
  // A plain shape made in code.
  static std::shared_ptr<Sprite> shape(SpriteShape s, Vec2 size, Color c);

  const std::string& name() const { return name_; }
  uint64_t id() const { return id_; }
  SpriteShape kind() const { return kind_; }
  Vec2 size() const { return size_; }  // world units
  Vec2 pivot() const { return pivot_; }
  Color color() const { return color_; }
  float radius() const { return radius_; }
  const std::vector<Vec2>& points() const { return points_; }  // polygon, units around the pivot
  Color gradientFrom() const { return from_; }
  Color gradientTo() const { return to_; }
  bool horizontal() const { return horizontal_; }
  float pixelsPerUnit() const { return pixelsPerUnit_; }

  // The sprite as a picture (images as loaded, shapes drawn once at
  // pixelsPerUnit); used for tiling and textures. Never null.
  SDL_Surface* surface() const;
  int pixelWidth() const;
  int pixelHeight() const;

private:
  std::string name_;
  uint64_t id_ = 0;
  SpriteShape kind_ = SpriteShape::Rect;
  Vec2 size_{1, 1};
  Vec2 pivot_{0.5f, 0.5f};
  Color color_ = Color::white();
  float radius_ = 0;
  std::vector<Vec2> points_;
  Color from_ = Color::white(), to_ = Color::black();
  bool horizontal_ = false;
  float pixelsPerUnit_ = 100;
  mutable SDL_Surface* surface_ = nullptr;
};

// The sprite asset by name, through the engine's asset cache (null and a
// logged error when it is missing or broken).
std::shared_ptr<Sprite> findSprite(Engine& engine, const std::string& name, std::string* error = nullptr);

// A picture this wide or tall is painted art rather than pixel art: it is
// drawn smoothed when stretched, so it is loaded with its clear edges
// coloured in (below). Small pixel pictures stay crisp.
inline bool paintedPicture(int width, int height) { return width >= 256 || height >= 256; }

// Gives every fully clear pixel of an ARGB8888 picture that touches a visible
// one the mean colour of its visible neighbours (its alpha stays 0), out to
// `reach` pixels. A picture drawn smoothed then shades its edges with its own
// colours instead of the black a clear pixel would otherwise carry in.
void bleedIntoClear(SDL_Surface* picture, int reach = 2);

}  // namespace engine
