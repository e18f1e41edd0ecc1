// The achievement components and the games service's buttons, over the
// shipped configuration's identifiers and the service's stand-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/services/games.h"
#include "engine/services/games_stand_in.h"
#include "services/Achievements.h"
#include "services/Pack7LevelUnlock.h"
#include "services/QuorleDemo.h"

namespace {

// Checks that each achievement component reports its own achievement, that a flag already set
// keeps it from reporting, and that the menu's buttons drive sign-in, the panel and sign-out. The
// tests put components on new objects or load shipped scenes, run frames so that the engine gets
// its turn, and then look at what the games service recorded. A report made while nobody is signed
// in is lost, so signIn comes before a component's first frames. The log carries the lines that
// tell success from failure, and the fixture clears it once its engine is made.
template <class A>
bool flagOf(engine::Component& c) {
  // The cast is unchecked, so the component must already be known to be an A; the win page test
  // makes sure of that by matching the type name first. Traits gives the member pointer to the
  // flag of that type.
  return static_cast<A&>(c).*A::Traits::flagMember();
}

class AchievementsTest : public ::testing::Test {
protected:
  AchievementsTest() : eng_(std::make_unique<engine::Engine>(engine::EngineOptions{{}, true, false})) {
    engine::Log::clear();
  }
  engine::Engine& eng() { return *eng_; }
  engine::GamesStandIn& games() { return engine::Games::of(*eng_)->standIn(); }
  const engine::GamesIdentifiers& ids() { return engine::Games::of(*eng_)->identifiers(); }
  void signIn() {
    // No callback is passed; choosing a profile answers the request, and the frame after it lets
    // the answer through. A failed ASSERT leaves just this helper, and the calling test goes on.
    games().authenticate(nullptr);
    ASSERT_TRUE(games().chooseProfile(0));
    eng().runFrames(1);
  }
  bool unlocked(int number) {
    // Numbers start at 1 and the identifier list at 0, so achievement 9 is achievements[8].
    // Profile 0 is looked at because signIn chooses it; unlocks under another profile do not show
    // here.
    return !games().unlockedAt(games().behaviour().profiles[0], ids().achievements[number - 1]).empty();
  }
  int unlockedCount() {
    int n = 0;
    for (int i = 1; i <= engine::GamesIdentifiers::achievementCount; ++i) n += unlocked(i);
    return n;
  }
  // A milestone scene object holding the named achievement component.
  engine::Component& place(const std::string& type) {
    const engine::TypeInfo* ti = engine::Registry::instance().find(type);
    EXPECT_NE(ti, nullptr) << type;
    return eng().createObject(type).addComponent(ti->make());
  }

  // An object under the level's canvas, shown or not.
  engine::Object* hidden(const std::string& path) {
    // Engine::find passes over inactive objects, so it is asked for the canvas, and the transform
    // is walked from there to reach a page that is hidden. Null comes back when the canvas or the
    // path is missing.
    engine::Object* canvas = eng().find("Canvas");
    engine::Transform* t = canvas ? canvas->transform().find(path) : nullptr;
    return t ? &t->object() : nullptr;
  }

  std::unique_ptr<engine::Engine> eng_;
};

TEST_F(AchievementsTest, EachComponentReportsItsOwnAchievementUnderItsOwnFlag) {
  struct Case {
    const char* type;
    const char* flag;
    int number;
  };
  const Case cases[] = {
      {"AchievementLevel2", "nameLevel2Comp", 1},
      {"AchievementLevel4", "nameLevel4Comp", 2},
      {"AchievementLevel6", "nameLevel6Comp", 3},
      {"AchievementLevel7", "nameLevel7Comp", 4},
      {"AchievementLevel8", "nameLevel8Comp", 5},
      {"AchievementLevelDervo", "nameLevelDervoComp", 6},
      {"AchievementLevelGhorpad", "nameLevelGhorpadComp", 7},
      {"AchievementLevelPelmar", "nameLevelPelmarComp", 8},
      {"Achievement9", "nameLevel2Comp", 9},
      {"Achievement10", "nameLevel2Comp", 10},
      {"Achievement11", "nameLevel2Comp", 11},
      {"Achievement12", "nameLevel2Comp", 12},
  };
  signIn();
  int before = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const engine::TypeInfo* ti = engine::Registry::instance().find(c.type);
    ASSERT_NE(ti, nullptr);
    EXPECT_NE(ti->field(c.flag), nullptr);
    EXPECT_NE(ti->field("levelToLoad"), nullptr);
    place(c.type);
    eng().runFrames(2);
    EXPECT_TRUE(unlocked(c.number));
    // Earlier components stay in the engine, so the expected total grows by one per case: 3 after
    // the third. An extra achievement unlocked by any of them would break it.
    EXPECT_EQ(unlockedCount(), ++before) << "and no other";
    EXPECT_TRUE(engine::Log::contains("You've unlocked achievement " + std::to_string(c.number)));
  }
}

TEST_F(AchievementsTest, SignedOutTheReportIsLostAndASceneStartedAfterSigningInReports) {
  auto& first = static_cast<AchievementLevel2&>(place("AchievementLevel2"));
  eng().runFrames(2);
  // The flag is set even though nobody was signed in, which is why signing in later brings no
  // report from this component and a fresh one is needed.
  EXPECT_TRUE(first.nameLevel2Comp) << "the component has had its turn";
  EXPECT_EQ(games().reports(), 0);
  EXPECT_EQ(unlockedCount(), 0);

  signIn();
  eng().runFrames(2);
  EXPECT_EQ(unlockedCount(), 0) << "a lost report is not made up later";
  place("AchievementLevel2");
  eng().runFrames(2);
  EXPECT_TRUE(unlocked(1));
  EXPECT_EQ(unlockedCount(), 1);
}

TEST_F(AchievementsTest, APresetFlagKeepsTheComponentQuiet) {
  signIn();
  auto& quiet = static_cast<AchievementLevelDervo&>(place("AchievementLevelDervo"));
  // Set after the component is added but before a frame is run, as the report is made during the
  // frames.
  quiet.nameLevelDervoComp = true;
  eng().runFrames(2);
  EXPECT_EQ(games().reports(), 0);
  EXPECT_FALSE(unlocked(6));
}

TEST_F(AchievementsTest, TwoComponentsInOneSceneReportTwoAchievements) {
  signIn();
  auto& o = eng().createObject("Milestone");
  o.addComponent<AchievementLevel7>();
  o.addComponent<Achievement9>();
  eng().runFrames(2);
  EXPECT_TRUE(unlocked(4));
  EXPECT_TRUE(unlocked(9));
  EXPECT_EQ(unlockedCount(), 2);
}

TEST_F(AchievementsTest, ARefusedReportWritesTheFailureLine) {
  signIn();
  // The identifiers are read first and one is then replaced, so the bad value is the one in force
  // when the report is made.
  QuorleDemo::readIdentifiers(eng());
  QuorleDemo::achievement3 = "not-one-of-ours";
  QuorleDemo::Level_6DoneAchievement();
  eng().runFrames(2);
  EXPECT_TRUE(engine::Log::contains("achievement unlocked failed"));
  EXPECT_FALSE(engine::Log::contains("You've unlocked achievement 3"));
}

TEST_F(AchievementsTest, TheButtonsSignInShowThePanelAndSignOut) {
  auto& menu = eng().createObject("Games");
  auto& panel = eng().createObject("Panel", &menu);
  auto& q = menu.addComponent<QuorleDemo>();
  q.panelleaderboard = &panel;
  eng().runFrames(1);
  EXPECT_TRUE(games().isActive());
  EXPECT_FALSE(panel.activeSelf());
  EXPECT_EQ(QuorleDemo::achievement12, ids().achievements[11]);

  q.LogInButton();
  ASSERT_EQ(games().page(), engine::GamesPage::SignIn);
  // Closing the page without choosing a profile counts as a failed login, and the panel stays
  // hidden.
  games().closePage();
  eng().runFrames(1);
  EXPECT_TRUE(engine::Log::contains("Login failed for some reason"));
  EXPECT_FALSE(panel.activeSelf());

  q.LogInButton();
  games().chooseProfile(1);
  eng().runFrames(1);
  EXPECT_TRUE(engine::Log::contains("You've successfully logged in"));
  EXPECT_TRUE(panel.activeSelf());

  q.ShowAchievements();
  EXPECT_EQ(games().page(), engine::GamesPage::Achievements);
  q.ShowLeaderBoard();
  EXPECT_EQ(games().page(), engine::GamesPage::Leaderboard);
  q.cloessLeaderBoard();
  EXPECT_FALSE(panel.activeSelf());

  // The panel is shown again by hand, since it was just hidden; otherwise the check after signing
  // out would prove nothing.
  panel.setActive(true);
  q.LogOutButton();
  EXPECT_FALSE(panel.activeSelf());
  EXPECT_FALSE(games().isAuthenticated());
}

// Each milestone's achievement is on the win page of its scene, and only
// there: the main world's pages carry the world's achievements silenced but
// for their own; the kits' last levels have theirs on a child of the page.
TEST_F(AchievementsTest, TheShippedWinPagesHoldTheirMilestonesAchievements) {
  using Flag = bool (*)(engine::Component&);
  // Each entry pairs a type name with the flagOf made for that type, so the flags of nine
  // different types can be read through one function signature.
  const std::vector<std::pair<std::string, Flag>> world = {
      {"AchievementLevel2", &flagOf<AchievementLevel2>}, {"AchievementLevel4", &flagOf<AchievementLevel4>},
      {"AchievementLevel6", &flagOf<AchievementLevel6>}, {"AchievementLevel7", &flagOf<AchievementLevel7>},
      {"AchievementLevel8", &flagOf<AchievementLevel8>}, {"Achievement9", &flagOf<Achievement9>},
      {"Achievement10", &flagOf<Achievement10>},         {"Achievement11", &flagOf<Achievement11>},
      {"Achievement12", &flagOf<Achievement12>}};
  struct Case {
    std::string scene;
    std::vector<std::string> own;
  };
  const Case cases[] = {
      {"Level1.1", {}},
      {"Level1.2", {"AchievementLevel2"}},
      {"Level1.4", {"AchievementLevel4"}},
      {"Level1.6", {"AchievementLevel6"}},
      {"Level1.7", {"AchievementLevel7", "Achievement9"}},
      {"Level1.8", {"AchievementLevel8"}},
      {"Level1.9", {"Achievement10", "Achievement11", "Achievement12"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scene);
    ASSERT_TRUE(eng().loadScene(c.scene));
    eng().runFrames(1);
    engine::Object* page = hidden("WinPage");
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->getComponent<Pack7LevelUnlock>(), nullptr);
    // The prefix Level1. is 7 characters long, so Level1.4 gives 4.
    EXPECT_EQ(page->getComponent<Pack7LevelUnlock>()->currentLevel, std::stoi(c.scene.substr(7)));
    for (const auto& [type, flag] : world) {
      engine::Component* found = nullptr;
      for (auto& comp : page->components())
        if (comp->typeName() == type) found = comp.get();
      ASSERT_NE(found, nullptr) << type;
      const bool own = std::find(c.own.begin(), c.own.end(), type) != c.own.end();
      // A set flag means silenced. On Level1.7 the flags of AchievementLevel7 and Achievement9
      // must be clear and the other seven set; on Level1.1, which has none of its own, all nine
      // are set.
      EXPECT_EQ(flag(*found), !own) << type << (own ? " speaks here" : " is silenced here");
    }
  }
  const std::pair<std::string, std::string> kits[] = {{"Level4Final", "AchievementLevelDervo"},
                                                      {"Level16Final", "AchievementLevelPelmar"},
                                                      {"Level24Final", "AchievementLevelGhorpad"}};
  for (const auto& [scene, type] : kits) {
    SCOPED_TRACE(scene);
    ASSERT_TRUE(eng().loadScene(scene));
    eng().runFrames(1);
    engine::Object* milestone = hidden("WinPage/Milestone");
    ASSERT_NE(milestone, nullptr);
    // The achievement has to be the sole component on the child; its flag is not looked at here.
    ASSERT_EQ(milestone->components().size(), 1u);
    EXPECT_EQ(milestone->components().front()->typeName(), type);
  }
}

}  // namespace
