/*
 * Turns requests for shapes, sprites, tiled pictures and text into SDL renderer calls. Drawing
 * goes through small target and texture helpers, which either act on the renderer at once or,
 * between beginRecording and endRecording, add to a draw list that is replayed later. Around this
 * sit caches of textures for sprites, pixel canvases, shapes, stretched pictures and texts, which
 * share serial numbers and a delayed release. Shapes outside the visible rectangle are dropped
 * early, and fills that change the draw blend mode put it back to blending afterwards.
 */
#include "engine/render/painter.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/core/polygon.h"
#include "engine/render/draw_list.h"
#include "engine/render/pixel_canvas.h"
#include "engine/render/sprite.h"

namespace engine {

namespace {

SDL_Color toSdl(Color c) { return SDL_Color{c.r8(), c.g8(), c.b8(), c.a8()}; }

SDL_Vertex vertex(Vec2 p, SDL_Color c, Vec2 uv = {}) {
  SDL_Vertex v;
  v.position = SDL_FPoint{p.x, p.y};
  v.color = c;
  v.tex_coord = SDL_FPoint{uv.x, uv.y};
  return v;
}

// Enough segments that a circle's edge looks round at its pixel size.
int arcSegments(float radiusPx, float sweep) {
  // Segments grow with the square root of the radius and in proportion to the sweep. For a radius
  // of 100 pixels a quarter arc gives 10 * 2.5 / 4 = 6.25, rounded up to 7; a tiny circle still
  // gets 3 and a huge one stops at 64.
  int n = static_cast<int>(std::ceil(std::sqrt(std::max(radiusPx, 0.5f)) * 2.5f * sweep / (2 * kPi)));
  return std::clamp(n, 3, 64);
}

std::filesystem::path findFont(bool bold) {
  const char* file = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
  const std::filesystem::path candidates[] = {
      std::filesystem::path(GAME_SOURCE_DIR) / "content" / "fonts" / file,
      std::filesystem::path("/usr/share/fonts/truetype/dejavu") / file,
      std::filesystem::path("/usr/share/fonts/dejavu") / file,
      std::filesystem::path("/usr/share/fonts/TTF") / file,
  };
  // The first file that exists wins, so the game's own content folder goes before the system's
  // font folders. An empty path means none was found, which font() reports.
  for (const auto& p : candidates)
    if (std::filesystem::exists(p)) return p;
  return {};
}

constexpr size_t kTextCacheLimit = 512;
// A shape bigger than this is always filled directly: its picture would
// take a large part of the budget.
constexpr size_t kShapePictureLimit = 4u << 20;
// Sizes drawn once are remembered up to this many, then forgotten together.
constexpr size_t kShapesSeenLimit = 4096;

int quarterPixels(float v) { return static_cast<int>(std::lround(v * 4)); }

}  // namespace

struct Painter::Font {
  TTF_Font* font = nullptr;
  ~Font() {
    if (font) TTF_CloseFont(font);
  }
};

// Gives its texture back through the owner instead of destroying it, because a recorded frame may
// still name it. The owner must therefore be set whenever the texture is, and the entry must go
// before the painter's own tables do; ~Painter empties texts_ for that reason.
struct Painter::CachedText {
  Painter* owner = nullptr;
  SDL_Texture* texture = nullptr;
  int w = 0, h = 0;
  int lastUsed = 0;
  ~CachedText() {
    if (texture) owner->release(texture);
  }
};

Painter::Painter(SDL_Renderer* target)
    : target_(target), list_(std::make_unique<DrawList>()), shown_(std::make_unique<DrawList>()) {
  if (!TTF_WasInit() && TTF_Init() != 0) Log::error(std::string("text drawing is unavailable: ") + TTF_GetError());
  SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_BLEND);
  SDL_RendererInfo info;
  // Cached shape pictures and merged replay start switched on with an accelerated renderer. On a
  // software one, shapes are filled directly.
  shapeCache_ = SDL_GetRendererInfo(target_, &info) == 0 && (info.flags & SDL_RENDERER_ACCELERATED) != 0;
  merged_ = shapeCache_;
  resetVisible();
}

void Painter::resetVisible() {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(target_, &w, &h);
  visible_ = {0, 0, static_cast<float>(w), static_cast<float>(h)};
}

// Expects x0 <= x1 and y0 <= y1; swapped corners could hide a visible shape. On an output 800
// pixels wide a box starting at 801.5 is dropped, one starting at 800.5 is kept.
bool Painter::unseen(float x0, float y0, float x1, float y1) const {
  // A pixel of margin: rounding may still touch the edge's pixels.
  return x1 < visible_.x - 1 || y1 < visible_.y - 1 || x0 > visible_.x + visible_.w + 1 ||
         y0 > visible_.y + visible_.h + 1;
}

Painter::~Painter() {
  // Both lists are emptied first, so that release() finds no recorded commands and destroys the
  // cached textures at once. releaseDoomed at the end takes those parked earlier, while the list
  // still held commands.
  list_->clear();
  shown_->clear();
  recording_ = false;
  setShapeCache(false);
  setScaledCopies(false);
  texts_.clear();
  fonts_.clear();
  for (auto& [id, tex] : textures_)
    if (tex) SDL_DestroyTexture(tex);
  for (auto& [id, p] : pixelTextures_)
    if (p.texture) SDL_DestroyTexture(p.texture);
  releaseDoomed();
}

void Painter::beginRecording() {
  // A list that was shown is kept as shown_, the frame recordedChanges compares with. One that was
  // not shown is overwritten, so the comparison stays with the last one that was.
  if (listShown_) std::swap(list_, shown_);
  listShown_ = false;
  list_->clear();
  releaseDoomed();
  recording_ = true;
  ++recordings_;
}

// Must follow the last drawing call of the frame: replaying and comparing are refused while
// recording_ is set.
uint64_t Painter::endRecording() {
  recording_ = false;
  list_->finish(width(), height());
  return list_->signature();
}

size_t Painter::replayRecording() { return recording_ ? 0 : list_->replay(target_, merged_); }

bool Painter::recordedChanges(std::vector<SDL_Rect>& areas) const {
  return !recording_ && list_->changedAreas(*shown_, areas);
}

size_t Painter::replayRecordingIn(const std::vector<SDL_Rect>& areas) {
  if (recording_) return 0;
  size_t calls = 0;
  for (const SDL_Rect& a : areas) calls += list_->replayIn(target_, a);
  return calls;
}

size_t Painter::recordedDrawCalls() const { return list_->drawCalls(); }

Painter::Coverage Painter::recordedCoverage() const {
  const DrawList::Coverage c = list_->coverage(width(), height());
  return {c.blended, c.opaque};
}

SDL_Texture* Painter::track(SDL_Texture* tex) {
  // Numbers come from a counter that goes up, so a new texture that happens to get a destroyed
  // one's address is still told apart. Tracking the same texture again gives it a fresh number,
  // which drawPixels uses when the contents change.
  if (tex) serials_[tex] = nextSerial_++;
  return tex;
}

uint64_t Painter::serialOf(SDL_Texture* tex) const {
  if (!tex) return 0;
  auto it = serials_.find(tex);
  // A texture made elsewhere is named by its address.
  return it != serials_.end() ? it->second : reinterpret_cast<uintptr_t>(tex) | (1ull << 63);
}

// With an empty list the texture can be destroyed at once. Otherwise recorded commands may still
// name it, so it waits in doomed_ until the next beginRecording or the painter's end. The serial
// is dropped now in both cases; null is ignored.
void Painter::release(SDL_Texture* tex) {
  if (!tex) return;
  serials_.erase(tex);
  if (list_->empty()) SDL_DestroyTexture(tex);
  else doomed_.push_back(tex);
}

void Painter::releaseDoomed() {
  for (SDL_Texture* t : doomed_) SDL_DestroyTexture(t);
  doomed_.clear();
}

void Painter::setDrawColor(Color c) {
  if (recording_) list_->drawColor(toSdl(c));
  else SDL_SetRenderDrawColor(target_, c.r8(), c.g8(), c.b8(), c.a8());
}

void Painter::setDrawBlend(int mode) {
  if (recording_) list_->drawBlend(static_cast<SDL_BlendMode>(mode));
  else SDL_SetRenderDrawBlendMode(target_, static_cast<SDL_BlendMode>(mode));
}

void Painter::targetClear() {
  if (recording_) list_->clearTarget();
  else SDL_RenderClear(target_);
}

void Painter::targetClip(const SDL_Rect* r) {
  // The clip is remembered as well as passed on, because drawTiledQuad sets a narrower one for a
  // while and must put this one back. visible_ is not touched here; setClip and clearClip see to
  // it.
  clipOn_ = r != nullptr;
  if (r) clip_[0] = r->x, clip_[1] = r->y, clip_[2] = r->w, clip_[3] = r->h;
  if (recording_) list_->clip(r);
  else SDL_RenderSetClipRect(target_, r);
}

void Painter::targetFillRect(const SDL_Rect& r) {
  if (recording_) list_->fillRect(r);
  else SDL_RenderFillRect(target_, &r);
}

void Painter::targetFillRectF(const SDL_FRect& r) {
  if (recording_) list_->fillRectF(r);
  else SDL_RenderFillRectF(target_, &r);
}

void Painter::targetFillRects(const SDL_Rect* rects, int count) {
  if (recording_) list_->fillRects(rects, count);
  else SDL_RenderFillRects(target_, rects, count);
}

void Painter::targetGeometry(SDL_Texture* tex, const SDL_Vertex* vertices, int vertexCount, const int* indices,
                             int indexCount) {
  if (recording_) list_->geometry(tex, serialOf(tex), vertices, vertexCount, indices, indexCount);
  else SDL_RenderGeometry(target_, tex, vertices, vertexCount, indices, indexCount);
}

void Painter::targetCopy(SDL_Texture* tex, const SDL_FRect& dst, int flip) {
  if (recording_) {
    int w = 0, h = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, &w, &h);
    // Tells the list whether the picture is drawn at its own size: a 64 by 64 texture on a 64 by
    // 64 box is exact, on a box 64.5 wide it is not.
    const bool exact = static_cast<float>(w) == dst.w && static_cast<float>(h) == dst.h;
    list_->copy(tex, serialOf(tex), dst, static_cast<SDL_RendererFlip>(flip), exact);
  } else if (flip) SDL_RenderCopyExF(target_, tex, nullptr, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
  else SDL_RenderCopyF(target_, tex, nullptr, &dst);
}

// Colour and alpha belong to the texture and stay until changed, so a draw sets them first. While
// recording they become commands in the list too; set directly, the last colour of the frame would
// apply to the earlier copies on replay.
void Painter::textureColor(SDL_Texture* tex, Color c) {
  if (recording_) {
    list_->textureColor(tex, serialOf(tex), c.r8(), c.g8(), c.b8());
    list_->textureAlpha(tex, serialOf(tex), c.a8());
  } else {
    SDL_SetTextureColorMod(tex, c.r8(), c.g8(), c.b8());
    SDL_SetTextureAlphaMod(tex, c.a8());
  }
}

void Painter::textureBlend(SDL_Texture* tex, int mode) {
  if (recording_) list_->textureBlend(tex, serialOf(tex), static_cast<SDL_BlendMode>(mode));
  else SDL_SetTextureBlendMode(tex, static_cast<SDL_BlendMode>(mode));
}

int Painter::width() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(target_, &w, &h);
  return w;
}

int Painter::height() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(target_, &w, &h);
  return h;
}

void Painter::flush() { SDL_RenderFlush(target_); }

void Painter::drawPixels(const PixelJob& job, uint64_t content) {
  if (recording_) {
    const Rect& v = visible_;
    list_->pixels(&job, content, SDL_FRect{v.x, v.y, v.w, v.h});
    return;
  }
  flush();
  job.fillPixels();
}

void Painter::clear(Color c) {
  // Marks a new frame: the caches compare lastUsed with this counter. If it stood still, the
  // entries would look as if drawn in the current frame, and makeRoom and scaledCopy would refuse
  // to evict them.
  ++frameTexts_;
  resetVisible();
  setDrawColor(c);
  targetClear();
}

void Painter::clearRect(const Rect& r, Color c) {
  // Blending is off so that the colour replaces what was there, alpha included; with blending, a
  // colour of alpha 0 would change nothing.
  setDrawBlend(SDL_BLENDMODE_NONE);
  setDrawColor(c);
  SDL_FRect fr{r.x, r.y, r.w, r.h};
  targetFillRectF(fr);
  setDrawBlend(SDL_BLENDMODE_BLEND);
}

void Painter::setClip(const Rect& r) {
  SDL_Rect rc{static_cast<int>(std::floor(r.x)), static_cast<int>(std::floor(r.y)), static_cast<int>(std::ceil(r.w)),
              static_cast<int>(std::ceil(r.h))};
  targetClip(&rc);
  // Starts again from the whole output, so a new clip replaces the former one instead of narrowing
  // it. On an output 800 pixels wide, a clip from 700 with width 200 leaves 700 to 800 visible;
  // one entirely outside gives size 0, not a negative size.
  resetVisible();
  const float x0 = std::max(visible_.x, static_cast<float>(rc.x)), y0 = std::max(visible_.y, static_cast<float>(rc.y));
  const float x1 = std::min(visible_.x + visible_.w, static_cast<float>(rc.x + rc.w));
  const float y1 = std::min(visible_.y + visible_.h, static_cast<float>(rc.y + rc.h));
  visible_ = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

void Painter::clearClip() {
  targetClip(nullptr);
  resetVisible();
}

// Rounds both edges rather than the size, so rectangles that share an edge meet without a gap or
// overlap: x 10.4 with width 2.2 ends at 12.6 and fills columns 10, 11 and 12. A rectangle too
// thin to cover a pixel centre draws nothing.
void Painter::fillRect(const Rect& r, Color c) {
  if (c.a <= 0 || r.w <= 0 || r.h <= 0) return;
  // Whole pixels whose centres lie inside, as the triangle filler does.
  int x0 = static_cast<int>(std::lround(r.x)), x1 = static_cast<int>(std::lround(r.x + r.w));
  int y0 = static_cast<int>(std::lround(r.y)), y1 = static_cast<int>(std::lround(r.y + r.h));
  if (x1 <= x0 || y1 <= y0 || unseen(r.x, r.y, r.x + r.w, r.y + r.h)) return;
  setDrawBlend(c.a8() == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  setDrawColor(c);
  SDL_Rect rc{x0, y0, x1 - x0, y1 - y0};
  targetFillRect(rc);
  setDrawBlend(SDL_BLENDMODE_BLEND);
}

// A box with elliptic corners of radii (rx, ry), filled one pixel row at a
// time: far cheaper in the software renderer than the same shape in triangles.
void Painter::fillRoundedBox(const Rect& r, float rx, float ry, Color c) {
  if (c.a <= 0 || r.w <= 0 || r.h <= 0 || unseen(r.x, r.y, r.x + r.w, r.y + r.h)) return;
  rx = std::clamp(rx, 0.0f, r.w / 2);
  ry = std::clamp(ry, 0.0f, r.h / 2);
  // The cached picture is tried first. It is refused, for instance, for plain boxes and for a size
  // seen for the first time, and then the rows below do the work.
  if (shapeCache_ && copyRoundedBox(r, rx, ry, c)) return;
  int y0 = static_cast<int>(std::lround(r.y)), y1 = static_cast<int>(std::lround(r.y + r.h));
  rows_.clear();
  for (int y = y0; y < y1; ++y) {
    // Works at the row's centre. In a circle with a 20 by 20 box at the origin, the top row has cy
    // 0.5, d 0.95 and an inset of 10 * (1 - sqrt(1 - 0.9025)), about 6.9, so it runs from column 7
    // up to 13, six pixels. Row centres stay inside the box, so with ry 0 neither branch divides.
    float cy = static_cast<float>(y) + 0.5f;
    float inset = 0;
    float d = 0;
    if (cy < r.y + ry) d = (r.y + ry - cy) / ry;
    else if (cy > r.y + r.h - ry) d = (cy - (r.y + r.h - ry)) / ry;
    if (d > 0) inset = rx * (1 - std::sqrt(std::max(0.0f, 1 - std::min(d, 1.0f) * std::min(d, 1.0f))));
    int x0 = static_cast<int>(std::lround(r.x + inset)), x1 = static_cast<int>(std::lround(r.x + r.w - inset));
    if (x1 > x0) rows_.push_back(SDL_Rect{x0, y, x1 - x0, 1});
  }
  if (rows_.empty()) return;
  setDrawBlend(c.a8() == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  setDrawColor(c);
  // One call for all rows; since no two rows overlap, a translucent colour is blended once per
  // pixel.
  targetFillRects(rows_.data(), static_cast<int>(rows_.size()));
  setDrawBlend(SDL_BLENDMODE_BLEND);
}

void Painter::fillRoundRect(const Rect& r, float radius, Color c) { fillRoundedBox(r, radius, radius, c); }

void Painter::fillGradientRect(const Rect& r, Color from, Color to, bool horizontal) {
  if (r.w <= 0 || r.h <= 0 || unseen(r.x, r.y, r.x + r.w, r.y + r.h)) return;
  // One strip per pixel row (or column) in its own colour.
  int a0 = static_cast<int>(std::lround(horizontal ? r.x : r.y));
  int a1 = static_cast<int>(std::lround(horizontal ? r.x + r.w : r.y + r.h));
  int b0 = static_cast<int>(std::lround(horizontal ? r.y : r.x));
  int b1 = static_cast<int>(std::lround(horizontal ? r.y + r.h : r.x + r.w));
  if (a1 <= a0 || b1 <= b0) return;
  if (shapeCache_) {
    // One quad shaded from edge to edge instead of a fill per pixel row.
    const float x0 = static_cast<float>(horizontal ? a0 : b0), x1 = static_cast<float>(horizontal ? a1 : b1);
    const float y0 = static_cast<float>(horizontal ? b0 : a0), y1 = static_cast<float>(horizontal ? b1 : a1);
    const Color tl = from, tr = horizontal ? to : from, br = to, bl = horizontal ? from : to;
    fillTriangles({{{x0, y0}, tl, {}}, {{x1, y0}, tr, {}}, {{x1, y1}, br, {}}, {{x0, y1}, bl, {}}}, {0, 1, 2, 0, 2, 3});
    return;
  }
  float start = horizontal ? r.x : r.y, length = horizontal ? r.w : r.h;
  for (int a = a0; a < a1; ++a) {
    // Taken at the strip's centre: over 10 pixels the first strip gets 0.05 and the last 0.95. The
    // clamp covers edges that were rounded outwards.
    float t = std::clamp((static_cast<float>(a) + 0.5f - start) / length, 0.0f, 1.0f);
    Color c = Color::lerp(from, to, t);
    if (c.a <= 0) continue;
    setDrawBlend(c.a8() == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    setDrawColor(c);
    SDL_Rect rc = horizontal ? SDL_Rect{a, b0, 1, b1 - b0} : SDL_Rect{b0, a, b1 - b0, 1};
    targetFillRect(rc);
  }
  setDrawBlend(SDL_BLENDMODE_BLEND);
}

void Painter::fillCircle(Vec2 centre, float radius, Color c) {
  if (radius <= 0 || c.a <= 0) return;
  fillRoundedBox({centre.x - radius, centre.y - radius, radius * 2, radius * 2}, radius, radius, c);
}

void Painter::fillPolygon(const std::vector<Vec2>& outline, Color c) {
  if (outline.size() < 3 || c.a <= 0) return;
  std::vector<int> idx = triangulatePolygon(outline);
  if (idx.empty()) return;
  std::vector<PaintVertex> vs;
  vs.reserve(outline.size());
  for (Vec2 p : outline) vs.push_back({p, c, {}});
  fillTriangles(vs, idx);
}

void Painter::fillTriangles(const std::vector<PaintVertex>& vertices, const std::vector<int>& indices,
                            SDL_Texture* texture) {
  if (vertices.empty() || indices.size() < 3) return;
  geometry_.clear();
  bool opaque = true;
  float x0 = vertices[0].pos.x, y0 = vertices[0].pos.y, x1 = x0, y1 = y0;
  for (const auto& v : vertices) {
    geometry_.push_back(vertex(v.pos, toSdl(v.color), v.uv));
    opaque = opaque && v.color.a8() == 255;
    x0 = std::min(x0, v.pos.x), x1 = std::max(x1, v.pos.x);
    y0 = std::min(y0, v.pos.y), y1 = std::max(y1, v.pos.y);
  }
  if (unseen(x0, y0, x1, y1)) return;
  // Opaque fills skip blending, the software renderer's slow path.
  bool noBlend = opaque && !texture;
  if (noBlend) setDrawBlend(SDL_BLENDMODE_NONE);
  // Indices left over after the last whole triangle are dropped: 8 become 6.
  targetGeometry(texture, geometry_.data(), static_cast<int>(geometry_.size()), indices.data(),
                 static_cast<int>(indices.size() / 3 * 3));
  if (noBlend) setDrawBlend(SDL_BLENDMODE_BLEND);
}

void Painter::drawLine(Vec2 a, Vec2 b, float width, Color c) { drawPolyline({a, b}, {width, width}, {c, c}); }

void Painter::drawPolyline(const std::vector<Vec2>& points, const std::vector<float>& widths,
                           const std::vector<Color>& colors, bool closed) {
  // Drop repeated points: they have no direction.
  std::vector<Vec2> p;
  std::vector<float> w;
  std::vector<Color> c;
  for (size_t i = 0; i < points.size(); ++i) {
    // Compared with the last point kept, so a run of tiny steps adds up instead of being lost:
    // with steps of 0.004 every third point is kept.
    if (!p.empty() && (points[i] - p.back()).length() < 0.01f) continue;
    p.push_back(points[i]);
    w.push_back(i < widths.size() ? widths[i] : (widths.empty() ? 1.0f : widths.back()));
    c.push_back(i < colors.size() ? colors[i] : (colors.empty() ? Color::white() : colors.back()));
  }
  // The first point is repeated at the end, so that the closing segment is drawn like the others:
  // a triangle becomes four points. If the caller already repeated it, nothing is added.
  if (closed && p.size() > 2 && (p.front() - p.back()).length() >= 0.01f) {
    p.push_back(p.front());
    w.push_back(w.front());
    c.push_back(c.front());
  }
  size_t n = p.size();
  if (n < 2) return;
  // From here on a loop has p[n - 1] at the same place as p[0], which is why the neighbour before
  // p[0] is p[n - 2]. A closed line of fewer than three distinct points is drawn as an open one.
  bool loop = closed && n > 3;
  // One strip: at each point the two edges sit along the mean of the
  // neighbouring segments' normals, stretched so the band keeps its width
  // through the bend (limited, so that a sharp turn does not spike).
  std::vector<PaintVertex> vs;
  vs.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    Vec2 dPrev, dNext;
    if (i > 0) dPrev = (p[i] - p[i - 1]).normalized();
    else if (loop) dPrev = (p[0] - p[n - 2]).normalized();
    if (i + 1 < n) dNext = (p[i + 1] - p[i]).normalized();
    else if (loop) dNext = (p[1] - p[0]).normalized();
    if (i == 0 && !loop) dPrev = dNext;
    if (i + 1 == n && !loop) dNext = dPrev;
    Vec2 nPrev{-dPrev.y, dPrev.x}, nNext{-dNext.y, dNext.x};
    Vec2 nm = (nPrev + nNext).normalized();
    // A line that turns straight back has opposite normals, whose sum has no direction; the next
    // segment's normal stands in.
    if (nm.length() < 0.5f) nm = nNext;
    // At a right angle cosHalf is about 0.707, so a width of 10 gives a half of 7.07 instead of 5.
    // The floor of 0.5 limits the stretch to twice, and lines thinner than 1 pixel are drawn as 1.
    float cosHalf = std::max(nm.dot(nNext), 0.5f);
    float half = std::max(w[i], 1.0f) * 0.5f / cosHalf;
    vs.push_back({p[i] + nm * half, c[i], {}});
    vs.push_back({p[i] - nm * half, c[i], {}});
  }
  std::vector<int> idx;
  idx.reserve((n - 1) * 6);
  for (size_t i = 0; i + 1 < n; ++i) {
    int a = static_cast<int>(i * 2);
    idx.insert(idx.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
  }
  fillTriangles(vs, idx);
  // Round the open ends of thick lines.
  if (!loop) {
    if (w.front() >= 4) fillCircle(p.front(), w.front() * 0.5f, c.front());
    if (w.back() >= 4) fillCircle(p.back(), w.back() * 0.5f, c.back());
  }
}

void Painter::strokeRect(const Rect& r, float width, Color c) {
  // Half the smaller side is the limit, so the height of the side bars does not fall below 0. Top
  // and bottom run the full width and the sides fit between them: for 100 by 50 with width 5 they
  // are 40 high, and a translucent corner is painted once.
  width = std::min({width, r.w / 2, r.h / 2});
  fillRect({r.x, r.y, r.w, width}, c);
  fillRect({r.x, r.y + r.h - width, r.w, width}, c);
  fillRect({r.x, r.y + width, width, r.h - 2 * width}, c);
  fillRect({r.x + r.w - width, r.y + width, width, r.h - 2 * width}, c);
}

// Makes a sprite's texture on first use and keeps it by sprite id. A failure is stored as null
// too, so it is logged once and callers get null from then on.
SDL_Texture* Painter::textureFor(const Sprite& sprite) {
  auto it = textures_.find(sprite.id());
  if (it != textures_.end()) return it->second;
  SDL_Surface* surf = sprite.surface();
  SDL_Texture* tex = track(SDL_CreateTextureFromSurface(target_, surf));
  if (!tex) Log::error("could not make a texture for sprite '" + sprite.name() + "': " + SDL_GetError());
  else {
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    // Painted pictures (backdrops) are drawn at up to twice their pixels on tall and big screens.
    if (paintedPicture(surf->w, surf->h)) SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
  }
  textures_[sprite.id()] = tex;
  // Pictures without a see-through pixel are copied without blending when untinted.
  bool opaque = surf->format->Amask != 0;
  // Stops at the first pixel whose alpha is not full. Pixels are read as 32-bit values, so the
  // surface must use four bytes per pixel. prepareTexture relies on the result to turn blending
  // off.
  if (opaque && SDL_LockSurface(surf) == 0) {
    for (int y = 0; y < surf->h && opaque; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surf->pixels) + y * surf->pitch);
      for (int x = 0; x < surf->w && opaque; ++x) opaque = (row[x] & surf->format->Amask) == surf->format->Amask;
    }
    SDL_UnlockSurface(surf);
  }
  if (opaque) opaque_.insert(tex);
  return tex;
}

void Painter::drawPixels(const PixelCanvas& canvas, const Rect& dst, Color tint) {
  if (tint.a <= 0 || dst.w <= 0 || dst.h <= 0) return;
  constexpr size_t kKept = 4;  // canvases of scenes gone by give their textures back
  auto it = pixelTextures_.find(canvas.id());
  if (it == pixelTextures_.end()) {
    while (pixelTextures_.size() >= kKept) {
      auto oldest = std::min_element(pixelTextures_.begin(), pixelTextures_.end(),
                                     [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
      release(oldest->second.texture);
      pixelTextures_.erase(oldest);
    }
    PixelTexture made;
    made.texture = track(SDL_CreateTexture(target_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, canvas.width(),
                                           canvas.height()));
    if (!made.texture) {
      Log::error(std::string("could not make a texture for a pixel canvas: ") + SDL_GetError());
      return;
    }
    SDL_SetTextureBlendMode(made.texture, SDL_BLENDMODE_BLEND);
    made.revision = canvas.revision() + 1;  // never uploaded yet
    it = pixelTextures_.emplace(canvas.id(), made).first;
  }
  PixelTexture& p = it->second;
  p.lastUse = ++pixelUses_;
  if (p.revision != canvas.revision()) {
    // The revision is noted after a successful upload, so a failed one is tried again at the next
    // draw.
    if (SDL_UpdateTexture(p.texture, nullptr, canvas.rgba().data(), canvas.width() * 4) != 0) {
      Log::error(std::string("could not upload a pixel canvas: ") + SDL_GetError());
      return;
    }
    p.revision = canvas.revision();
    track(p.texture);  // new pixels: a picture of its own for the frame's signature
  }
  textureColor(p.texture, tint);
  SDL_FRect box{dst.x, dst.y, dst.w, dst.h};
  targetCopy(p.texture, box);
}

void Painter::prepareTexture(SDL_Texture* tex, Color c) {
  textureColor(tex, c);
  bool solid = c.a8() == 255 && opaque_.count(tex) > 0;
  textureBlend(tex, solid ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
}

namespace {

Color multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

// Maps a point of the sprite (units from its bottom-left corner, y up) onto
// the quad given by its corners (top-left, top-right, bottom-right, bottom-left).
static Vec2 onQuad(const Vec2 q[4], Vec2 size, Vec2 local) {
  float u = size.x > 0 ? local.x / size.x : 0;
  float v = size.y > 0 ? local.y / size.y : 0;  // 0 at the bottom
  Vec2 bottom = q[3] + (q[2] - q[3]) * u;
  Vec2 top = q[0] + (q[1] - q[0]) * u;
  return bottom + (top - bottom) * v;
}

// Accepts upright and mirrored quads, with corners off by up to 0.01 pixel. A half turn comes out
// as both flips; a quarter turn is refused, because its top edge runs vertically. The box has no
// negative size, and the mirroring is told by the flags.
bool Painter::axisAligned(const Vec2 q[4], Rect& out, bool& flipX, bool& flipY) {
  constexpr float e = 0.01f;
  if (std::fabs(q[0].y - q[1].y) > e || std::fabs(q[3].y - q[2].y) > e || std::fabs(q[0].x - q[3].x) > e ||
      std::fabs(q[1].x - q[2].x) > e)
    return false;
  flipX = q[1].x < q[0].x;
  flipY = q[3].y < q[0].y;
  out = {std::min(q[0].x, q[1].x), std::min(q[0].y, q[3].y), std::fabs(q[1].x - q[0].x), std::fabs(q[3].y - q[0].y)};
  return true;
}

bool Painter::quadUnseen(const Vec2 q[4]) const {
  float x0 = q[0].x, y0 = q[0].y, x1 = x0, y1 = y0;
  for (int i = 1; i < 4; ++i) {
    x0 = std::min(x0, q[i].x), x1 = std::max(x1, q[i].x);
    y0 = std::min(y0, q[i].y), y1 = std::max(y1, q[i].y);
  }
  return unseen(x0, y0, x1, y1);
}

// Corners come as top-left, top-right, bottom-right, bottom-left of the sprite. An upright quad is
// finished by the rectangle routines, except for a polygon without a usable picture; turned quads
// go on to the triangles further down.
void Painter::drawSpriteQuad(const Sprite& sprite, const Vec2 q[4], Color tint) {
  Color c = multiply(sprite.color(), tint);
  if (c.a <= 0 || quadUnseen(q)) return;
  Vec2 size = sprite.size();
  // Upright pictures take the software renderer's fast rectangle paths.
  Rect box;
  bool fx = false, fy = false;
  if (axisAligned(q, box, fx, fy)) {
    switch (sprite.kind()) {
      case SpriteShape::Rect: fillRect(box, c); return;
      case SpriteShape::Circle: fillRoundedBox(box, box.w / 2, box.h / 2, c); return;
      case SpriteShape::RoundRect: {
        // The radius is in sprite units and becomes pixels by the box's scale on each axis: 0.25
        // on a 2 by 1 sprite shown at 200 by 100 gives 25 both ways. It is limited to half the
        // smaller side, and the 1e-4 keeps a zero size from dividing.
        float r = std::min({sprite.radius(), size.x / 2, size.y / 2});
        fillRoundedBox(box, r * box.w / std::max(size.x, 1e-4f), r * box.h / std::max(size.y, 1e-4f), c);
        return;
      }
      case SpriteShape::Gradient: {
        Color from = multiply(sprite.gradientFrom(), tint), to = multiply(sprite.gradientTo(), tint);
        bool h = sprite.horizontal();
        // A mirrored box still has a positive size, so the mirroring is done by exchanging the
        // colours when it runs along the gradient.
        if ((h && fx) || (!h && fy)) std::swap(from, to);
        fillGradientRect(box, from, to, h);
        return;
      }
      case SpriteShape::Image: {
        SDL_Texture* tex = textureFor(sprite);
        if (!tex) return;
        SDL_FRect dst{std::round(box.x), std::round(box.y), std::round(box.x + box.w) - std::round(box.x),
                      std::round(box.y + box.h) - std::round(box.y)};
        int flip = (fx ? SDL_FLIP_HORIZONTAL : 0) | (fy ? SDL_FLIP_VERTICAL : 0);
        if (scaledCopies_ && flip == 0)
          if (SDL_Texture* scaled = scaledCopy(tex, static_cast<int>(dst.w), static_cast<int>(dst.h))) tex = scaled;
        prepareTexture(tex, c);
        targetCopy(tex, dst, flip);
        return;
      }
      case SpriteShape::Polygon:
        if (shapeCache_ && drawPolygonPicture(sprite, q, c)) return;
        break;
    }
  }
  auto at = [&](Vec2 local) { return onQuad(q, size, local); };
  switch (sprite.kind()) {
    case SpriteShape::Rect: {
      std::vector<PaintVertex> vs{{q[0], c, {}}, {q[1], c, {}}, {q[2], c, {}}, {q[3], c, {}}};
      fillTriangles(vs, {0, 1, 2, 0, 2, 3});
      break;
    }
    case SpriteShape::Gradient: {
      Color from = multiply(sprite.gradientFrom(), tint), to = multiply(sprite.gradientTo(), tint);
      bool h = sprite.horizontal();
      std::vector<PaintVertex> vs{
          {q[0], from, {}}, {q[1], h ? to : from, {}}, {q[2], to, {}}, {q[3], h ? from : to, {}}};
      fillTriangles(vs, {0, 1, 2, 0, 2, 3});
      break;
    }
    case SpriteShape::Circle:
    case SpriteShape::RoundRect: {
      bool circle = sprite.kind() == SpriteShape::Circle;
      float rx = circle ? size.x / 2 : std::min({sprite.radius(), size.x / 2, size.y / 2});
      float ry = circle ? size.y / 2 : rx;
      if (shapeCache_) {
        // The size comes from the quad's edge lengths, so a shape keeps the same picture while it
        // turns. Key shape 0 stands for rounded boxes and is shared with copyRoundedBox, as the
        // picture is white and the colour is given when drawing.
        const int w = static_cast<int>(std::lround((q[1] - q[0]).length()));
        const int h = static_cast<int>(std::lround((q[3] - q[0]).length()));
        const float sx = static_cast<float>(w) / std::max(size.x, 1e-4f);
        const float sy = static_cast<float>(h) / std::max(size.y, 1e-4f);
        const ShapeKey key{0, w, h, quarterPixels(rx * sx), quarterPixels(ry * sy)};
        if (w > 0 && h > 0) {
          if (SDL_Texture* tex = shapePicture(key, [&](Painter& p) {
                p.fillRoundedBox({0, 0, static_cast<float>(w), static_cast<float>(h)}, key.rx / 4.0f, key.ry / 4.0f,
                                 Color::white());
              })) {
            copyOnQuad(tex, q, c);
            return;
          }
        }
      }
      float pxPerUnit =
          std::max((q[1] - q[0]).length() / std::max(size.x, 1e-4f), (q[3] - q[0]).length() / std::max(size.y, 1e-4f));
      int n = arcSegments(std::max(rx, ry) * pxPerUnit, circle ? 2 * kPi : kPi / 2);
      std::vector<PaintVertex> vs;
      vs.push_back({at({size.x / 2, size.y / 2}), c, {}});
      if (circle) {
        for (int i = 0; i < n; ++i) {
          float a = 2 * kPi * i / n;
          vs.push_back({at({rx + std::cos(a) * rx, ry + std::sin(a) * ry}), c, {}});
        }
      } else {
        // Corners run counterclockwise from the top right, and corner k starts at k quarter turns,
        // so the points form one unbroken outline. The inner loop includes n because an arc needs
        // both of its ends.
        const Vec2 centres[4] = {{size.x - rx, size.y - ry}, {rx, size.y - ry}, {rx, ry}, {size.x - rx, ry}};
        for (int k = 0; k < 4; ++k)
          for (int i = 0; i <= n; ++i) {
            float a = kPi / 2 * k + kPi / 2 * static_cast<float>(i) / n;
            vs.push_back({at({centres[k].x + std::cos(a) * rx, centres[k].y + std::sin(a) * ry}), c, {}});
          }
      }
      std::vector<int> idx;
      int m = static_cast<int>(vs.size()) - 1;
      // A fan around vertex 0, the centre. The modulo closes it: with m = 4 the last triangle is
      // 0, 4, 1.
      for (int i = 0; i < m; ++i) idx.insert(idx.end(), {0, 1 + i, 1 + (i + 1) % m});
      fillTriangles(vs, idx);
      break;
    }
    case SpriteShape::Polygon: {
      if (shapeCache_ && drawPolygonPicture(sprite, q, c)) break;
      std::vector<Vec2> outline;
      // Outline points are relative to the pivot, while onQuad counts from the bottom-left corner.
      // With pivot 0.5 and width 2 the shift is 1, so a point at x -1 lands at 0.
      Vec2 pivotUnits{sprite.pivot().x * size.x, sprite.pivot().y * size.y};
      for (Vec2 p : sprite.points()) outline.push_back(at(p + pivotUnits));
      fillPolygon(outline, c);
      break;
    }
    case SpriteShape::Image: {
      SDL_Texture* tex = textureFor(sprite);
      if (!tex) return;
      // The tint travels in the vertex colours, so the texture's own is set to white.
      // prepareTexture may switch blending off for an opaque picture, which would not suit a
      // translucent vertex colour, so blending is turned on again after it.
      prepareTexture(tex, Color::white());
      textureBlend(tex, SDL_BLENDMODE_BLEND);
      std::vector<PaintVertex> vs{{q[0], c, {0, 0}}, {q[1], c, {1, 0}}, {q[2], c, {1, 1}}, {q[3], c, {0, 1}}};
      fillTriangles(vs, {0, 1, 2, 0, 2, 3}, tex);
      break;
    }
  }
}

void Painter::drawSprite(const Sprite& sprite, const Rect& dst, Color tint, bool flipX, bool flipY) {
  float x0 = dst.x, x1 = dst.x + dst.w, y0 = dst.y, y1 = dst.y + dst.h;
  if (flipX) std::swap(x0, x1);
  if (flipY) std::swap(y0, y1);
  const Vec2 q[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  drawSpriteQuad(sprite, q, tint);
}

void Painter::drawTiledQuad(const Sprite& sprite, const Vec2 q[4], Vec2 tiling, Vec2 offset, Color tint) {
  if (quadUnseen(q)) return;
  SDL_Texture* tex = textureFor(sprite);
  if (!tex) return;
  Color c = tint;
  if (sprite.kind() != SpriteShape::Image) c = Color{tint.r, tint.g, tint.b, tint.a};
  // The sign of the tiling is ignored. The lower limit keeps the divisions below from hitting 0,
  // and the upper one bounds the pieces to 257 each way.
  tiling.x = std::clamp(std::fabs(tiling.x), 1e-3f, 256.0f);
  tiling.y = std::clamp(std::fabs(tiling.y), 1e-3f, 256.0f);
  // Texture coordinates over the quad: s runs from u0 to u0 + tiling.x left
  // to right, t from v0 to v0 + tiling.y bottom to top. Each whole cell of
  // the picture becomes its own piece, so that the wrap needs no repeat mode.
  const float uMax = 1 - 0.5f / static_cast<float>(std::max(sprite.pixelWidth(), 1));
  const float vMax = 1 - 0.5f / static_cast<float>(std::max(sprite.pixelHeight(), 1));
  float u0 = offset.x, v0 = offset.y;
  float u1 = u0 + tiling.x, v1 = v0 + tiling.y;
  // Corners land on whole pixels: the pieces then meet without a hairline
  // gap between them in the software rasteriser.
  auto pointAt = [&](float fx, float fy) {  // fx, fy in 0..1 over the quad, fy up
    Vec2 bottom = q[3] + (q[2] - q[3]) * fx;
    Vec2 top = q[0] + (q[1] - q[0]) * fx;
    Vec2 p = bottom + (top - bottom) * fy;
    return Vec2{std::round(p.x), std::round(p.y)};
  };
  prepareTexture(tex, Color::white());
  textureBlend(tex, SDL_BLENDMODE_BLEND);
  Rect box;
  bool fx = false, fy = false;
  if (axisAligned(q, box, fx, fy)) {
    // Upright: whole copies of the picture, cut to the quad by the clip.
    const SDL_Rect oldClip{clip_[0], clip_[1], clip_[2], clip_[3]};
    const bool clipped = clipOn_;
    SDL_Rect quadRect{static_cast<int>(std::lround(box.x)), static_cast<int>(std::lround(box.y)), 0, 0};
    quadRect.w = static_cast<int>(std::lround(box.x + box.w)) - quadRect.x;
    quadRect.h = static_cast<int>(std::lround(box.y + box.h)) - quadRect.y;
    SDL_Rect clip = quadRect;
    // The clip has not been changed yet, so an empty overlap can simply return. Past this point
    // the old clip must be put back before leaving.
    if (clipped && !SDL_IntersectRect(&quadRect, &oldClip, &clip)) return;
    targetClip(&clip);
    prepareTexture(tex, c);
    float cellW = box.w / tiling.x, cellH = box.h / tiling.y;
    int flip = (fx ? SDL_FLIP_HORIZONTAL : 0) | (fy ? SDL_FLIP_VERTICAL : 0);
    // Copies start at the whole cell at or before the offset. With offset 0.25, tiling 2 and a box
    // 200 wide, cells 0, 1 and 2 are drawn at -25, 75 and 175 from the box's left, each 100 wide,
    // and the clip cuts the ends to 0 and 200.
    for (float ca = std::floor(u0); ca < u1; ca += 1) {
      // Where this copy's left edge falls (mirrored quads run right to left).
      float left = (ca - u0) * cellW;
      float x = fx ? box.x + box.w - left - cellW : box.x + left;
      for (float cb = std::floor(v0); cb < v1; cb += 1) {
        float bottom = (cb - v0) * cellH;
        float y = fy ? box.y + bottom : box.y + box.h - bottom - cellH;
        SDL_FRect dst{std::round(x), std::round(y), std::round(x + cellW) - std::round(x),
                      std::round(y + cellH) - std::round(y)};
        SDL_Texture* scaled =
            scaledCopies_ && flip == 0 ? scaledCopy(tex, static_cast<int>(dst.w), static_cast<int>(dst.h)) : nullptr;
        if (scaled) prepareTexture(scaled, c);
        targetCopy(scaled ? scaled : tex, dst, flip);
      }
    }
    targetClip(clipped ? &oldClip : nullptr);
    return;
  }
  std::vector<PaintVertex> vs;
  std::vector<int> idx;
  // Here the pieces are cut by arithmetic, since a clip rectangle cannot follow a turned quad.
  // With offset 0.25 and tiling 2 the first piece runs from 0.25 to 1 and covers 0 to 0.375 of the
  // quad's width; slivers up to 1e-6 are left out.
  for (float ca = std::floor(u0); ca < u1; ca += 1) {
    float sa = std::max(u0, ca), sb = std::min(u1, ca + 1);
    if (sb - sa <= 1e-6f) continue;
    for (float cb = std::floor(v0); cb < v1; cb += 1) {
      float ta = std::max(v0, cb), tb = std::min(v1, cb + 1);
      if (tb - ta <= 1e-6f) continue;
      float fx0 = (sa - u0) / tiling.x, fx1 = (sb - u0) / tiling.x;
      float fy0 = (ta - v0) / tiling.y, fy1 = (tb - v0) / tiling.y;
      // Kept half a texel inside the picture: a coordinate of exactly 1
      // would sample one past the last column and leave a seam.
      float tu0 = std::max(sa - ca, 0.0f), tu1 = std::min(sb - ca, uMax);
      // Pictures store rows from the top: texture t = 1 is row 0.
      float tv0 = std::min(1 - (ta - cb), vMax), tv1 = std::max(1 - (tb - cb), 0.0f);
      int base = static_cast<int>(vs.size());
      vs.push_back({pointAt(fx0, fy1), c, {tu0, tv1}});
      vs.push_back({pointAt(fx1, fy1), c, {tu1, tv1}});
      vs.push_back({pointAt(fx1, fy0), c, {tu1, tv0}});
      vs.push_back({pointAt(fx0, fy0), c, {tu0, tv0}});
      idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
  }
  fillTriangles(vs, idx, tex);
}

size_t Painter::ShapeKeyHash::operator()(const ShapeKey& k) const {
  size_t h = std::hash<uint64_t>()(k.shape);
  for (int v : {k.w, k.h, k.rx, k.ry}) h = h * 1000003u ^ std::hash<int>()(v);
  return h;
}

// Turning it off also empties it. The textures go through release(), so those a recorded list may
// still name are kept for its replay.
void Painter::setShapeCache(bool on) {
  shapeCache_ = on;
  if (on) return;
  for (auto& [key, picture] : shapes_) release(picture.texture);
  shapes_.clear();
  shapesSeen_.clear();
  shapeBytes_ = 0;
}

// Returns tex resized to w by h, or null when the caller is to stretch tex itself: the size
// already fits, is empty or too big, is asked for the first time, or finds no room. Waiting for
// the second request keeps a picture that changes size each frame from making a texture per frame.
SDL_Texture* Painter::scaledCopy(SDL_Texture* tex, int w, int h) {
  int tw = 0, th = 0;
  if (SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th) != 0 || (tw == w && th == h)) return nullptr;
  const ShapeKey key{serialOf(tex), w, h, -1, -1};
  auto it = scaled_.find(key);
  if (it != scaled_.end()) {
    it->second.lastUsed = frameTexts_;
    return it->second.texture;
  }
  const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
  if (w <= 0 || h <= 0 || bytes > kScaledCopyBudget / 2) return nullptr;
  if (scaledSeen_.size() >= kShapesSeenLimit) scaledSeen_.clear();
  if (scaledSeen_.insert(key).second) return nullptr;  // first time at this size
  while (scaledBytes_ + bytes > kScaledCopyBudget) {
    auto oldest = scaled_.end();
    for (auto i = scaled_.begin(); i != scaled_.end(); ++i)
      if (oldest == scaled_.end() || i->second.lastUsed < oldest->second.lastUsed) oldest = i;
    // An entry used in this frame may be needed again before it ends, so if even the oldest is
    // that fresh, the caller stretches instead.
    if (oldest == scaled_.end() || oldest->second.lastUsed == frameTexts_) return nullptr;
    // opaque_ goes by address, and a later texture may get the same one; a stale entry would draw
    // it without blending.
    opaque_.erase(oldest->second.texture);
    release(oldest->second.texture);
    scaledBytes_ -= oldest->second.bytes;
    scaled_.erase(oldest);
  }
  // Stretched by the target itself, whole and unblended, so that its pixels
  // are the ones a stretched copy of the whole picture would give.
  SDL_Texture* out = SDL_CreateTexture(target_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!out) return nullptr;
  // The source's colour, alpha and blending are saved, set to neutral for the copy and put back,
  // as the caller may already have set them. This runs on the renderer at once, even while
  // recording, because the list needs the finished texture.
  Uint8 r = 255, g = 255, b = 255, a = 255;
  SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
  SDL_GetTextureColorMod(tex, &r, &g, &b);
  SDL_GetTextureAlphaMod(tex, &a);
  SDL_GetTextureBlendMode(tex, &mode);
  SDL_Texture* before = SDL_GetRenderTarget(target_);
  bool made = SDL_SetRenderTarget(target_, out) == 0;
  if (made) {
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
    made = SDL_RenderCopy(target_, tex, nullptr, nullptr) == 0;
    SDL_RenderFlush(target_);
    SDL_SetRenderTarget(target_, before);
    SDL_SetTextureColorMod(tex, r, g, b);
    SDL_SetTextureAlphaMod(tex, a);
    SDL_SetTextureBlendMode(tex, mode);
  }
  if (!made) {
    SDL_DestroyTexture(out);
    return nullptr;
  }
  track(out);
  if (opaque_.count(tex)) opaque_.insert(out);
  scaled_[key] = {out, bytes, frameTexts_};
  scaledBytes_ += bytes;
  return out;
}

void Painter::setScaledCopies(bool on) {
  scaledCopies_ = on;
  if (on) return;
  for (auto& [key, picture] : scaled_) {
    opaque_.erase(picture.texture);
    release(picture.texture);
  }
  scaled_.clear();
  scaledSeen_.clear();
  scaledBytes_ = 0;
}

Painter::ShapeCacheStats Painter::shapeCacheStats() const { return {shapes_.size(), shapeBytes_, shapesMade_}; }

bool Painter::makeRoom(size_t bytes) {
  while (shapeBytes_ + bytes > kShapeCacheBudget) {
    // The least recently drawn picture goes, unless it was drawn this very
    // frame: then the new shape is filled directly rather than evicting
    // what the frame still shows.
    auto oldest = shapes_.end();
    for (auto it = shapes_.begin(); it != shapes_.end(); ++it)
      if (oldest == shapes_.end() || it->second.lastUsed < oldest->second.lastUsed) oldest = it;
    if (oldest == shapes_.end() || oldest->second.lastUsed == frameTexts_) return false;
    release(oldest->second.texture);
    shapeBytes_ -= oldest->second.bytes;
    shapes_.erase(oldest);
  }
  return true;
}

template <typename Draw>
SDL_Texture* Painter::shapePicture(const ShapeKey& key, Draw&& draw) {
  // There are three outcomes: a stored picture, freshly marked as used; null, and the caller fills
  // the shape itself; or a new picture made by draw. The first request for a size gives null, so
  // shapes that grow or shrink each frame do not fill the cache.
  auto it = shapes_.find(key);
  if (it != shapes_.end()) {
    it->second.lastUsed = frameTexts_;
    return it->second.texture;
  }
  const size_t bytes = static_cast<size_t>(key.w) * static_cast<size_t>(key.h) * 4;
  if (key.w <= 0 || key.h <= 0 || bytes > kShapePictureLimit) return nullptr;
  if (shapesSeen_.size() >= kShapesSeenLimit) shapesSeen_.clear();
  if (shapesSeen_.insert(key).second) return nullptr;  // first time at this size
  if (!makeRoom(bytes)) return nullptr;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, key.w, key.h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return nullptr;
  if (SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface)) {
    {
      // This painter ends with the inner block, before its renderer is destroyed, because its
      // destructor may still give back textures made for that renderer. Being on a software
      // renderer it starts without a shape cache, so draw fills directly instead of coming back
      // here.
      Painter raster(r);
      draw(raster);
    }
    SDL_RenderFlush(r);
    SDL_DestroyRenderer(r);
  }
  SDL_Texture* tex = track(SDL_CreateTextureFromSurface(target_, surface));
  SDL_FreeSurface(surface);
  if (!tex) return nullptr;
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  shapes_[key] = {tex, bytes, frameTexts_};
  shapeBytes_ += bytes;
  ++shapesMade_;
  return tex;
}

bool Painter::copyRoundedBox(const Rect& r, float rx, float ry, Color c) {
  if (rx <= 0 && ry <= 0) return false;  // a plain rectangle is one fill already
  const int x0 = static_cast<int>(std::lround(r.x)), x1 = static_cast<int>(std::lround(r.x + r.w));
  const int y0 = static_cast<int>(std::lround(r.y)), y1 = static_cast<int>(std::lround(r.y + r.h));
  // The size is taken from rounded edges and the radii are read back from the key, so boxes that
  // share the key get identical pixels. The picture is white, and one serves all colours.
  const ShapeKey key{0, x1 - x0, y1 - y0, quarterPixels(rx), quarterPixels(ry)};
  SDL_Texture* tex = shapePicture(key, [&](Painter& p) {
    p.fillRoundedBox({0, 0, static_cast<float>(key.w), static_cast<float>(key.h)}, key.rx / 4.0f, key.ry / 4.0f,
                     Color::white());
  });
  if (!tex) return false;
  textureColor(tex, c);
  const SDL_FRect dst{static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(key.w),
                      static_cast<float>(key.h)};
  targetCopy(tex, dst);
  return true;
}

void Painter::copyOnQuad(SDL_Texture* tex, const Vec2 q[4], Color c) {
  textureColor(tex, Color::white());
  fillTriangles({{q[0], c, {0, 0}}, {q[1], c, {1, 0}}, {q[2], c, {1, 1}}, {q[3], c, {0, 1}}}, {0, 1, 2, 0, 2, 3}, tex);
}

bool Painter::drawPolygonPicture(const Sprite& sprite, const Vec2 q[4], Color c) {
  const Vec2 size = sprite.size();
  if (size.x <= 0 || size.y <= 0 || sprite.points().size() < 3) return false;
  const int w = static_cast<int>(std::lround((q[1] - q[0]).length()));
  const int h = static_cast<int>(std::lround((q[3] - q[0]).length()));
  // The picture holds the sprite's box; an outline reaching outside it is filled directly.
  const Vec2 pivotUnits{sprite.pivot().x * size.x, sprite.pivot().y * size.y};
  constexpr float e = 1e-3f;
  for (Vec2 p : sprite.points()) {
    Vec2 l = p + pivotUnits;
    if (l.x < -e || l.y < -e || l.x > size.x + e || l.y > size.y + e) return false;
  }
  const ShapeKey key{sprite.id(), w, h, 0, 0};
  SDL_Texture* tex = shapePicture(key, [&](Painter& p) {
    std::vector<Vec2> outline;
    for (Vec2 pt : sprite.points()) {
      Vec2 l = pt + pivotUnits;
      // Sprite units go up from the bottom, picture rows down from the top. On a 2 by 1 sprite at
      // 200 by 100 pixels the point (0.5, 0.25) becomes (50, 75).
      outline.push_back({l.x / size.x * static_cast<float>(w), (1 - l.y / size.y) * static_cast<float>(h)});
    }
    p.fillPolygon(outline, Color::white());
  });
  if (!tex) return false;
  Rect box;
  bool fx = false, fy = false;
  if (axisAligned(q, box, fx, fy)) {
    textureColor(tex, c);
    const SDL_FRect dst{static_cast<float>(std::lround(box.x)), static_cast<float>(std::lround(box.y)),
                        static_cast<float>(w), static_cast<float>(h)};
    int flip = (fx ? SDL_FLIP_HORIZONTAL : 0) | (fy ? SDL_FLIP_VERTICAL : 0);
    targetCopy(tex, dst, flip);
  } else {
    copyOnQuad(tex, q, c);
  }
  return true;
}

Painter::Font* Painter::font(int px, bool bold) {
  // Size and weight share one number: 16 regular is 32, 16 bold is 33.
  int key = px * 2 + (bold ? 1 : 0);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second.get();
  auto f = std::make_unique<Font>();
  auto path = findFont(bold);
  if (path.empty()) {
    Log::error("the DejaVu Sans font is not installed; texts are not drawn");
  } else {
    f->font = TTF_OpenFont(path.string().c_str(), px);
    if (!f->font) Log::error("could not open " + path.string() + ": " + TTF_GetError());
  }
  Font* raw = f.get();
  // A font that failed to open is stored too, so the error is logged once per size and weight;
  // callers must test its font pointer for null.
  fonts_[key] = std::move(f);
  return raw;
}

// The width and height are written when a texture is returned and left alone when the result is
// null.
SDL_Texture* Painter::textTexture(const std::string& line, int px, bool bold, int* w, int* h) {
  std::string key = std::to_string(px) + (bold ? "b:" : ":") + line;
  auto it = texts_.find(key);
  if (it != texts_.end()) {
    it->second->lastUsed = frameTexts_;
    *w = it->second->w;
    *h = it->second->h;
    return it->second->texture;
  }
  Font* f = font(px, bold);
  if (!f->font) return nullptr;
  // Drawn white once; the colour is applied when drawing, so a fading text
  // reuses the same texture.
  SDL_Surface* s = TTF_RenderUTF8_Blended(f->font, line.c_str(), SDL_Color{255, 255, 255, 255});
  if (!s) return nullptr;
  auto entry = std::make_unique<CachedText>();
  entry->owner = this;
  entry->texture = track(SDL_CreateTextureFromSurface(target_, s));
  entry->w = s->w;
  entry->h = s->h;
  entry->lastUsed = frameTexts_;
  SDL_FreeSurface(s);
  if (!entry->texture) return nullptr;
  SDL_SetTextureBlendMode(entry->texture, SDL_BLENDMODE_BLEND);
  // Pruning comes before the new entry is stored, so the text about to be drawn is not thrown out.
  // In frame 13 an entry last used in frame 10 goes and one from frame 11 stays. Textures dropped
  // here pass through release(), so copies already recorded can still be replayed.
  if (texts_.size() >= kTextCacheLimit) {
    // Forget texts not drawn in the last few frames (counters, timers).
    for (auto i = texts_.begin(); i != texts_.end();)
      i = (frameTexts_ - i->second->lastUsed > 2) ? texts_.erase(i) : std::next(i);
    // A screen full of ever-new texts must not grow the cache without end.
    if (texts_.size() >= kTextCacheLimit) texts_.clear();
  }
  *w = entry->w;
  *h = entry->h;
  SDL_Texture* t = entry->texture;
  texts_[key] = std::move(entry);
  return t;
}

Vec2 Painter::measureText(const std::string& text, float size, bool bold) {
  // Sizes are whole pixels, at least 1. An empty text has width 0 but a full line's height.
  int px = std::max(1, static_cast<int>(std::lround(size)));
  Font* f = font(px, bold);
  if (!f->font) return {};
  int w = 0, h = 0;
  if (!text.empty()) TTF_SizeUTF8(f->font, text.c_str(), &w, &h);
  return {static_cast<float>(w), static_cast<float>(std::max(h, TTF_FontLineSkip(f->font)))};
}

std::vector<std::string> Painter::wrapText(const std::string& text, float size, float width, bool bold) {
  std::vector<std::string> lines;
  size_t start = 0;
  // A newline ends a paragraph, and a paragraph gives at least one line, so "a", two newlines and
  // "b" make three lines, the middle one empty.
  while (true) {
    size_t nl = text.find('\n', start);
    std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    std::string current;
    size_t pos = 0;
    while (pos <= para.size()) {
      size_t sp = para.find(' ', pos);
      std::string word = para.substr(pos, sp == std::string::npos ? std::string::npos : sp - pos);
      // Words are added while the line still fits. A single word wider than the box is kept whole
      // on a line of its own, and spaces at the start of a paragraph disappear.
      std::string trial = current.empty() ? word : current + " " + word;
      if (!current.empty() && measureText(trial, size, bold).x > width) {
        lines.push_back(current);
        current = word;
      } else {
        current = trial;
      }
      if (sp == std::string::npos) break;
      pos = sp + 1;
    }
    lines.push_back(current);
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

// Returns the width of the widest line and the height of all lines in pixels, hidden lines
// included. An empty text, an invisible colour or a missing font gives 0 by 0.
Vec2 Painter::drawText(const std::string& text, const Rect& box, const TextStyle& style) {
  if (text.empty() || style.color.a <= 0) return {};
  int px = std::max(1, static_cast<int>(std::lround(style.size)));
  Font* f = font(px, style.bold);
  if (!f->font) return {};
  std::vector<std::string> lines;
  if (style.wrap && box.w > 0) {
    // Breaking a text measures it word by word; a text shown frame after
    // frame in the same box breaks the same way each time.
    std::string key = std::to_string(px) + (style.bold ? "b" : "") + ":" + std::to_string(box.w) + ":" + text;
    auto it = wrapped_.find(key);
    if (it == wrapped_.end()) {
      if (wrapped_.size() >= kTextCacheLimit) wrapped_.clear();
      it = wrapped_.emplace(std::move(key), wrapText(text, static_cast<float>(px), box.w, style.bold)).first;
    }
    lines = it->second;
  } else {
    size_t start = 0;
    while (true) {
      size_t nl = text.find('\n', start);
      lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
      if (nl == std::string::npos) break;
      start = nl + 1;
    }
  }
  float lineH = static_cast<float>(TTF_FontLineSkip(f->font));
  float totalH = lineH * static_cast<float>(lines.size());
  // The alignment runs from 0 for the top to 1 for the bottom: two lines of 20 in a box 100 high
  // at 0.5 start 30 below its top. With a text taller than the box the free space is negative, so
  // at 0.5 it sticks out equally above and below.
  float y = box.y + (box.h - totalH) * style.align.y;
  float maxW = 0;
  for (const auto& line : lines) {
    int w = 0, h = 0;
    // A line out of sight is neither made into a picture nor drawn; its
    // width still counts in what is reported.
    // (Only rows count: a line may reach out of its box sideways.)
    const bool hidden = unseen(visible_.x, y, visible_.x, y + lineH);
    SDL_Texture* tex = line.empty() || hidden ? nullptr : textTexture(line, px, style.bold, &w, &h);
    if (hidden && !line.empty()) maxW = std::max(maxW, measureText(line, static_cast<float>(px), style.bold).x);
    if (tex) {
      float x = box.x + (box.w - static_cast<float>(w)) * style.align.x;
      textureColor(tex, style.color);
      SDL_FRect dst{std::round(x), std::round(y), static_cast<float>(w), static_cast<float>(h)};
      targetCopy(tex, dst);
      maxW = std::max(maxW, static_cast<float>(w));
    }
    y += lineH;
  }
  return {maxW, totalH};
}

}  // namespace engine
