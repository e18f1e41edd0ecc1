#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/prefs.h"
#include "engine/services/games.h"
#include "engine/services/games_stand_in.h"

namespace {

using engine::GamesPage;

engine::EngineOptions options() {
  engine::EngineOptions o;
  o.contentDir = std::string(GAME_TEST_DATA) + "/hero_content";
  o.headless = true;
  o.echoLog = false;
  return o;
}

// Numbers the achievements from one while the array starts at zero, so index 0 holds "ach1".
engine::GamesIdentifiers ids() {
  engine::GamesIdentifiers i;
  i.leaderboard = "board";
  for (int n = 0; n < engine::GamesIdentifiers::achievementCount; ++n)
    i.achievements[n] = "ach" + std::to_string(n + 1);
  return i;
}

// A stand-in of its own over the engine's store, with two profiles and a fixed clock.
class GamesStandInTest : public ::testing::Test {
protected:
  GamesStandInTest() : eng_(std::make_unique<engine::Engine>(options())) {
    engine::GamesStandInBehaviour b;
    b.profiles = {"Asha", "Biru"};
    b.leaderboardName = "Fastest runs";
    // Only two names are given on purpose, so the page has to fall back to numbers for the rest.
    b.names = {"First", "Second"};
    games_ = std::make_unique<engine::GamesStandIn>(*eng_, ids(), b);
    // A fixed clock makes the unlock times repeatable and lets a test move time forward itself.
    games_->setClock([] { return std::time_t(1766620800); });
  }
  engine::GamesStandIn& games() { return *games_; }
  // One frame: the answers due arrive.
  void frame() {
    eng_->runFrames(1);
    games_->step();
  }
  // Compares whole texts, so part of a line does not count as shown.
  bool pageShows(const std::string& s) {
    auto t = games().pageTexts();
    return std::find(t.begin(), t.end(), s) != t.end();
  }
  void signInAs(size_t profile) {
    // Works only while signed out, since a signed-in profile gets no page to choose from. No frame
    // is needed afterwards: the sign-in holds as soon as the profile is chosen.
    games().authenticate(nullptr);
    ASSERT_TRUE(games().chooseProfile(profile));
  }

  std::unique_ptr<engine::Engine> eng_;
  // Declared after the engine and so destroyed before it, because it works on that engine.
  std::unique_ptr<engine::GamesStandIn> games_;
};

TEST_F(GamesStandInTest, SigningInIsAChoiceOfProfileAnsweredOnTheNextFrame) {
  std::vector<bool> answers;
  games().authenticate([&](bool ok) { answers.push_back(ok); });
  EXPECT_EQ(games().page(), GamesPage::SignIn);
  EXPECT_TRUE(pageShows("Play as Asha"));
  EXPECT_TRUE(pageShows("Play as Biru"));
  // Profiles count from zero, so with two of them index 2 is the first one out of range. The
  // refused choice leaves the page open for the next one.
  EXPECT_FALSE(games().chooseProfile(2)) << "no third profile";
  ASSERT_TRUE(games().chooseProfile(1));
  EXPECT_EQ(games().page(), GamesPage::None);
  EXPECT_TRUE(answers.empty()) << "the answer comes later";
  frame();
  EXPECT_EQ(answers, std::vector<bool>{true});
  EXPECT_TRUE(games().isAuthenticated());
  EXPECT_EQ(games().profile(), "Biru");

  // Signed in already: no page, a yes.
  games().authenticate([&](bool ok) { answers.push_back(ok); });
  EXPECT_EQ(games().page(), GamesPage::None);
  frame();
  EXPECT_EQ(answers, (std::vector<bool>{true, true}));
}

TEST_F(GamesStandInTest, ClosingTheSignInPageAnswersNoOnce) {
  int no = 0, yes = 0;
  games().authenticate([&](bool ok) { ok ? ++yes : ++no; });
  ASSERT_TRUE(games().closePage());
  // The second call finds no page to close and must not queue another answer; two frames are run
  // below so that a late duplicate would show.
  EXPECT_FALSE(games().closePage());
  frame();
  frame();
  EXPECT_EQ(no, 1);
  EXPECT_EQ(yes, 0);
  EXPECT_FALSE(games().isAuthenticated());
}

TEST_F(GamesStandInTest, ReportsAreAnsweredAndCompleteOnesRememberedPerProfile) {
  // One report with the answer the callback must get and whether the achievement ends up unlocked;
  // 50 percent is accepted but unlocks nothing.
  struct Case {
    bool signedIn;
    std::string id;
    double percent;
    bool answer;
    bool unlocked;
  };
  const Case cases[] = {
      {false, "ach1", 100, false, false},                                   // signed out: lost
      {true, "ach1", 100, true, true},    {true, "ach2", 50, true, false},  // progress short of complete
      {true, "nope", 100, false, false},                                    // not one of the game's
      {true, "ach3", -1, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id + " " + std::to_string(c.percent) + (c.signedIn ? " signed in" : " signed out"));
    // Signing out and clearing the store removes the unlocks of earlier cases; without it "ach1"
    // could look unlocked from a previous round.
    games().signOut();
    eng_->prefs().deleteAll();
    if (c.signedIn) signInAs(0);
    std::vector<bool> got;
    games().reportProgress(c.id, c.percent, [&](bool ok) { got.push_back(ok); });
    EXPECT_TRUE(got.empty());
    frame();
    EXPECT_EQ(got, std::vector<bool>{c.answer});
    EXPECT_EQ(!games().unlockedAt("Asha", c.id).empty(), c.unlocked);
    EXPECT_TRUE(games().unlockedAt("Biru", c.id).empty()) << "the other profile has nothing";
  }
}

TEST_F(GamesStandInTest, ARepeatedReportKeepsTheFirstUnlockTime) {
  signInAs(0);
  games().reportProgress("ach4", 100, nullptr);
  // The unlock is stored during the report, before its answer arrives. An empty text means not
  // unlocked.
  const std::string first = games().unlockedAt("Asha", "ach4");
  ASSERT_FALSE(first.empty());
  // Three days later on the clock, so a second report that overwrote the stored time would produce
  // a different text.
  games().setClock([] { return std::time_t(1766620800 + 86400 * 3); });
  games().reportProgress("ach4", 100, nullptr);
  frame();
  EXPECT_EQ(games().unlockedAt("Asha", "ach4"), first);
  // The repeated report is still counted, although it changes nothing in the store.
  EXPECT_EQ(games().reports(), 2);
}

TEST_F(GamesStandInTest, TheAchievementsPageListsAllTwelveWithTheirState) {
  signInAs(0);
  games().reportProgress("ach2", 100, nullptr);
  games().showAchievementsUI();
  ASSERT_EQ(games().page(), GamesPage::Achievements);
  EXPECT_TRUE(pageShows("Signed in as Asha"));
  EXPECT_TRUE(pageShows("First"));
  EXPECT_TRUE(pageShows("Second"));
  EXPECT_TRUE(pageShows("Achievement 12")) << "a missing name shows the number";
  auto texts = games().pageTexts();
  // One of the twelve is unlocked, which leaves eleven.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Locked"), 11);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Unlocked " + games().unlockedAt("Asha", "ach2")), 1);

  // An unlock while the page is up shows at once.
  games().reportProgress("ach5", 100, nullptr);
  // The list is a copy taken at the time of the call, so it is read again after every change.
  texts = games().pageTexts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Locked"), 10);

  // Signing out redraws the open page instead of closing it.
  games().signOut();
  EXPECT_TRUE(pageShows("Not signed in."));
  texts = games().pageTexts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Locked"), 0) << "signed out, the page lists nothing";
  EXPECT_TRUE(games().closePage());
  EXPECT_EQ(games().pageObject(), nullptr);
}

TEST_F(GamesStandInTest, SignInLastsAcrossRunsOnTheSameStoreAndSignOutEndsIt) {
  signInAs(1);
  EXPECT_EQ(eng_->prefs().getString("games.signedIn"), "Biru");
  // A second stand-in on the same store (the next run) finds the profile signed in.
  engine::GamesStandInBehaviour b;
  b.profiles = {"Asha", "Biru"};
  engine::GamesStandIn next(*eng_, ids(), b);
  EXPECT_TRUE(next.isAuthenticated());
  next.signOut();
  // The sign-out went through the other object, so this one has to read the store again and not
  // rely on a remembered profile.
  EXPECT_FALSE(games().isAuthenticated());
  // A stored profile no longer offered counts as signed out.
  eng_->prefs().setString("games.signedIn", "Gone");
  EXPECT_FALSE(games().isAuthenticated());
}

TEST_F(GamesStandInTest, TheLeaderboardPageNamesTheGamesBoardOnly) {
  signInAs(0);
  games().showLeaderboardUI("board");
  EXPECT_TRUE(pageShows("Fastest runs"));
  EXPECT_TRUE(pageShows("No scores yet."));
  // Asked for while the first page is still open; the new content replaces it.
  games().showLeaderboardUI("other");
  EXPECT_TRUE(pageShows("No such leaderboard."));
}

TEST(GamesConfigTest, ReadsTheThirteenIdentifiersAndReportsWhatIsWrong) {
  // Holds several mistakes at once: a repeated identifier, a number in place of a text, absent
  // entries from the fourth on, an empty profile list and an unknown key.
  auto config = nlohmann::json::parse(R"({"games": {"leaderboard": "lb", "achievement1": "a", "achievement2": "a",
      "achievement3": 7, "standIn": {"profiles": [], "colour": "red", "names": ["x"]}}})");
  // Reading never stops at a mistake: good entries are kept and a bad one becomes empty. The
  // mistakes are listed by the separate call below.
  auto got = engine::readGamesIdentifiers(config);
  EXPECT_EQ(got.leaderboard, "lb");
  EXPECT_EQ(got.achievements[0], "a");
  EXPECT_EQ(got.achievements[2], "") << "a number is no identifier";
  auto problems = engine::gamesConfigProblems(config);
  // Looks for the complete message, so a change in wording has to be made here too.
  auto has = [&](const std::string& s) { return std::find(problems.begin(), problems.end(), s) != problems.end(); };
  EXPECT_TRUE(has("games.achievement2: the same identifier as another achievement"));
  EXPECT_TRUE(has("games.achievement3: missing (a text)"));
  EXPECT_TRUE(has("games.achievement12: missing (a text)"));
  EXPECT_TRUE(has("games.standIn.profiles: expected a list of names, not empty"));
  EXPECT_TRUE(has("games.standIn: unknown entry \"colour\""));
  EXPECT_FALSE(has("games.leaderboard: missing (a text)"));
}

TEST(GamesConfigTest, TheShippedConfigurationIsComplete) {
  engine::Engine e(engine::EngineOptions{{}, true, false});
  EXPECT_TRUE(engine::gamesConfigProblems(e.config()).empty());
  auto* games = engine::Games::of(e);
  ASSERT_NE(games, nullptr);
  EXPECT_FALSE(games->identifiers().achievements[11].empty());
  // One name for each achievement, so the page never has to fall back to a number.
  EXPECT_EQ(games->standIn().behaviour().names.size(), 12u);
}

}  // namespace
