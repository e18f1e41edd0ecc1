// The window's renderer: where no accelerated renderer can start (SDL's
// dummy video driver has none) the window is drawn by SDL's software
// renderer, said once in the log however often a window is attached, and
// drawn with the software target's direct fills.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/painter.h"
#include "engine/render/render.h"

using namespace engine;

namespace {

int linesWith(const std::string& fragment) {
  int n = 0;
  for (const auto& l : Log::lines()) n += l.text.find(fragment) != std::string::npos ? 1 : 0;
  return n;
}

}  // namespace

TEST(WindowRenderer, FallsBackToSoftwareAndSaysSoOnce) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("renderer", 0, 0, 200, 120, 0);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  {
    EngineOptions o;
    o.echoLog = false;
    Engine e(o);
    Render* render = Render::of(e);
    ASSERT_NE(render, nullptr);
    Log::clear();
    for (int attach = 0; attach < 3; ++attach) {
      ASSERT_TRUE(render->attachWindow(window, true));
      EXPECT_EQ(render->driver(), "software");
      EXPECT_FALSE(render->accelerated());
      // The software renderer takes the vsync flag but does not wait for the display.
      EXPECT_FALSE(render->vsync());
      ASSERT_NE(render->painter(), nullptr);
      EXPECT_FALSE(render->painter()->shapeCache());
      EXPECT_EQ(render->width(), 200);
      render->drawNow();
      render->detachWindow();
      EXPECT_EQ(render->driver(), "");
    }
    EXPECT_EQ(linesWith("the accelerated renderer could not start"), 1);
  }
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
