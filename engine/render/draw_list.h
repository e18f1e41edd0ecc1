// The SDL calls of one frame, kept instead of made at once. The drawing
// subsystem records a frame, compares its signature with the frame last
// shown and makes the calls only when they differ: a screen that sits still
// then costs the rasteriser nothing. Textures are named in the signature by
// a serial the painter gives each picture it makes (and makes anew when it
// uploads new pixels into one), so a texture freed and another made at the
// same address are never taken for each other.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace engine {

// Work that writes straight into a software picture's pixels (the 3D
// solids). Kept in a frame like any call and run at its place, after SDL
// has drawn everything before it.
class PixelJob {
public:
  virtual ~PixelJob() = default;
  virtual void fillPixels() const = 0;
};

class DrawList {
public:
  void clear();
  bool empty() const { return commands_.empty(); }
  // Ends the frame on a target of `width` x `height`: what lies under a
  // later call that covers the whole target without blending is left out,
  // and the signature is taken. Until then the signature and the counts
  // below are not the frame's.
  void finish(int width, int height);
  // Calls that will draw pixels (clears, fills, copies, geometry), not state changes.
  size_t drawCalls() const { return drawCalls_; }
  // Pixels those calls reach within the target of `width` x `height` (each
  // call counted by its bounding box inside the clip), blended or written
  // straight: what a rasteriser has to fill.
  struct Coverage {
    double blended = 0, opaque = 0;
  };
  Coverage coverage(int width, int height) const;
  // The same calls with the same arguments, on the same textures, and on a
  // target of the same size, give the same signature.
  uint64_t signature() const { return hash_; }
  // Makes the calls on `target`, in the order they were recorded. With
  // `mergeRuns`, shapes in a row drawn alike (the same texture or none, the
  // same blending, tint and clip, nothing else drawn between them) go as one
  // call: the same triangles in the same order. Returns the calls made.
  size_t replay(SDL_Renderer* target, bool mergeRuns = false) const;

  // Where on the target this frame differs from `shown`, the frame the
  // target holds: the old and the new places of every call that is not
  // matched, in order, by the same call drawn in the same state. Written
  // into `areas` as a few rectangles (none when every pixel stays as it
  // is); false when the whole target is to be drawn (a new size, a frame
  // that was never finished, work that writes pixels past any clip, or
  // changes that cover most of the target).
  bool changedAreas(const DrawList& shown, std::vector<SDL_Rect>& areas) const;
  // Makes the calls again inside `area` only, for a target that holds the
  // frame everywhere else: clips are narrowed to it, a clear fills it, and
  // calls wholly outside it are not made. Returns the calls made.
  size_t replayIn(SDL_Renderer* target, const SDL_Rect& area) const;
  // Most rectangles `changedAreas` gives; more are merged.
  static constexpr size_t kMaxAreas = 12;

  void drawColor(SDL_Color c);
  void drawBlend(SDL_BlendMode mode);
  void clearTarget();
  void clip(const SDL_Rect* rect);  // null: no clip
  void fillRect(const SDL_Rect& r);
  void fillRectF(const SDL_FRect& r);
  void fillRects(const SDL_Rect* rects, int count);
  void geometry(SDL_Texture* tex, uint64_t serial, const SDL_Vertex* vertices, int vertexCount, const int* indices,
                int indexCount);
  // A copy of the whole texture onto `dst`, turned by nothing, mirrored by
  // `flip`. `exact`: the texture is of `dst`'s size, so that a copy cut by
  // a clip gives the same pixels as the whole one (a stretched or mirrored
  // copy does not: the software renderer samples it anew for the clip).
  void copy(SDL_Texture* tex, uint64_t serial, const SDL_FRect& dst, SDL_RendererFlip flip = SDL_FLIP_NONE,
            bool exact = false);
  void textureColor(SDL_Texture* tex, uint64_t serial, Uint8 r, Uint8 g, Uint8 b);
  void textureAlpha(SDL_Texture* tex, uint64_t serial, Uint8 a);
  void textureBlend(SDL_Texture* tex, uint64_t serial, SDL_BlendMode mode);
  // `job` must live until the frame is replayed; `content` stands for what
  // it will write in the signature, `reach` bounds its pixels.
  void pixels(const PixelJob* job, uint64_t content, const SDL_FRect& reach);

private:
  enum class Op : uint8_t {
    DrawColor,
    DrawBlend,
    Clear,
    Clip,
    NoClip,
    FillRect,
    FillRectF,
    FillRects,
    Geometry,
    Copy,
    TextureColor,
    TextureAlpha,
    TextureBlend,
    Pixels,
  };
  struct Command {
    Op op;
    SDL_Texture* texture = nullptr;
    const PixelJob* job = nullptr;
    uint32_t value = 0;  // colour, blend mode or flip
    SDL_FRect box{};     // rectangles (whole-pixel ones too)
    uint32_t first = 0, count = 0, firstIndex = 0, indexCount = 0;
    uint64_t hash = 1469598103934665603ull;  // of the call and its arguments
  };
  static bool draws(Op op);
  // A texture's tint (colour and alpha) and blending as this frame's calls set them.
  struct TextureState {
    uint32_t tint = 0xffffffffu, blend = SDL_BLENDMODE_BLEND;
    uint32_t known = 0;  // bit 0: colour, 1: alpha, 2: blending set in this frame
  };
  // Follows a call that sets a texture's tint or blending into `t`.
  static void followTexture(const Command& c, TextureState& t);
  void replayOne(SDL_Renderer* target, const Command& c) const;
  size_t replayMerged(SDL_Renderer* target) const;
  bool coversAll(const Command& c, size_t index, const SDL_FRect& clip, SDL_BlendMode drawBlend,
                 SDL_BlendMode textureBlend, float width, float height) const;
  Command& add(Op op, uint64_t serial = 0);
  void reach(const SDL_FRect& box);
  void mix(uint64_t v);
  void mixFloat(float f);
  void mixRect(const SDL_FRect& r);

  // A call that draws, as the diff sees it: everything its pixels depend on
  // folded into `key`, and the pixels it can reach (clip included).
  struct Drawn {
    uint64_t key;
    SDL_Rect area;
    bool whole;  // drawn in part it would not match the rest of it
    bool operator==(const Drawn& o) const {
      return key == o.key && area.x == o.area.x && area.y == o.area.y && area.w == o.area.w && area.h == o.area.h;
    }
  };
  void settle();

  std::vector<Command> commands_;
  std::vector<Drawn> drawn_;
  std::vector<uint32_t> drawnIndex_;  // the command of each of drawn_
  int width_ = 0, height_ = 0;        // of the finished frame; 0 until then
  bool writesPixels_ = false;
  // Bounding box of each drawing call's pixels (empty for state changes), for coverage.
  std::vector<SDL_FRect> reach_;
  std::vector<SDL_Rect> rects_;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  uint64_t hash_ = 1469598103934665603ull;
  size_t drawCalls_ = 0;
  size_t first_ = 0;  // draws before this one are hidden
};

}  // namespace engine
