// A picture the game paints into pixel by pixel (the kids' drawing board):
// round brush strokes, a fill, and saving to and reading from PNG files.
// The painter shows it like any picture and uploads it again only after it
// has changed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class PixelCanvas {
public:
  // A picture of `width` x `height` pixels (each at least 1), all `paper`.
  PixelCanvas(int width, int height, Color paper = Color::white());

  int width() const { return width_; }
  int height() const { return height_; }
  Color paper() const { return paper_; }
  // Unique to this canvas; the painter keeps its texture by it.
  uint64_t id() const { return id_; }
  // Goes up with every change, so the painter knows when to upload again.
  uint64_t revision() const { return revision_; }

  // Every pixel to `c`.
  void fill(Color c);
  // Back to the blank paper.
  void clear() { fill(paper_); }
  // A round brush of `radius` pixels dragged from `from` to `to` (pixel
  // coordinates, origin top left, y down): every pixel whose centre lies
  // within `radius` of the segment takes `c`. An eraser is a stroke in the
  // paper colour. Parts off the picture are dropped.
  void stroke(Vec2 from, Vec2 to, float radius, Color c);
  void dot(Vec2 at, float radius, Color c) { stroke(at, at, radius, c); }

  // The pixel as 0xRRGGBBAA; 0 outside the picture.
  uint32_t pixel(int x, int y) const;
  static uint32_t pack(Color c);
  // Rows top to bottom, four bytes (R, G, B, A) a pixel.
  const std::vector<uint8_t>& rgba() const { return pixels_; }

  // Writes the picture as a PNG. It goes to a file beside `file` first and
  // takes its name only once whole, so a failed save never leaves half a
  // picture or spoils an older one. False with the reason in `error` when the
  // folder is missing or cannot be written.
  bool savePng(const std::filesystem::path& file, std::string* error = nullptr) const;
  // Reads a PNG (or any picture SDL2_image reads) back; nothing with the
  // reason in `error` when it cannot.
  static std::optional<PixelCanvas> loadPng(const std::filesystem::path& file, std::string* error = nullptr);

private:
  int width_;
  int height_;
  Color paper_;
  uint64_t id_;
  uint64_t revision_ = 0;
  std::vector<uint8_t> pixels_;
};

}  // namespace engine
