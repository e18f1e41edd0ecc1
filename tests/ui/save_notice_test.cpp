// The player is told once, over the game, when progress cannot be saved.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/render/render.h"
#include "engine/ui/save_notice.h"
#include "ui/ui_fixture.h"

using namespace engine;

namespace {

// A store whose saving can be made to fail from the test.
class TroubledPrefs final : public Prefs {
public:
  std::string problem;
  std::string savingProblem() const override { return problem; }

protected:
  bool commit(const std::map<std::string, PrefValue>&, const std::map<std::string, bool>&, bool) override {
    return problem.empty();
  }
};

TEST(SaveNotice, ShownOnceForAWhileWhenProgressCannotBeSaved) {
  Engine e(ui_test::headless());
  auto* prefs = new TroubledPrefs;
  e.setPrefs(std::unique_ptr<Prefs>(prefs));
  Render* render = Render::of(e);
  ASSERT_NE(render, nullptr);
  render->useOffscreen(640, 360);
  SaveNotice* notice = SaveNotice::of(e);
  ASSERT_NE(notice, nullptr);

  // Pixels of the notice's warm yellow words in the band at the bottom.
  auto wordsAtTheBottom = [&] {
    int n = 0;
    for (int y = 360 - 56; y < 360 - 12; ++y)
      for (int x = 0; x < 640; ++x) {
        Color c = render->pixel(x, y);
        n += c.r > 0.6f && c.g > 0.5f && c.b < 0.6f;
      }
    return n;
  };
  e.runFrames(30);
  EXPECT_EQ(notice->shown(), "");
  render->drawNow();
  EXPECT_EQ(wordsAtTheBottom(), 0);

  prefs->problem = "the progress file cannot be read";
  e.runFrames(1);
  EXPECT_EQ(notice->shown(), "Progress cannot be saved: " + prefs->problem);
  render->drawNow();
  EXPECT_GT(wordsAtTheBottom(), 100) << "the notice is drawn at the bottom of the screen";

  e.runFrames(static_cast<int>(SaveNotice::kShownSeconds * 60) + 2);
  EXPECT_EQ(notice->shown(), "") << "gone after a while";
  // The problem goes on; the player has been told and is not told again.
  prefs->problem = "another copy of the game is running";
  e.runFrames(60);
  EXPECT_EQ(notice->shown(), "");
}

}  // namespace
