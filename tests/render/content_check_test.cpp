// The content check of the drawing files: every sprite and material must
// load, the sorting layers must be names, and renderers must name a listed
// sorting layer.
#include <gtest/gtest.h>

#include "engine/content/scene_builder.h"
#include "engine/core/engine.h"

using namespace engine;

TEST(RenderContentCheckTest, BrokenDrawingFilesAreEachReported) {
  EngineOptions o;
  o.contentDir = std::string(GAME_TEST_DATA) + "/render_content_broken";
  o.echoLog = false;
  Engine e(o);
  auto problems = checkContent(e);
  auto mentions = [&](const std::string& a, const std::string& b) {
    for (const auto& p : problems)
      if (p.find(a) != std::string::npos && p.find(b) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(mentions("sprites/bad_shape", "unknown shape 'blob'"));
  EXPECT_TRUE(mentions("sprites/bad_picture", "could not read the image"));
  EXPECT_TRUE(mentions("materials/no_texture", "missing_sprite"));
  EXPECT_TRUE(mentions("layers.json", "sortingLayers"));
  EXPECT_TRUE(mentions("Lost", "unknown sorting layer 'Nowhere'"));
  EXPECT_FALSE(mentions("sprites/good", ""));
  EXPECT_FALSE(mentions("Fine", ""));
}

TEST(RenderContentCheckTest, TheProjectContentPasses) {
  EngineOptions o;
  o.echoLog = false;
  Engine e(o);
  auto problems = checkContent(e);
  for (const auto& p : problems)
    EXPECT_TRUE(p.find("sprites/") == std::string::npos && p.find("materials/") == std::string::npos &&
                p.find("Showcase") == std::string::npos)
        << p;
}
