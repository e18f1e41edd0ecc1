// The drawing surface: fills shapes, images and text in pixels (origin at the
// top-left, y down) on whatever target the drawing subsystem has (the window
// or an offscreen picture). The world renderers and the UI both draw through it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/math.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_Rect;
struct SDL_Vertex;
struct SDL_FRect;

namespace engine {

class DrawList;
class PixelJob;
class PixelCanvas;
class Sprite;

struct PaintVertex {
  Vec2 pos;  // pixels
  Color color;
  Vec2 uv;  // texture coordinates, 0..1 (ignored without a texture)
};

// How a text is laid out in its box. `align` is where the text sits in the
// box: (0, 0) top-left, (0.5, 0.5) centred, (1, 1) bottom-right.
struct TextStyle {
  float size = 14;  // font size in pixels
  Color color = Color::black();
  Vec2 align{0, 0};
  bool bold = false;
  bool wrap = true;  // break lines at spaces to fit the box width
};

class Painter {
public:
  // Draws on `target`; the painter does not own it.
  explicit Painter(SDL_Renderer* target);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  SDL_Renderer* target() const { return target_; }
  // The picture a software target draws into, for drawing that writes its
  // pixels directly (the shaded solids); null where the pixels are not ours
  // to write (a window).
  void setPixels(SDL_Surface* pixels) { pixels_ = pixels; }
  SDL_Surface* pixels() const { return pixels_; }
  // Carries out the drawing asked of the target so far, so that the
  // picture's pixels can be written after it.
  void flush();
  // Runs `job` on the picture's pixels at this point of the drawing: at
  // once, or at its place when a kept frame is replayed (the job must live
  // until then). `content` stands for what it writes, in the signature.
  void drawPixels(const PixelJob& job, uint64_t content);
  // Counts the recordings begun, so that drawing kept for one frame can
  // tell when a new frame starts.
  uint64_t recordingNumber() const { return recordings_; }
  // Where drawing can show now, in pixels: the clip within the target.
  const Rect& visible() const { return visible_; }
  int width() const;
  int height() const;

  void clear(Color c);
  // Sets every pixel of a rectangle to `c` (no blending).
  void clearRect(const Rect& r, Color c);
  // Limits drawing to a rectangle until clearClip().
  void setClip(const Rect& r);
  void clearClip();

  void fillRect(const Rect& r, Color c);
  void fillRoundRect(const Rect& r, float radius, Color c);
  // Colours at the top and bottom (vertical) or left and right edges.
  void fillGradientRect(const Rect& r, Color from, Color to, bool horizontal = false);
  void fillCircle(Vec2 centre, float radius, Color c);
  // A simple outline, convex or not, either winding.
  void fillPolygon(const std::vector<Vec2>& outline, Color c);
  // Triangles given by index triples into `vertices`.
  void fillTriangles(const std::vector<PaintVertex>& vertices, const std::vector<int>& indices,
                     SDL_Texture* texture = nullptr);
  void drawLine(Vec2 a, Vec2 b, float width, Color c);
  // A thick line through `points` with round joints, width and colour per point.
  void drawPolyline(const std::vector<Vec2>& points, const std::vector<float>& widths, const std::vector<Color>& colors,
                    bool closed = false);
  // Outline of a rectangle, `width` pixels thick, inside it.
  void strokeRect(const Rect& r, float width, Color c);

  // A sprite stretched over `dst`, tinted, optionally mirrored.
  void drawSprite(const Sprite& sprite, const Rect& dst, Color tint = Color::white(), bool flipX = false,
                  bool flipY = false);
  // A sprite mapped onto any four corners (top-left, top-right, bottom-right,
  // bottom-left of the picture), for rotated world sprites.
  void drawSpriteQuad(const Sprite& sprite, const Vec2 corners[4], Color tint = Color::white());
  // A sprite's picture repeated over the quad, `tiling` times across, shifted
  // by `offset` (in picture widths; wraps).
  void drawTiledQuad(const Sprite& sprite, const Vec2 corners[4], Vec2 tiling, Vec2 offset,
                     Color tint = Color::white());

  // A pixel canvas stretched over `dst`, tinted; its texture is uploaded
  // again only when the canvas has changed since it was last drawn.
  void drawPixels(const PixelCanvas& canvas, const Rect& dst, Color tint = Color::white());

  // Text in DejaVu Sans inside `box`; returns the pixel size of what was drawn.
  Vec2 drawText(const std::string& text, const Rect& box, const TextStyle& style);
  // Size in pixels of one line of text (no wrapping).
  Vec2 measureText(const std::string& text, float size, bool bold = false);
  // Lines a text would break into inside `width` pixels.
  std::vector<std::string> wrapText(const std::string& text, float size, float width, bool bold = false);

  // The texture for a sprite's picture on this target (made once, kept).
  SDL_Texture* textureFor(const Sprite& sprite);

  // Rounded boxes, circles and polygon sprites drawn from a picture of the
  // shape made once per pixel size and kept, and gradients drawn as one
  // shaded quad. On by default on accelerated targets, where one copy costs
  // far less than the many small fills that make the shape; off on software
  // targets, whose fills are the cheaper path. A size is made into a picture
  // the second time it is drawn, so a shape whose size changes every frame
  // is never pictured; the pictures share a memory budget, least recently
  // drawn given up first.
  void setShapeCache(bool on);
  bool shapeCache() const { return shapeCache_; }
  struct ShapeCacheStats {
    size_t pictures = 0;  // kept now
    size_t bytes = 0;     // their pixels
    size_t made = 0;      // made since the painter was, given up ones included
  };
  ShapeCacheStats shapeCacheStats() const;
  static constexpr size_t kShapeCacheBudget = 24u << 20;

  // Pictures drawn stretched are copied from a copy of them made at that
  // size (once it is drawn a second time; least recently drawn given up
  // first past a budget): a copy of the same size is the software
  // renderer's fast path, and cut by a clip it gives the same pixels as
  // drawn whole. Off by default; the software window path turns it on.
  void setScaledCopies(bool on);
  bool scaledCopies() const { return scaledCopies_; }
  size_t scaledCopyBytes() const { return scaledBytes_; }
  static constexpr size_t kScaledCopyBudget = 32u << 20;

  // Recorded shapes in a row that are drawn alike go to the target as one
  // call (each call costs a rasteriser on the processor far more than its
  // triangles). On by default on accelerated targets: SDL's software
  // renderer draws triangle pairs that make a box as a box, and a merged
  // call could pair them differently.
  void setMergedRuns(bool on) { merged_ = on; }
  bool mergedRuns() const { return merged_; }

  // Between these two, what is drawn is kept instead of made on the target;
  // `endRecording` gives the frame's signature (equal for frames that would
  // look the same) and keeps the calls until the next recording starts, so
  // that they can be made once or again with `replayRecording`.
  void beginRecording();
  uint64_t endRecording();
  // Returns the calls made on the target.
  size_t replayRecording();
  // Says that the target now shows the frame last recorded. Until the next
  // one is, the frame before it is kept (never drawn again, only compared)
  // so that a target that keeps its pixels can be drawn where they change.
  void markShown() { listShown_ = true; }
  // Where the frame last recorded differs from the one marked shown before
  // it (see DrawList::changedAreas); false: everywhere.
  bool recordedChanges(std::vector<SDL_Rect>& areas) const;
  // Draws the frame last recorded inside these areas only; returns the calls made.
  size_t replayRecordingIn(const std::vector<SDL_Rect>& areas);
  bool recording() const { return recording_; }
  // Draw calls of the kept frame, and the pixels they reach (bounding boxes
  // within the clip), blended and written straight.
  size_t recordedDrawCalls() const;
  struct Coverage {
    double blended = 0, opaque = 0;
  };
  Coverage recordedCoverage() const;

private:
  struct Font;
  struct CachedText;
  // A shape's picture: `shape` is 0 for rounded boxes (then `rx`, `ry` are
  // the corner radii in quarter pixels) or the polygon sprite's id.
  struct ShapeKey {
    uint64_t shape = 0;
    int w = 0, h = 0, rx = 0, ry = 0;
    bool operator==(const ShapeKey&) const = default;
  };
  struct ShapeKeyHash {
    size_t operator()(const ShapeKey& k) const;
  };
  struct ShapePicture {
    SDL_Texture* texture = nullptr;
    size_t bytes = 0;
    int lastUsed = 0;
  };
  // The kept picture for `key`, made by `draw` (white, opaque, on a
  // transparent picture of the key's size) when it is due; null when the
  // shape is to be filled directly this time.
  template <typename Draw>
  SDL_Texture* shapePicture(const ShapeKey& key, Draw&& draw);
  bool makeRoom(size_t bytes);
  // A rounded box from its picture; false when it is to be filled directly.
  bool copyRoundedBox(const Rect& r, float rx, float ry, Color c);
  // A shape's picture stretched over a quad (top-left, top-right, bottom-right, bottom-left).
  void copyOnQuad(SDL_Texture* tex, const Vec2 q[4], Color c);
  bool drawPolygonPicture(const Sprite& sprite, const Vec2 q[4], Color c);
  // `tex` stretched to w x h, kept; null when it is to be stretched as it is drawn.
  SDL_Texture* scaledCopy(SDL_Texture* tex, int w, int h);
  Font* font(int px, bool bold);
  // Colour and alpha for the next copy, blending only when something shows through.
  void prepareTexture(SDL_Texture* tex, Color c);
  void fillRoundedBox(const Rect& r, float rx, float ry, Color c);
  // An axis-aligned quad as a pixel rectangle (false when it is turned).
  static bool axisAligned(const Vec2 q[4], Rect& out, bool& flipX, bool& flipY);
  SDL_Texture* textTexture(const std::string& line, int px, bool bold, int* w, int* h);
  // Whether a box of pixels lies wholly outside what can show (the clip, or
  // the target): such draws are skipped, each one costing a draw call.
  bool unseen(float x0, float y0, float x1, float y1) const;
  bool quadUnseen(const Vec2 q[4]) const;
  void resetVisible();

  // Every call on the target goes through these: made at once, or kept
  // while recording. Blend modes and flips are SDL's values.
  void setDrawColor(Color c);
  void setDrawBlend(int mode);
  void targetClear();
  void targetClip(const SDL_Rect* r);
  void targetFillRect(const SDL_Rect& r);
  void targetFillRectF(const SDL_FRect& r);
  void targetFillRects(const SDL_Rect* rects, int count);
  void targetGeometry(SDL_Texture* tex, const SDL_Vertex* vertices, int vertexCount, const int* indices,
                      int indexCount);
  void targetCopy(SDL_Texture* tex, const SDL_FRect& dst, int flip = 0);
  void textureColor(SDL_Texture* tex, Color c);
  void textureBlend(SDL_Texture* tex, int mode);
  // A texture the painter made, named in recordings by a serial of its own.
  SDL_Texture* track(SDL_Texture* tex);
  uint64_t serialOf(SDL_Texture* tex) const;
  // Given up: destroyed at once, or once no kept frame can draw it.
  void release(SDL_Texture* tex);
  void releaseDoomed();

  SDL_Renderer* target_;
  SDL_Surface* pixels_ = nullptr;
  std::unique_ptr<DrawList> list_;
  std::unique_ptr<DrawList> shown_;  // the frame on the target before `list_`'s
  bool listShown_ = false;           // the target shows `list_`'s frame
  bool recording_ = false;
  uint64_t recordings_ = 0;
  std::unordered_map<SDL_Texture*, uint64_t> serials_;
  uint64_t nextSerial_ = 1;
  std::vector<SDL_Texture*> doomed_;
  // The clip as last set (tiled copies narrow it for a while).
  bool clipOn_ = false;
  int clip_[4] = {0, 0, 0, 0};
  std::unordered_map<uint64_t, SDL_Texture*> textures_;  // by Sprite::id()
  struct PixelTexture {
    SDL_Texture* texture = nullptr;
    uint64_t revision = 0;
    int64_t lastUse = 0;
  };
  std::unordered_map<uint64_t, PixelTexture> pixelTextures_;  // by PixelCanvas::id()
  int64_t pixelUses_ = 0;
  std::unordered_map<int, std::unique_ptr<Font>> fonts_;
  std::unordered_map<std::string, std::unique_ptr<CachedText>> texts_;
  int frameTexts_ = 0;  // frames drawn (counted at each clear)
  Rect visible_;        // where drawing can show, in pixels
  bool shapeCache_ = false;
  std::unordered_map<ShapeKey, ShapePicture, ShapeKeyHash> shapes_;
  std::unordered_set<ShapeKey, ShapeKeyHash> shapesSeen_;
  size_t shapeBytes_ = 0;
  size_t shapesMade_ = 0;
  bool scaledCopies_ = false;
  std::unordered_map<ShapeKey, ShapePicture, ShapeKeyHash> scaled_;
  std::unordered_set<ShapeKey, ShapeKeyHash> scaledSeen_;
  size_t scaledBytes_ = 0;
  std::unordered_map<std::string, std::vector<std::string>> wrapped_;
  std::unordered_set<SDL_Texture*> opaque_;
  bool merged_ = false;
  std::vector<SDL_Rect> rows_;
  std::vector<SDL_Vertex> geometry_;
};

}  // namespace engine
