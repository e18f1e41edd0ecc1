// The demo makers' shared piece: the command lines levelbot, jumpbot, drawbot
// and creepbot are called with, and the recorded run of frames they all play.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "tools/demo_bot.h"

namespace {

namespace fs = std::filesystem;

// Takes the words by value because argv needs writable pointers into strings that stay alive for
// the whole call.
bool parse(demobot::Args& args, std::vector<std::string> words) {
  // Has to come before the pointers are collected: inserting at the front moves the strings, which
  // would leave earlier pointers stale.
  words.insert(words.begin(), "bot");
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  // Names in the first list keep one value, a later one replacing an earlier; the second list's
  // names collect each value given.
  return args.parse(static_cast<int>(argv.size()), argv.data(), {"--scene", "--out", "--mode"}, {"--shot"});
}

TEST(DemoBotArgs, ReadsPairsKeepsListsInOrderAndFallsBackForWhatIsNotGiven) {
  demobot::Args args;
  ASSERT_TRUE(parse(args, {"--scene", "Level1.1", "--shot", "300:a.png", "--out", "x.rec", "--shot", "20:b.png",
                           "--scene", "Level1.2"}));
  EXPECT_EQ(args.get("--scene"), "Level1.2") << "the last one given counts";
  EXPECT_EQ(args.get("--out"), "x.rec");
  EXPECT_EQ(args.get("--mode", "win"), "win");
  EXPECT_EQ(args.get("--mode"), "");
  EXPECT_EQ(args.all("--shot"), (std::vector<std::string>{"300:a.png", "20:b.png"}));
  // A single-value name given twice leaves one entry here, not two as "--shot" does.
  EXPECT_EQ(args.all("--scene"), std::vector<std::string>{"Level1.2"});
}

TEST(DemoBotArgs, RefusesUnknownWordsAndANameWithoutItsValue) {
  const std::vector<std::vector<std::string>> refused = {
      {"--scene", "Level1.1", "--speed", "2"},  // not one of the bot's
      {"--scene"},                              // no value
      {"--out", "x.rec", "--mode"},             // the last one has none
      {"Level1.1", "--out", "x.rec"},           // a bare word
  };
  // Each case gets its own Args, so what a refused parse leaves behind can't affect the next.
  for (const auto& words : refused) {
    demobot::Args args;
    EXPECT_FALSE(parse(args, words)) << words.front() << " ... " << words.back();
  }
  demobot::Args none;
  EXPECT_TRUE(parse(none, {})) << "no words at all is for the bot to judge";
}

class DemoBotSession : public ::testing::Test {
protected:
  // mkdtemp writes the final name over the X's, so the template is a local array and not a pointer
  // to a literal. Failure throws because gtest's ASSERT macros can't be used in a constructor.
  DemoBotSession() {
    char tmpl[] = "/tmp/demo-bot-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp");
    dir_ = tmpl;
    engine::Log::setEcho(false);
  }
  ~DemoBotSession() override {
    fs::remove_all(dir_);
    engine::Log::setEcho(true);
  }
  const std::string content_ = (fs::path(GAME_SOURCE_DIR) / "content").string();
  fs::path dir_;
};

TEST_F(DemoBotSession, RunsFromFrameZeroUntilTheBotStopsTheLimitOrAQuitAndRecordsWhatItPressed) {
  const std::string out = (dir_ / "board.rec").string();
  {
    demobot::Session session("testbot", content_);
    ASSERT_TRUE(session.record("KidsDraw", out));
    std::vector<int64_t> seen;
    // Called before each frame is played, so it sees six numbers, 0 to 5, while five frames run:
    // the false at 5 stops that frame.
    auto pressThenStop = [&](int64_t frame) {
      seen.push_back(frame);
      if (frame == 2) session.input()->pressKey(engine::Key::Space);
      return frame < 5;
    };
    EXPECT_EQ(session.run(100, pressThenStop), 5);
    EXPECT_EQ(seen, (std::vector<int64_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(session.engine().time().frameCount, 5) << "the frame the bot stops at is not played";
    EXPECT_EQ(session.run(3, [](int64_t) { return true; }), 3);
    // Frame numbers restart at 0 with each run, so 7 is this run's eighth frame; it is still
    // played, giving 8.
    auto quitIn7 = [&](int64_t frame) {
      if (frame == 7) session.engine().quit();
      return true;
    };
    EXPECT_EQ(session.run(50, quitIn7), 8) << "a quit ends the run after its frame";
    session.frames(10);
    EXPECT_EQ(session.engine().time().frameCount, 5 + 3 + 8) << "nothing is played once the game quits";
    // 16 is the total played above: 5 + 3 + 8.
    session.finish(16);
  }
  // What was recorded plays back in its scene, the key in the frame it was pressed in.
  demobot::Session replay("testbot", content_);
  engine::Input* input = replay.input();
  ASSERT_NE(input, nullptr);
  ASSERT_EQ(input->startReplay(out), "KidsDraw");
  ASSERT_TRUE(replay.engine().loadScene("KidsDraw"));
  int64_t pressedIn = -1;
  // The callback looks before its frame plays, so a key pressed ahead of frame 2 is first seen
  // held at 3. The check for a negative value keeps that first sighting while the key stays down.
  replay.run(16, [&](int64_t frame) {
    if (pressedIn < 0 && input->keyHeld(engine::Key::Space)) pressedIn = frame;
    return true;
  });
  EXPECT_EQ(pressedIn, 3);
}

// A failed load has to leave no file behind, not even an empty one.
TEST_F(DemoBotSession, ASceneThatCannotBeLoadedRecordsNothing) {
  demobot::Session session("testbot", content_);
  EXPECT_FALSE(session.record("NoSuchScene", (dir_ / "none.rec").string()));
  EXPECT_FALSE(fs::exists(dir_ / "none.rec"));
}

}  // namespace
