/*
 * Keeps a picture as a flat array of RGBA bytes, paints into it on the CPU and converts it to and
 * from PNG through SDL surfaces. Rows lie top to bottom without padding, so pixel (x, y) starts at
 * byte (y * width + x) * 4, and the painting, reading and file code all rely on that layout. Code
 * that changes the bytes must also raise revision_, since that is how a change is noticed from
 * outside.
 */
#include "engine/render/pixel_canvas.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <system_error>

namespace engine {

namespace {

// Atomic, so canvases made on different threads still draw different ids.
std::atomic<uint64_t> nextCanvasId{1};

void say(std::string* error, std::string why) {
  // Callers may pass null when they do not want the reason.
  if (error) *error = std::move(why);
}

// Squared distance from `p` to the segment a-b.
float distanceSq(Vec2 p, Vec2 a, Vec2 b) {
  float dx = b.x - a.x, dy = b.y - a.y;
  float len = dx * dx + dy * dy;
  // t is where p projects onto the segment, held between its ends; a segment of no length uses a,
  // which is what makes dot() work. For a = (0, 0), b = (10, 0) and p = (12, 3), t is cut from 1.2
  // to 1 and the result is 4 + 9 = 13.
  float t = len > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len, 0.0f, 1.0f) : 0.0f;
  float ex = a.x + dx * t - p.x, ey = a.y + dy * t - p.y;
  return ex * ex + ey * ey;
}

}  // namespace

// The byte count is computed from the clamped width_ and height_, which works because the class
// declares them before pixels_; keep that order.
PixelCanvas::PixelCanvas(int width, int height, Color paper)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      paper_(paper),
      id_(nextCanvasId++),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4) {
  fill(paper_);
}

uint32_t PixelCanvas::pack(Color c) {
  return (uint32_t{c.r8()} << 24) | (uint32_t{c.g8()} << 16) | (uint32_t{c.b8()} << 8) | uint32_t{c.a8()};
}

void PixelCanvas::fill(Color c) {
  const uint8_t px[4] = {c.r8(), c.g8(), c.b8(), c.a8()};
  for (size_t i = 0; i < pixels_.size(); i += 4) std::copy(px, px + 4, pixels_.begin() + static_cast<long>(i));
  ++revision_;
}

void PixelCanvas::stroke(Vec2 from, Vec2 to, float radius, Color c) {
  // The negated test also catches a NaN radius. Non-finite ends must be turned away before the
  // casts to int below, which are undefined for them.
  if (!(radius > 0) || !std::isfinite(from.x) || !std::isfinite(from.y) || !std::isfinite(to.x) || !std::isfinite(to.y))
    return;
  // Only the box around the stroke is scanned, cut to the picture: a dot at x = 5 with radius 2
  // covers columns 3 to 7.
  const int x0 = std::max(0, static_cast<int>(std::floor(std::min(from.x, to.x) - radius)));
  const int x1 = std::min(width_ - 1, static_cast<int>(std::ceil(std::max(from.x, to.x) + radius)));
  const int y0 = std::max(0, static_cast<int>(std::floor(std::min(from.y, to.y) - radius)));
  const int y1 = std::min(height_ - 1, static_cast<int>(std::ceil(std::max(from.y, to.y) + radius)));
  // A stroke wholly off the picture leaves revision_ alone, so it causes no new upload.
  if (x0 > x1 || y0 > y1) return;
  const uint8_t px[4] = {c.r8(), c.g8(), c.b8(), c.a8()};
  const float r2 = radius * radius;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      // Half a pixel is added to measure from the pixel's centre. A dot at (5.5, 5.5) with radius
      // 1 colours five pixels: (5, 5) and its four direct neighbours, whose centres lie exactly on
      // the edge.
      if (distanceSq({x + 0.5f, y + 0.5f}, from, to) > r2) continue;
      auto at = pixels_.begin() + (static_cast<long>(y) * width_ + x) * 4;
      std::copy(px, px + 4, at);
    }
  ++revision_;
}

uint32_t PixelCanvas::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
  return (uint32_t{pixels_[i]} << 24) | (uint32_t{pixels_[i + 1]} << 16) | (uint32_t{pixels_[i + 2]} << 8) |
         uint32_t{pixels_[i + 3]};
}

bool PixelCanvas::savePng(const std::filesystem::path& file, std::string* error) const {
  namespace fs = std::filesystem;
  std::error_code ec;
  // A bare file name has no parent path and goes to the current folder, so there is nothing to
  // check.
  if (file.has_parent_path() && !fs::is_directory(file.parent_path(), ec)) {
    say(error, "there is no folder " + file.parent_path().string());
    return false;
  }
  // The surface borrows pixels_ without copying, and freeing it leaves them alone. SDL asks for a
  // non-const pointer, hence the cast; saving only reads.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(pixels_.data()), width_, height_, 32,
                                                      width_ * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    say(error, std::string("could not make the picture: ") + SDL_GetError());
    return false;
  }
  // The temporary file sits in the same folder, so the rename does not have to cross file systems.
  fs::path part = file;
  part += ".part";
  const bool written = IMG_SavePNG(s, part.string().c_str()) == 0;
  SDL_FreeSurface(s);
  if (!written) {
    say(error, "could not write " + file.string() + ": " + IMG_GetError());
    fs::remove(part, ec);
    return false;
  }
  fs::rename(part, file, ec);
  if (ec) {
    say(error, "could not write " + file.string() + ": " + ec.message());
    std::error_code ignored;
    fs::remove(part, ignored);
    return false;
  }
  return true;
}

std::optional<PixelCanvas> PixelCanvas::loadPng(const std::filesystem::path& file, std::string* error) {
  SDL_Surface* loaded = IMG_Load(file.string().c_str());
  if (!loaded) {
    say(error, "could not read " + file.string() + ": " + IMG_GetError());
    return std::nullopt;
  }
  // RGBA32 means the bytes R, G, B, A in memory order on any machine, which is the layout of
  // pixels_.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!s) {
    say(error, std::string("could not read the pixels of ") + file.string() + ": " + SDL_GetError());
    return std::nullopt;
  }
  PixelCanvas out(s->w, s->h);
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y) {
    // SDL may pad its rows, so pitch can exceed four bytes a pixel; copying row by row leaves the
    // padding behind.
    const auto* row = static_cast<const uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
    std::copy(row, row + static_cast<ptrdiff_t>(s->w) * 4,
              out.pixels_.begin() + static_cast<long>(y) * static_cast<long>(out.width_) * 4);
  }
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
  ++out.revision_;
  return out;
}

}  // namespace engine
