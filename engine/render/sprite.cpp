/*
 * Builds sprites from JSON descriptions, image files or plain code, and turns vector shapes into
 * pixel pictures. A handler registered with the engine maps an asset name to a file under the
 * content directory's sprites folder and passes it to fromJson or fromImage. Both load pixels
 * through loadImage, so pictures share one pixel format and large ones get their clear edges
 * coloured. Image sprites hold their surface from the start, while shapes leave it null until
 * surface() draws and caches it. Bad input is reported as std::runtime_error.
 */
#include "engine/render/sprite.h"

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/json_file.h"
#include "engine/core/log.h"
#include "engine/core/polygon.h"
#include "engine/render/asset_lookup.h"
#include "engine/render/json_values.h"
#include "engine/render/painter.h"

namespace engine {

namespace {

// Atomic, so sprites made on different threads still get distinct ids. Counting starts at 1, which
// leaves 0 unused.
std::atomic<uint64_t> g_nextSpriteId{1};

SpriteShape shapeNamed(const std::string& s) {
  if (s == "rect") return SpriteShape::Rect;
  if (s == "roundrect") return SpriteShape::RoundRect;
  if (s == "circle") return SpriteShape::Circle;
  if (s == "polygon") return SpriteShape::Polygon;
  if (s == "gradient") return SpriteShape::Gradient;
  throw std::runtime_error("unknown shape '" + s + "' (rect, roundrect, circle, polygon or gradient)");
}

// Sides are raised to at least 1 pixel. Returns null when SDL cannot allocate, so the caller has
// to check; otherwise the caller owns the surface.
SDL_Surface* blankSurface(int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, std::max(w, 1), std::max(h, 1), 32, SDL_PIXELFORMAT_ARGB8888);
  if (s) SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 0));
  return s;
}

// The caller owns the result, which is never null because both failures throw. The conversion to
// ARGB8888 is also what lets bleedIntoClear work, since it ignores other formats.
SDL_Surface* loadImage(const std::string& path) {
  SDL_Surface* raw = IMG_Load(path.c_str());
  if (!raw) throw std::runtime_error("could not read the image " + path + ": " + IMG_GetError());
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  // Freed before the check below, so a failed conversion does not leak the first surface.
  SDL_FreeSurface(raw);
  if (!s) throw std::runtime_error("could not convert the image " + path + ": " + SDL_GetError());
  if (paintedPicture(s->w, s->h)) bleedIntoClear(s);
  return s;
}

// Used for asset names and for the "image" field. Both slashes are refused on every platform, so a
// name cannot step into another folder through a path such as ../x.
bool plainName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
         name != "." && name != "..";
}

// Initialising this constant is what registers the kind; its value carries no information. The
// returned shared_ptr<void> still runs ~Sprite, because it keeps the deleter of the pointer it was
// made from.
const bool kSpriteKindRegistered = [] {
  Engine::registerAssetKind(Sprite::kAssetKind, [](Engine& e, const std::string& name) -> std::shared_ptr<void> {
    if (!plainName(name)) throw std::runtime_error("'" + name + "' is not a sprite name");
    const auto dir = e.contentDir() / "sprites";
    const auto json = dir / (name + ".json");
    // The .json is tried first, so it wins when a .png of the same name exists. With neither file
    // the result is null rather than an exception.
    if (std::filesystem::exists(json)) {
      std::ifstream in(json);
      std::stringstream ss;
      ss << in.rdbuf();
      try {
        return Sprite::fromJson(ss.str(), name, dir.string());
      } catch (const std::exception& ex) {
        throw std::runtime_error("sprites/" + name + ".json: " + ex.what());
      }
    }
    const auto png = dir / (name + ".png");
    if (std::filesystem::exists(png)) return Sprite::fromImage(png.string(), name);
    return nullptr;
  });
  return true;
}();

}  // namespace

Sprite::Sprite() : id_(g_nextSpriteId++) {}

Sprite::~Sprite() {
  if (surface_) SDL_FreeSurface(surface_);
}

std::shared_ptr<Sprite> Sprite::fromJson(const std::string& jsonText, const std::string& name,
                                         const std::string& imageDir) {
  nlohmann::json j;
  try {
    j = parseJsonText(jsonText);
  } catch (const JsonTextError& e) {
    throw std::runtime_error(e.what());
  }
  if (!j.is_object()) throw std::runtime_error("a sprite is a JSON object");
  static const char* known[] = {"shape", "size", "color", "radius", "points", "colors", "horizontal",
                                "pivot", "pixelsPerUnit", "image"};
  // An unknown key stops the load, so a misspelt "colour" is reported instead of quietly leaving
  // the sprite white. A new field must be added to the list above as well as read below.
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool ok = false;
    for (const char* k : known) ok = ok || it.key() == k;
    if (!ok) throw std::runtime_error("unknown field '" + it.key() + "'");
  }
  auto s = std::make_shared<Sprite>();
  s->name_ = name;
  // Read before the image branch, which divides by it. The negated test also refuses NaN.
  if (j.contains("pixelsPerUnit")) {
    s->pixelsPerUnit_ = jsonFloat(j["pixelsPerUnit"], "pixelsPerUnit");
    if (!(s->pixelsPerUnit_ > 0)) throw std::runtime_error("pixelsPerUnit must be above 0");
  }
  if (j.contains("pivot")) s->pivot_ = jsonVec2(j["pivot"], "pivot");
  if (j.contains("color")) s->color_ = jsonColor(j["color"], "color");
  if (j.contains("image")) {
    if (j.contains("shape")) throw std::runtime_error("a sprite has a shape or an image, not both");
    if (!j["image"].is_string()) throw std::runtime_error("image: expected a file name");
    std::string file = j["image"].get<std::string>();
    if (!plainName(file)) throw std::runtime_error("image: '" + file + "' must be a file in the sprites folder");
    s->kind_ = SpriteShape::Image;
    s->surface_ = loadImage((std::filesystem::path(imageDir) / file).string());
    // An image's size comes from its pixels: 200 pixels at 100 per unit make 2 units. The early
    // return means "size" and the shape fields are not read for images.
    s->size_ = {s->surface_->w / s->pixelsPerUnit_, s->surface_->h / s->pixelsPerUnit_};
    return s;
  }
  if (!j.contains("shape") || !j["shape"].is_string()) throw std::runtime_error("missing \"shape\" (or \"image\")");
  s->kind_ = shapeNamed(j["shape"].get<std::string>());
  if (j.contains("size")) s->size_ = jsonVec2(j["size"], "size");
  if (!(s->size_.x > 0 && s->size_.y > 0)) throw std::runtime_error("size must be above 0 on both axes");
  if (j.contains("radius")) {
    s->radius_ = jsonFloat(j["radius"], "radius");
    if (s->radius_ < 0) throw std::runtime_error("radius must not be negative");
  }
  // A circle's radius follows from its shorter side, replacing any "radius" given: a size of 3 by
  // 2 gives 1.
  if (s->kind_ == SpriteShape::Circle) s->radius_ = std::min(s->size_.x, s->size_.y) / 2;
  if (s->kind_ == SpriteShape::Polygon) {
    // contains() is asked first because operator[] on a non-const json object inserts a null entry
    // for a missing key.
    if (!j.contains("points") || !j["points"].is_array() || j["points"].size() < 3)
      throw std::runtime_error("a polygon needs \"points\": at least three [x, y]");
    for (size_t i = 0; i < j["points"].size(); ++i)
      s->points_.push_back(jsonVec2(j["points"][i], ("points[" + std::to_string(i) + "]").c_str()));
    // The triangles themselves are discarded; only whether there are any matters here.
    if (triangulatePolygon(s->points_).empty()) throw std::runtime_error("the polygon outline crosses itself or is flat");
    // The box around the outline is what flips and tiling work on.
    if (!j.contains("size")) {
      float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
      for (Vec2 p : s->points_) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
      }
      // The box is symmetrical about the pivot, not tight around the points: x from -0.5 to 1
      // gives a width of 2. That is why the pivot is then set to the middle, overriding a "pivot"
      // from the JSON. With an explicit "size" neither is touched.
      float w = std::max(std::fabs(minX), std::fabs(maxX)) * 2, h = std::max(std::fabs(minY), std::fabs(maxY)) * 2;
      s->size_ = {std::max(w, 1e-3f), std::max(h, 1e-3f)};
      s->pivot_ = {0.5f, 0.5f};
    }
  } else if (j.contains("points")) {
    throw std::runtime_error("\"points\" belong to polygons");
  }
  if (s->kind_ == SpriteShape::Gradient) {
    if (!j.contains("colors") || !j["colors"].is_array() || j["colors"].size() != 2)
      throw std::runtime_error("a gradient needs \"colors\": [from, to]");
    s->from_ = jsonColor(j["colors"][0], "colors[0]");
    s->to_ = jsonColor(j["colors"][1], "colors[1]");
    if (j.contains("horizontal")) {
      if (!j["horizontal"].is_boolean()) throw std::runtime_error("horizontal: expected true or false");
      s->horizontal_ = j["horizontal"].get<bool>();
    }
  }
  return s;
}

std::shared_ptr<Sprite> Sprite::fromImage(const std::string& path, const std::string& name, float pixelsPerUnit) {
  auto s = std::make_shared<Sprite>();
  s->name_ = name;
  s->kind_ = SpriteShape::Image;
  // A resolution that is not above 0 falls back to 100 here, where fromJson throws.
  s->pixelsPerUnit_ = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
  s->surface_ = loadImage(path);
  s->size_ = {s->surface_->w / s->pixelsPerUnit_, s->surface_->h / s->pixelsPerUnit_};
  return s;
}

// Lenient where fromJson throws: tiny or negative sizes are raised to 0.001, and Image becomes
// Rect because there is no file to show.
std::shared_ptr<Sprite> Sprite::shape(SpriteShape kind, Vec2 size, Color c) {
  auto s = std::make_shared<Sprite>();
  s->name_ = "shape";
  s->kind_ = kind == SpriteShape::Image ? SpriteShape::Rect : kind;
  s->size_ = {std::max(size.x, 1e-3f), std::max(size.y, 1e-3f)};
  s->color_ = c;
  if (kind == SpriteShape::Circle) s->radius_ = std::min(s->size_.x, s->size_.y) / 2;
  return s;
}

// The sprite keeps ownership, so callers must not free the surface or use it after the sprite is
// gone.
SDL_Surface* Sprite::surface() const {
  if (surface_) return surface_;
  // Rounded up so that a partial pixel is kept, then limited: 50 units at 100 per unit would be
  // 5000 pixels and becomes 4096.
  int w = std::clamp(static_cast<int>(std::ceil(size_.x * pixelsPerUnit_)), 1, 4096);
  int h = std::clamp(static_cast<int>(std::ceil(size_.y * pixelsPerUnit_)), 1, 4096);
  surface_ = blankSurface(w, h);
  if (!surface_) throw std::runtime_error(std::string("out of memory for a sprite picture: ") + SDL_GetError());
  if (SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface_)) {
    {
      // The inner scope ends the painter while the renderer it was built on still exists.
      Painter p(r);
      p.drawSprite(*this, Rect{0, 0, static_cast<float>(w), static_cast<float>(h)});
    }
    // SDL may queue drawing commands; presenting carries them out on the surface before the
    // renderer goes.
    SDL_RenderPresent(r);
    SDL_DestroyRenderer(r);
  }
  return surface_;
}

// On a shape, the first call draws the whole picture just to measure it.
int Sprite::pixelWidth() const { return surface()->w; }
int Sprite::pixelHeight() const { return surface()->h; }

std::shared_ptr<Sprite> findSprite(Engine& engine, const std::string& name, std::string* error) {
  return findLoggedAsset<Sprite>(engine, name, error, "sprite");
}

// Works in rounds, each colouring a ring one pixel further out. Does nothing for a null picture,
// another pixel format or a failed lock.
void bleedIntoClear(SDL_Surface* picture, int reach) {
  if (!picture || picture->format->format != SDL_PIXELFORMAT_ARGB8888 || SDL_LockSurface(picture) != 0) return;
  const int w = picture->w, h = picture->h;
  // Rows are stepped by pitch in bytes, since a row may be padded beyond w * 4.
  auto row = [&](int y) { return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(picture->pixels) + y * picture->pitch); };
  // 1: visible, 2: coloured in an earlier round, 0: clear and not yet coloured.
  std::vector<uint8_t> state(static_cast<size_t>(w) * h);
  bool anyClear = false;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Any alpha above 0 counts as visible, however faint.
      const bool seen = (row(y)[x] >> 24) != 0;
      state[static_cast<size_t>(y) * w + x] = seen ? 1 : 0;
      anyClear = anyClear || !seen;
    }
  // Colours wait here until the scan is over. Written at once, a new pixel would feed its
  // right-hand neighbour in the same round and the colour would run past the intended reach.
  std::vector<std::pair<int, uint32_t>> found;
  for (int round = 0; anyClear && round < reach; ++round) {
    found.clear();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (state[static_cast<size_t>(y) * w + x] != 0) continue;
        uint32_t r = 0, g = 0, b = 0, n = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            // Pixels coloured in earlier rounds count as sources too, which is how the second ring
            // gets its colour.
            if (state[static_cast<size_t>(ny) * w + nx] == 0) continue;
            const uint32_t p = row(ny)[nx];
            r += (p >> 16) & 0xff;
            g += (p >> 8) & 0xff;
            b += p & 0xff;
            ++n;
          }
        // Without a coloured neighbour the pixel waits for a later round, which also avoids
        // dividing by zero. Means round down: reds of 255 and 0 give 127.
        if (n) found.push_back({y * w + x, ((r / n) << 16) | ((g / n) << 8) | (b / n)});
      }
    // A round that finds nothing changes nothing, so later rounds would find nothing either, as in
    // a wholly clear picture.
    if (found.empty()) break;
    for (auto [at, colour] : found) {
      // Undoes y * w + x: with w = 10, index 23 is row 2, column 3.
      row(at / w)[at % w] = colour;  // alpha stays 0
      state[static_cast<size_t>(at)] = 2;
    }
  }
  SDL_UnlockSurface(picture);
}

}  // namespace engine
