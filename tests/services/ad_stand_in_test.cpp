/*
 * Drives simulated ads through a headless engine and checks both ad interfaces: the mobile one
 * with rewarded videos, interstitials and banners, and the placement-based one that answers
 * through a result callback. Most tests set the shared behaviour values, ask for an ad, run frames
 * until the load delay has passed, show the ad, and then read the overlay, the button label or the
 * recorded events. Time advances by running frames, counted as sixty to the second. A video or
 * interstitial shown before its load completes puts nothing up, while a banner remembers the
 * request and appears once loaded.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <memory>
#include <string>
#include <vector>

#include "engine/content/scene_builder.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/services/ad_stand_in.h"
#include "engine/services/ads.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/input/input.h"
#include "engine/ui/text.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_rect.h"

namespace {

using engine::AdEnd;
using engine::AdKind;
using engine::ShowResult;

// The test content supplies the fixed "test/..." identifiers that one of the tests compares
// literally.
engine::EngineOptions options() {
  engine::EngineOptions o;
  o.contentDir = std::string(GAME_TEST_DATA) + "/hero_content";
  o.headless = true;
  o.echoLog = false;
  return o;
}

// Each test gets a fresh engine, so behaviour changes and shown ads do not carry over to the next
// test.
class StandInTest : public ::testing::Test {
protected:
  // The values are set after the engine is built, so they replace whatever its configuration gave.
  // A load takes 0.5 s or 30 frames, a video 120 frames and an interstitial countdown 60 frames;
  // the waits in the tests are chosen around these numbers.
  StandInTest() : eng_(std::make_unique<engine::Engine>(options())) {
    ads().behaviour.loadSeconds = 0.5f;
    ads().behaviour.videoSeconds = 2;
    ads().behaviour.interstitialSeconds = 1;
    // Interstitials are off by default, so without this line no interstitial in these tests would
    // ever load.
    ads().behaviour.interstitialFill = true;
  }
  engine::Engine& eng() { return *eng_; }
  engine::Ads& services() { return *engine::Ads::of(*eng_); }
  engine::AdStandIn& ads() { return services().standIn(); }
  // Adding a half rounds to the nearest frame, so a product that falls just below a whole number
  // does not lose a frame: 0.4 s gives 24.5, cut to 24 frames, and 2.1 s gives 126.
  void seconds(float s) { eng().runFrames(static_cast<int>(s * 60 + 0.5f)); }

  // Every text on the overlay page.
  std::vector<std::string> overlayTexts() {
    std::vector<std::string> out;
    // With no overlay up the list stays empty, so overlayShows answers false instead of failing.
    if (auto* o = ads().overlay())
      for (auto* t : o->getComponentsInChildren<engine::Text>()) out.push_back(t->text);
    return out;
  }
  bool overlayShows(const std::string& s) {
    for (auto& t : overlayTexts())
      if (t == s) return true;
    return false;
  }
  // The centre of the overlay's button on the screen.
  engine::Vec2 buttonCentre() {
    // Call this only while an overlay with a button is up; neither pointer is checked here.
    auto* b = ads().overlay()->getComponentInChildren<engine::Button>();
    // The rectangle is in screen coordinates, the same space the pointer calls take.
    engine::Rect r = b->object().getComponent<engine::UiRect>()->screenRect();
    return {r.x + r.w / 2, r.y + r.h / 2};
  }

  // Owns everything the accessors above return references to, so none of those may be kept past
  // the test.
  std::unique_ptr<engine::Engine> eng_;
};

// ---- configuration ---------------------------------------------------------------

TEST(StandInBehaviourTest, ReadsEveryEntryAndReportsMistakes) {
  // The parser reports mistakes by adding texts to this list and still returns a usable behaviour.
  std::vector<std::string> problems;
  auto b = engine::AdStandInBehaviour::fromJson(
      nlohmann::json::parse(
          R"({"fill": false, "interstitialFill": true, "loadSeconds": 2.5, "failMessage": "Offline", "videoSeconds": 7,
        "interstitialSeconds": 4, "end": "skipped", "defaultPlacement": "main", "placements": ["main", "bonus"]})"),
      problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_FALSE(b.fill);
  EXPECT_TRUE(b.interstitialFill);
  EXPECT_FLOAT_EQ(b.loadSeconds, 2.5f);
  EXPECT_EQ(b.failMessage, "Offline");
  EXPECT_FLOAT_EQ(b.videoSeconds, 7);
  EXPECT_FLOAT_EQ(b.interstitialSeconds, 4);
  EXPECT_EQ(b.end, AdEnd::Skipped);
  EXPECT_EQ(b.defaultPlacement, "main");
  EXPECT_EQ(b.placements, (std::vector<std::string>{"main", "bonus"}));

  // Pairs one faulty configuration with a word that its single problem text must contain.
  struct Bad {
    const char* json;
    const char* mentions;
  };
  // Each entry holds exactly one mistake: an unknown key, a wrong type, a negative time, an
  // unknown end, a mixed list, or a list where the whole object belongs. The number 1 is not
  // accepted for a true or false setting.
  for (const Bad& bad : {Bad{R"({"fil": true})", "fil"}, Bad{R"({"fill": "yes"})", "fill"},
                         Bad{R"({"interstitialFill": 1})", "interstitialFill"},
                         Bad{R"({"loadSeconds": -1})", "loadSeconds"}, Bad{R"({"end": "never"})", "end"},
                         Bad{R"({"placements": ["a", 3]})", "placements"}, Bad{R"([1, 2])", "object"}}) {
    // Emptied for every case, so the count of one below belongs to this case alone.
    problems.clear();
    auto d = engine::AdStandInBehaviour::fromJson(nlohmann::json::parse(bad.json), problems);
    ASSERT_EQ(problems.size(), 1u) << bad.json;
    EXPECT_NE(problems[0].find(bad.mentions), std::string::npos) << problems[0];
    EXPECT_TRUE(d.fill) << "a bad entry keeps its default";
    EXPECT_FALSE(d.interstitialFill) << "no card between levels unless asked for";
  }
}

TEST_F(StandInTest, IdentifiersComeFromTheConfiguration) {
  const auto& ids = services().identifiers();
  EXPECT_EQ(ids.rewardedVideoAdUnitId, "test/rewarded");
  EXPECT_EQ(ids.bannerAdUnitId, "test/banner");
  EXPECT_EQ(ids.interstitialAdUnitId, "test/interstitial");
  EXPECT_EQ(ids.videoGameId, "1234567");
}

TEST(StandInConfigTest, TheGamesOwnConfigurationHoldsTheFourIdentifiers) {
  // The content folder is left unset here. Only non-empty identifiers are required, so their
  // actual values can change without touching this test.
  engine::EngineOptions o;
  o.headless = true;
  o.echoLog = false;
  engine::Engine e(o);  // the game's content folder
  const auto& ids = engine::Ads::of(e)->identifiers();
  EXPECT_FALSE(ids.rewardedVideoAdUnitId.empty());
  EXPECT_FALSE(ids.bannerAdUnitId.empty());
  EXPECT_FALSE(ids.interstitialAdUnitId.empty());
  EXPECT_FALSE(ids.videoGameId.empty());
}

TEST(StandInConfigTest, TheContentCheckReportsMissingIdentifiersAndBadSettings) {
  // mkdtemp writes the final name over the six X characters, so this has to be a writable array
  // and not a pointer to a literal.
  char tmpl[] = "/tmp/ads-content-XXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl));
  std::filesystem::path dir = tmpl;
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the engine reads it.
  std::ofstream(dir / "config.json") << R"({"ads": {"bannerAdUnitId": "b", "standIn": {"end": "sometimes"}}})";
  std::vector<std::string> adProblems;
  {
    // The inner block destroys the engine before its content folder is removed.
    engine::EngineOptions o;
    o.contentDir = dir;
    o.echoLog = false;
    engine::Engine e(o);
    // A folder with nothing but a configuration may raise problems of other kinds too, so only
    // texts that contain "ads." are kept.
    for (auto& p : engine::checkContent(e))
      if (p.find("ads.") != std::string::npos) adProblems.push_back(p);
  }
  std::filesystem::remove_all(dir);
  // Three identifiers are missing and one setting is bad, which makes four. The exact count also
  // catches a mistake reported twice.
  ASSERT_EQ(adProblems.size(), 4u);
  auto mentions = [&](const char* s) {
    for (auto& p : adProblems)
      if (p.find(s) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(mentions("rewardedVideoAdUnitId"));
  EXPECT_TRUE(mentions("interstitialAdUnitId"));
  EXPECT_TRUE(mentions("videoGameId"));
  EXPECT_TRUE(mentions("ads.standIn.end"));
  EXPECT_FALSE(mentions("bannerAdUnitId"));
}

TEST(StandInConfigTest, TheGamesContentHasNoAdProblems) {
  engine::EngineOptions o;
  o.echoLog = false;
  engine::Engine e(o);
  for (auto& p : engine::checkContent(e)) EXPECT_EQ(p.find("ads."), std::string::npos) << p;
}

// ---- the rewarded video -------------------------------------------------------------

TEST_F(StandInTest, RewardedVideoRaisesItsEventsInOrder) {
  auto video = services().mobile().rewardedVideo();
  std::vector<std::string> events;
  // The listeners write to one shared list, so the comparison at the end checks the order across
  // the different events as well as their number.
  video->onAdLoaded.add([&] { events.push_back("loaded"); });
  video->onAdOpening.add([&] { events.push_back("opening"); });
  video->onAdStarted.add([&] { events.push_back("started"); });
  video->onAdRewarded.add([&](const engine::AdReward& r) { events.push_back("rewarded " + r.type); });
  video->onAdClosed.add([&] { events.push_back("closed"); });

  // This early show raises no event either: the final list has a single "opening", and it comes
  // after "loaded".
  video->show();
  EXPECT_FALSE(ads().overlayShowing()) << "nothing loaded: nothing shown";
  video->loadAd({}, "unit-a");
  EXPECT_FALSE(video->isLoaded());
  // 24 frames fall short of the 30 a load takes; the 12 that follow bring the total to 36.
  seconds(0.4f);
  EXPECT_FALSE(video->isLoaded());
  seconds(0.2f);
  ASSERT_TRUE(video->isLoaded());

  video->show();
  EXPECT_FALSE(video->isLoaded()) << "a shown video is used up";
  eng().runFrames(1);
  EXPECT_TRUE(overlayShows("Advertisement"));
  EXPECT_EQ(ads().overlayButtonLabel(), "Skip");
  // With the frame before it this makes 127 frames, past the 120 of the video, so the button no
  // longer skips.
  seconds(2.1f);
  EXPECT_EQ(ads().overlayButtonLabel(), "Close");
  EXPECT_TRUE(ads().pressOverlayButton());
  // The reward arrives before the close, so a listener to the close can already know whether one
  // was earned.
  EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opening", "started", "rewarded Reward", "closed"}));
  eng().runFrames(1);
  EXPECT_FALSE(ads().overlayShowing());
  // The list of shown ads is a record that stays after the overlay has gone.
  EXPECT_EQ(ads().shown().back().unit, "unit-a");
}

TEST_F(StandInTest, NoFillAnswersWithTheMessage) {
  // Set before the request, so the load is answered under the changed behaviour.
  ads().behaviour.fill = false;
  auto video = services().mobile().rewardedVideo();
  std::string message;
  video->onAdFailedToLoad.add([&](const std::string& m) { message = m; });
  video->loadAd({}, "unit-a");
  // One second is twice the load delay, so the answer has certainly arrived.
  seconds(1);
  EXPECT_EQ(message, "No fill");
  EXPECT_FALSE(video->isLoaded());
}

TEST_F(StandInTest, LoadsAndAdsRunOnRealTimeWhileTheGameIsPaused) {
  // At scale zero game time stands still, yet the load delay and the countdown must still advance;
  // otherwise a game that pauses itself for an ad would never get past it.
  eng().setTimeScale(0);
  auto video = services().mobile().rewardedVideo();
  video->loadAd({}, "unit-a");
  seconds(1);
  ASSERT_TRUE(video->isLoaded());
  video->show();
  seconds(2.5f);
  EXPECT_EQ(ads().overlayButtonLabel(), "Close");
}

TEST_F(StandInTest, TheCountdownCountsDown) {
  auto video = services().mobile().rewardedVideo();
  video->loadAd({}, "u");
  seconds(1);
  video->show();
  // The label shows whole seconds. After 2 frames about 1.97 s are left and it reads 2, after 62
  // frames about 0.97 s are left and it reads 1, and after 134 frames the video is over.
  eng().runFrames(2);
  EXPECT_TRUE(overlayShows("2"));
  seconds(1);
  EXPECT_TRUE(overlayShows("1"));
  seconds(1.2f);
  EXPECT_TRUE(overlayShows("Reward earned!"));
}

TEST_F(StandInTest, ThePageTakesEveryPressAndItsButtonClosesIt) {
  auto video = services().mobile().rewardedVideo();
  int closed = 0;
  video->onAdClosed.add([&] { ++closed; });
  video->loadAd({}, "u");
  seconds(1);
  video->show();
  eng().runFrames(2);
  auto* ui = engine::Ui::of(eng());
  ASSERT_TRUE(ui);
  engine::Vec2 centre = ui->screenSize() * 0.5f;
  // Asks the interface what a press in the middle of the screen would reach.
  engine::Graphic* hit = ui->hitTest(centre);
  ASSERT_TRUE(hit);
  bool onOverlay = false;
  // The graphic hit can lie at any depth below the overlay, so its parents are followed upwards
  // until none is left.
  for (engine::Object* o = &hit->object(); o; o = o->parent())
    if (o == ads().overlay()) onOverlay = true;
  EXPECT_TRUE(onOverlay) << "the game under the ad gets no press";

  engine::Vec2 b = buttonCentre();
  // Down and up at the same point make a click. The close event is raised within these calls,
  // before another frame runs, while the overlay itself is checked a frame later.
  ui->pointerDown(-1, b);
  ui->pointerUp(-1, b);
  EXPECT_EQ(closed, 1) << "skipped by the viewer";
  eng().runFrames(1);
  EXPECT_FALSE(ads().overlayShowing());
}

TEST_F(StandInTest, TheOverlayOutlivesASceneLoad) {
  auto inter = services().mobile().makeInterstitial("i");
  inter->loadAd({});
  seconds(1);
  inter->show();
  // The overlay must not belong to the scene being replaced, or the load would take the running ad
  // down with it.
  ASSERT_TRUE(eng().loadScene("World"));
  eng().runFrames(2);
  EXPECT_TRUE(ads().overlayShowing());
}

// ---- how a full-screen ad ends -------------------------------------------------------

struct EndCase {
  const char* name;
  AdEnd end;
  bool shows;          // an overlay goes up
  float closesAfter;   // seconds until it is gone by itself (< 0: stays)
  ShowResult result;
};
// The test library finds this function through the type's namespace, so it has to stay beside
// EndCase. It makes a failure print the case name instead of raw bytes.
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class VideoEndTest : public StandInTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(VideoEndTest, TheSecondNetworkReportsHowTheVideoEnded) {
  const EndCase& c = GetParam();
  ads().behaviour.end = c.end;
  // Initialising starts the first load by itself; no separate load call is made before the
  // placement becomes ready.
  ads().initialize("g", true);
  seconds(1);
  ASSERT_TRUE(ads().isReady());
  std::vector<ShowResult> results;
  engine::ShowOptions opt;
  // Results are collected in a list rather than a single variable, so a second callback would also
  // fail the comparison.
  opt.resultCallback = [&](ShowResult r) { results.push_back(r); };
  ads().show(opt);
  // Checked before any frame runs, which is why a skipped video counts as shown although it closes
  // by itself almost at once.
  EXPECT_EQ(ads().overlayShowing(), c.shows);
  if (c.closesAfter >= 0) {
    // The extra 0.1 s gives 6 frames of margin: a finished video is checked after 126 frames
    // against its 120, a skipped or failed one after 6.
    seconds(c.closesAfter + 0.1f);
    EXPECT_FALSE(ads().overlayShowing());
    EXPECT_EQ(results, std::vector<ShowResult>{c.result});
  } else {
    // Five seconds is well past the 2 s video, so its end alone must not close the overlay or
    // deliver a result.
    seconds(5);
    EXPECT_TRUE(ads().overlayShowing()) << "waits for the viewer";
    EXPECT_TRUE(results.empty());
    // The press delivers the result directly, with no frame in between. The video has run out by
    // now, so the result is Finished and not Skipped.
    ads().pressOverlayButton();
    EXPECT_EQ(results, std::vector<ShowResult>{c.result});
  }
}

// The last argument turns each case into part of a test name, so the names must be unique and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(StandIn, VideoEndTest,
                         ::testing::Values(EndCase{"Player", AdEnd::Player, true, -1, ShowResult::Finished},
                                           EndCase{"Finished", AdEnd::Finished, true, 2, ShowResult::Finished},
                                           EndCase{"Skipped", AdEnd::Skipped, true, 0, ShowResult::Skipped},
                                           EndCase{"Failed", AdEnd::Failed, false, 0, ShowResult::Failed}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StandInTest, PlacementsAreReadyOnlyWhenInitialisedListedAndLoaded) {
  EXPECT_FALSE(ads().isReady("video")) << "not initialised";
  ads().initialize("g", true);
  EXPECT_FALSE(ads().isReady("video")) << "still loading";
  seconds(1);
  EXPECT_TRUE(ads().isReady("video"));
  EXPECT_TRUE(ads().isReady("rewardedVideo"));
  // The load has finished by now, so this placement is refused only because it is not in the
  // configured list.
  EXPECT_FALSE(ads().isReady("bonus"));
  EXPECT_EQ(ads().defaultPlacement(), "video");

  std::vector<ShowResult> results;
  engine::ShowOptions opt;
  opt.resultCallback = [&](ShowResult r) { results.push_back(r); };
  // A show that cannot happen still answers the callback, so a game waiting for a result is not
  // left hanging.
  ads().show("bonus", opt);
  eng().runFrames(1);
  EXPECT_EQ(results, std::vector<ShowResult>{ShowResult::Failed}) << "not ready: failed at once";

  ads().show("video", opt);
  // Showing uses up the loaded ad; the placement becomes ready again after the press and another
  // load delay.
  EXPECT_FALSE(ads().isReady("video"));
  eng().runFrames(1);
  ASSERT_TRUE(ads().pressOverlayButton());
  seconds(1);
  EXPECT_TRUE(ads().isReady("video")) << "loads again after a show";

  ads().initialize("other", false);
  // Each call to initialize is recorded, a repeated one included.
  EXPECT_EQ(ads().initializations().size(), 2u);
}

TEST_F(StandInTest, AnInterstitialClosesOnlyAfterItsCountdown) {
  auto inter = services().mobile().makeInterstitial("i");
  inter->show();
  EXPECT_FALSE(ads().overlayShowing());
  inter->loadAd({});
  seconds(1);
  ASSERT_TRUE(inter->isLoaded());
  inter->show();
  eng().runFrames(1);
  // During the countdown the label carries the seconds left and the button refuses presses, which
  // pressOverlayButton reports by returning false.
  EXPECT_EQ(ads().overlayButtonLabel(), "Close in 1");
  EXPECT_FALSE(ads().pressOverlayButton());
  seconds(1.1f);
  EXPECT_EQ(ads().overlayButtonLabel(), "Close");
  EXPECT_TRUE(ads().pressOverlayButton());
}

TEST_F(StandInTest, TheBackKeyClosesAnInterstitialOnceItsCountdownEnds) {
  auto* input = eng().subsystem<engine::Input>();
  ASSERT_NE(input, nullptr);
  auto inter = services().mobile().makeInterstitial("i");
  inter->loadAd({});
  seconds(1);
  inter->show();
  eng().runFrames(1);
  ASSERT_TRUE(ads().overlayShowing());
  auto tapEscape = [&] {
    // The key is held for two frames so that an update sees it go down, and released for two more
    // so that the next tap counts as a new press. One tap takes 4 frames, far less than the 60 of
    // the countdown.
    input->pressKey(engine::Key::Escape);
    eng().runFrames(2);
    input->releaseKey(engine::Key::Escape);
    eng().runFrames(2);
  };
  tapEscape();
  EXPECT_TRUE(ads().overlayShowing()) << "not before the countdown has run out";
  seconds(1.1f);
  tapEscape();
  EXPECT_FALSE(ads().overlayShowing());
}

TEST_F(StandInTest, InterstitialsFillOnlyWhenSwitchedOnWhileBannersAndVideosStillDo) {
  ads().behaviour.interstitialFill = false;
  auto inter = services().mobile().makeInterstitial("i");
  inter->loadAd({});
  auto video = services().mobile().rewardedVideo();
  video->loadAd({}, "r");
  auto banner = services().mobile().makeBanner("b", engine::AdSize::Banner, engine::AdPosition::Bottom);
  banner->loadAd({});
  // Shown before its load is complete; the request is kept and takes effect once the banner has
  // filled.
  banner->show();
  seconds(1);
  EXPECT_FALSE(inter->isLoaded());
  // The load got no fill, so this show must do nothing.
  inter->show();
  eng().runFrames(1);
  EXPECT_FALSE(ads().overlayShowing());
  EXPECT_EQ(ads().visibleBanners(), 1);
  ASSERT_TRUE(video->isLoaded());
  video->show();
  eng().runFrames(1);
  EXPECT_TRUE(ads().overlayShowing()) << "the video the player asked for plays";
  ads().pressOverlayButton();

  ads().behaviour.interstitialFill = true;
  // The same object can ask again after a load without fill.
  inter->loadAd({});
  seconds(1);
  EXPECT_TRUE(inter->isLoaded());
}

TEST_F(StandInTest, OneFullScreenAdAtATime) {
  auto a = services().mobile().makeInterstitial("a");
  auto b = services().mobile().makeInterstitial("b");
  a->loadAd({});
  b->loadAd({});
  seconds(1);
  a->show();
  // While the first ad is up this call is refused: it is not recorded as shown and does not use up
  // the loaded ad.
  b->show();
  EXPECT_EQ(ads().shown().size(), 1u);
  EXPECT_TRUE(b->isLoaded()) << "kept for later";
}

// ---- banners -------------------------------------------------------------------------

TEST_F(StandInTest, ABannerIsSeenWhileLoadedAndShown) {
  auto banner = services().mobile().makeBanner("b", engine::AdSize::SmartBanner, engine::AdPosition::Bottom);
  banner->loadAd({});
  banner->show();
  eng().runFrames(1);
  EXPECT_EQ(ads().visibleBanners(), 0) << "still loading";
  // 36 more frames take the load past its 30, and the banner appears without a second call to
  // show.
  seconds(0.6f);
  ASSERT_EQ(ads().visibleBanners(), 1);
  engine::Object* strip = ads().bannerObject();
  ASSERT_TRUE(strip);
  // The banner's visible area is a child named "Strip", so the size is measured there and not on
  // the banner object.
  auto* rect = strip->transform().find("Strip")->object().getComponent<engine::UiRect>();
  engine::Rect r = rect->screenRect();
  engine::Vec2 screen = engine::Ui::of(eng())->screenSize();
  EXPECT_NEAR(r.w, screen.x, 1) << "a smart banner spans the width";
  EXPECT_NEAR(r.y + r.h, screen.y, 1) << "at the bottom";

  banner->hide();
  eng().runFrames(1);
  EXPECT_EQ(ads().visibleBanners(), 0);
  // Hiding keeps the loaded ad, so the banner is back at once, without a new load or a frame.
  banner->show();
  EXPECT_EQ(ads().visibleBanners(), 1);
  banner->destroy();
  banner->show();
  eng().runFrames(1);
  EXPECT_EQ(ads().visibleBanners(), 0) << "destroyed for good";
}

TEST_F(StandInTest, ABannerWithoutFillNeverShows) {
  // This switch covers banners as well as videos.
  ads().behaviour.fill = false;
  auto banner = services().mobile().makeBanner("b", engine::AdSize::Banner, engine::AdPosition::Top);
  banner->loadAd({});
  banner->show();
  seconds(1);
  EXPECT_EQ(ads().visibleBanners(), 0);
}

TEST_F(StandInTest, ADroppedBannerLeavesTheScreen) {
  {
    // The block ends the life of the banner's handle while it is on screen; the next frame must
    // find its object gone although neither hide nor destroy was called.
    auto banner = services().mobile().makeBanner("b", engine::AdSize::Banner, engine::AdPosition::Bottom);
    banner->loadAd({});
    banner->show();
    seconds(1);
    ASSERT_EQ(ads().visibleBanners(), 1);
  }
  eng().runFrames(1);
  EXPECT_EQ(eng().find("AdBanner"), nullptr);
}

// ---- the event list ----------------------------------------------------------------

TEST(AdEventTest, ListenersMayRemoveThemselvesWhileCalled) {
  engine::AdEvent<int> ev;
  std::vector<int> calls;
  int second = 0;
  // The first listener takes the second out in the middle of a raise. The identifier is captured
  // by reference because it is assigned only after this listener has been added.
  int first = ev.add([&](int v) {
    calls.push_back(v);
    ev.remove(second);
  });
  // Had this listener still been called, the list would also hold 10.
  second = ev.add([&](int v) { calls.push_back(v * 10); });
  ev.raise(1);
  EXPECT_EQ(calls, std::vector<int>{1}) << "a removed listener is not called";
  ev.remove(first);
  ev.raise(2);
  EXPECT_EQ(calls, std::vector<int>{1});
  EXPECT_EQ(ev.count(), 0u);
}

}  // namespace
