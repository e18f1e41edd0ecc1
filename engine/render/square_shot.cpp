/*
 * Redraws the screen into a surface, converts it to RGB24, scales it into a square with its
 * proportions kept, and saves that as a PNG. Each stage runs only if the one before succeeded, and
 * the surfaces are freed either way.
 */
#include "engine/render/square_shot.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/render.h"

namespace engine {

bool saveSquareScreenshot(Engine& engine, const std::filesystem::path& file, int side) {
  Render* render = Render::of(engine);
  if (!render || side <= 0) {
    Log::error("no picture of the screen can be taken here");
    return false;
  }
  SDL_Surface* drawn = render->drawToSurface();
  if (!drawn) {
    Log::error(std::string("could not draw the screen: ") + SDL_GetError());
    return false;
  }
  SDL_Surface* source = SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_RGB24, 0);
  SDL_FreeSurface(drawn);
  SDL_Surface* square = SDL_CreateRGBSurfaceWithFormat(0, side, side, 24, SDL_PIXELFORMAT_RGB24);
  bool ok = source && square;
  if (ok) {
    SDL_FillRect(square, nullptr, SDL_MapRGB(square->format, 12, 16, 24));
    // The smaller ratio makes the longer side fit. A 1920 x 1080 screen in a 512 square becomes
    // 512 x 288, placed 112 pixels down.
    float scale = std::min(static_cast<float>(side) / static_cast<float>(source->w),
                           static_cast<float>(side) / static_cast<float>(source->h));
    SDL_Rect dst;
    // At least one pixel is kept, so a very narrow screen does not round away to nothing.
    dst.w = std::max(1, static_cast<int>(static_cast<float>(source->w) * scale + 0.5f));
    dst.h = std::max(1, static_cast<int>(static_cast<float>(source->h) * scale + 0.5f));
    dst.x = (side - dst.w) / 2;
    dst.y = (side - dst.h) / 2;
    ok = SDL_BlitScaled(source, nullptr, square, &dst) == 0;
    if (!ok) Log::error(std::string("could not scale the screen: ") + SDL_GetError());
  } else {
    Log::error(std::string("could not make the picture: ") + SDL_GetError());
  }
  if (ok) ok = savePng(square, file);
  if (source) SDL_FreeSurface(source);
  if (square) SDL_FreeSurface(square);
  return ok;
}

}  // namespace engine
