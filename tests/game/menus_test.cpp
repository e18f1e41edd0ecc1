// The front of the game in small scenes: the splashes, the sound and music
// switches, the link escaper and the outside links, the screen-shape scaler,
// the share, the character choice, the frame-rate keeper, and on the world
// map the lock checks, the flat series' keys, the level loading and the
// whole-store resets.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/platform/desktop.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/render.h"
#include "engine/services/device.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_focus.h"
#include "level_fixture.h"
#include "menus/AudioSwitches.h"
#include "menus/DisplayPopup.h"
#include "menus/AutoCanvasScalar.h"
#include "menus/ControlsPage.h"
#include "menus/LevelManagerNew.h"
#include "menus/LevelSelectScript.h"
#include "menus/LoadingScreen.h"
#include "menus/MainMenu.h"
#include "menus/PlayerSelection.h"
#include "menus/SettingsPage.h"
#include "persistence/SaveManager.h"
#include "progress/PreforaScript.h"
#include "progress/ProgressKeys.h"

namespace {

using leveltest::Json;
namespace fs = std::filesystem;

// Builds the JSON of one scene object. An argument written as {} arrives as a null Json, not as an
// empty array, so null components are turned into an array here. Null or empty children simply
// leave the key out. That is what lets a scene say node("Home", {}, {}, false) for a bare,
// inactive object.
Json node(const std::string& name, Json components = Json::array(), Json children = Json::array(), bool active = true) {
  Json o = {{"name", name}, {"components", components.is_null() ? Json::array() : components}, {"active", active}};
  if (!children.empty()) o["children"] = children;
  return o;
}

// The interactable flag is the state the scene starts with. Tests choose it opposite to the result
// they expect, or check that it stays, to tell a button that was set from one that was left alone.
Json buttonNode(const std::string& name, bool interactable = true) {
  return node(name, {{{"type", "UiRect"}}, {{"type", "Image"}}, {{"type", "Button"}, {"interactable", interactable}}});
}

class Menus : public leveltest::LevelFixture {
protected:
  Menus() {
    Json scenes = Json::array({"Boot", "LogoShow", "MainMenu", "World", "Level1.1", "Level1.11", "Level1Final", "Copy"});
    // The build list and the scene files are written before the engine is constructed over the
    // folder. A test that adds other files, such as sprites or a configuration, makes a new engine
    // afterwards.
    write(dir_ / "build.json", {{"scenes", scenes}});
    for (auto& s : scenes) writeScene(s.get<std::string>(), Json::array());
    eng_ = std::make_unique<engine::Engine>(engine::EngineOptions{dir_, true, false});
    eng().setTimeScale(1);
    // The result is read from the member at the time of the call, so a test can change
    // launcherResult later and have the next launch fail without setting a new launcher.
    device().setLauncher([this](const std::vector<std::string>& argv) {
      launched.push_back(argv);
      return launcherResult;
    });
  }

  engine::Device& device() { return *engine::Device::of(eng()); }
  engine::Input& input() { return *eng().subsystem<engine::Input>(); }
  engine::Audio& audio() { return *engine::Audio::of(eng()); }
  // Looks through all objects by bare name, inactive ones included, since many checks concern
  // hidden pages. Objects already marked for destruction are skipped, so a test that loads a scene
  // again gets the new object and not the outgoing one. If several share a name the last one
  // visited wins; use a path for those. A missing name throws and so fails the test instead of
  // following a null pointer.
  engine::Object& any(const std::string& name) {
    engine::Object* found = nullptr;
    eng().forEachObject([&](engine::Object& o) {
      if (o.name() == name && !o.destroyRequested()) found = &o;
    });
    if (!found) throw std::runtime_error("no object " + name);
    return *found;
  }
  // The named object must carry a Button, since the component pointer is used without a check.
  bool interactable(const std::string& name) { return any(name).getComponent<engine::Button>()->isInteractable(); }

  // One entry per launch, holding the program name and then its arguments.
  std::vector<std::vector<std::string>> launched;
  // Zero stands for a handler that started, a negative value for one that could not be started.
  int launcherResult = 0;
};

// ---- splashes ---------------------------------------------------------------------

TEST_F(Menus, SplashesWaitTheirTimeUnlessAKeyClickOrTouchSkipsThem) {
  // type is the component put on the splash object, next the scene it must lead to, and seconds
  // the wait when nobody touches anything.
  struct Case {
    const char* type;
    const char* next;
    double seconds;
  };
  // The name LogoShow occurs in two roles: as the scene that LogoShow0 leads to, and as the
  // component that leads on to MainMenu.
  for (const Case& c : {Case{"LogoShow0", "LogoShow", 6}, Case{"LogoShow", "MainMenu", 4}}) {
    SCOPED_TRACE(c.type);
    load("Boot", Json::array({node("Splash", {{{"type", c.type}}})}));
    int frames = 0;
    // The limit of 600 frames, ten seconds, makes a splash that never moves on fail the test
    // instead of hanging it.
    while (eng().activeScene().name() == "Boot" && frames < 60 * 10) {
      eng().runFrames(1);
      ++frames;
    }
    EXPECT_EQ(eng().activeScene().name(), c.next);
    // Two frames of slack either way: a six-second splash should take about 360 frames, so 358 to
    // 362 is the accepted range.
    EXPECT_NEAR(frames / 60.0, c.seconds, 2.0 / 60);

    enum Skip { Key, Click, Touch };
    for (Skip skip : {Key, Click, Touch}) {
      // The scene is loaded afresh for each kind of input, because the round before has already
      // left Boot. Thirty frames are half a second, far short of both waits, so a scene change
      // after that can come only from the input.
      load("Boot", Json::array({node("Splash", {{{"type", c.type}}})}));
      eng().runFrames(30);
      if (skip == Key) input().pressKey(engine::Key::Space);
      if (skip == Click) input().pressPointer({100, 100});
      if (skip == Touch) input().touchDown(7, {200, 200});
      eng().runFrames(2);
      EXPECT_EQ(eng().activeScene().name(), c.next) << "skip " << skip;
      // Clears the input state so that a key, button or finger from this round is not still down
      // in the next one.
      input().reset();
    }
  }
}

// ---- the switches -----------------------------------------------------------------

struct SwitchCase {
  // The name under which the component is registered. Of the others, key is the stored setting, on
  // and off are the component's fields that receive the two icons, and press is the name of the
  // operation a button would call.
  const char* type;
  const char* key;
  const char* on;
  const char* off;
  const char* press;
};
// Both switches follow the same contract, so the tests run one body over this table. In the store
// 0 means on and 1 means off, and a missing key counts as on.
const SwitchCase kSwitches[] = {{"SoundButton", "SoundBoolean", "SoundOn", "SoundOff", "SoundFunButton"},
                                {"Musicbutton", "MusicBoolean", "MusicOn", "MusicOff", "MusicFunButton"}};

class Switches : public Menus {
protected:
  // Builds a scene for either switch. The sound switch plays the source on its own object, while
  // the music switch is given a separate Music object through MusiceBG; source() below makes the
  // same distinction.
  void scene(const SwitchCase& c) {
    Json sw = {{"type", c.type}, {c.on, "Switch/On"}, {c.off, "Switch/Off"}};
    if (std::string(c.type) == "Musicbutton") sw["MusiceBG"] = "Music";
    load("MainMenu", {node("Music", {{{"type", "AudioSource"}, {"clip", "blade"}, {"playOnAwake", false}, {"loop", true}}}),
                      node("Switch", {{{"type", "AudioSource"}, {"clip", "flue"}, {"playOnAwake", false}}, sw},
                           {node("On"), node("Off")})});
    eng().runFrames(1);  // the switch starts and cools down for the first time
  }
  // Goes through the registry by name, because the two components are different types and the test
  // body knows them only as strings.
  void press(const SwitchCase& c) {
    auto& comp = *any("Switch").getComponent(engine::Registry::instance().find(c.type)->type);
    engine::Registry::instance().find(c.type)->op(c.press)->call(comp, {});
  }
  engine::AudioSource& source(const SwitchCase& c) {
    return *any(std::string(c.type) == "Musicbutton" ? "Music" : "Switch").getComponent<engine::AudioSource>();
  }
};

TEST_F(Switches, APressCountsOnceTheSwitchHasCooledDownForTenFrames) {
  for (const SwitchCase& c : kSwitches) {
    SCOPED_TRACE(c.type);
    // Without a stored key the switch must start as on, so what the previous round saved has to go
    // first.
    prefs().deleteAll();
    scene(c);
    EXPECT_TRUE(source(c).isPlaying()) << "on by default: the sound plays at start";
    EXPECT_TRUE(any("On").activeSelf());
    EXPECT_FALSE(any("Off").activeSelf());
    // scene() has already run one frame, so these eight make nine in all and the one after the
    // refused press makes ten.
    eng().runFrames(8);
    press(c);
    // Checking for the key, not its value, also shows that starting the switch does not write the
    // default to the store.
    EXPECT_FALSE(prefs().hasKey(c.key)) << "nine frames are not enough";
    eng().runFrames(1);
    press(c);
    EXPECT_EQ(prefs().getInt(c.key), 1);
    EXPECT_FALSE(source(c).isPlaying());
    EXPECT_FALSE(any("On").activeSelf());
    EXPECT_TRUE(any("Off").activeSelf());
    eng().runFrames(5);
    press(c);
    EXPECT_EQ(prefs().getInt(c.key), 1) << "a second press within ten frames switches nothing";
    // Five more frames make ten since the press that counted. The refused press in between must
    // not have restarted the cooling, or only five would have passed and this press would be
    // refused too.
    eng().runFrames(5);
    press(c);
    EXPECT_EQ(prefs().getInt(c.key), 0);
    EXPECT_TRUE(source(c).isPlaying());
    EXPECT_TRUE(any("On").activeSelf());
  }
}

TEST_F(Switches, AStoredSettingIsShownAtStartAndAnOddValueLeavesTheSceneAlone) {
  for (const SwitchCase& c : kSwitches) {
    SCOPED_TRACE(c.type);
    prefs().setInt(c.key, 1);
    scene(c);
    EXPECT_FALSE(source(c).isPlaying());
    EXPECT_FALSE(any("On").activeSelf());
    EXPECT_TRUE(any("Off").activeSelf());

    // Neither 0 nor 1. The scene has both icons active, so finding both still active shows that
    // the switch touched neither.
    prefs().setInt(c.key, 2);
    scene(c);
    EXPECT_TRUE(any("On").activeSelf()) << "both icons as the scene has them";
    EXPECT_TRUE(any("Off").activeSelf());
    // With the frame run by scene() this makes ten, so the press counts.
    eng().runFrames(9);
    press(c);
    EXPECT_EQ(prefs().getInt(c.key), 1) << "the first press switches off";
  }
}

// ---- links, mail and share ---------------------------------------------------------

TEST(MyEscapeURL, EscapesLikeALinkWantsIt) {
  // Hex digits are lower case and a space becomes %20, never a plus. Text is escaped byte by byte:
  // the last letter of the accented word is the two UTF-8 bytes C3 A9 and becomes %c3%a9. Letters,
  // digits and the marks - _ . ~ * ( ) pass through unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"FEEDBACK/SUGGESTION", "FEEDBACK%2fSUGGESTION"},
      {"a b", "a%20b"},
      {"1+1=2?", "1%2b1%3d2%3f"},
      {"line\nnext", "line%0anext"},
      {"@&;:<>\"'\\!#%$,{}|^[]`", "%40%26%3b%3a%3c%3e%22%27%5c%21%23%25%24%2c%7b%7d%7c%5e%5b%5d%60"},
      {"keep-_.~*()AZaz09", "keep-_.~*()AZaz09"},
      {"caf\xc3\xa9", "caf%c3%a9"},
      {"\x7f", "%7f"},
  };
  for (auto& [in, out] : cases) EXPECT_EQ(MainMenu::MyEscapeURL(in), out) << in;
}

TEST_F(Menus, OnlyWebAndMailLinksReachTheHandlerAsItsOneArgument) {
  // A link must begin with a web or mail scheme, in any letter case, and must not contain a space.
  // A web address further along in the text does not help, nor does a bare host name without a
  // scheme.
  const std::pair<const char*, bool> cases[] = {
      {"https://example.com/a?b=1", true}, {"HTTP://example.com", true}, {"mailto:a@b.c?subject=x", true},
      {"file:///etc/passwd", false},       {"javascript:alert(1)", false}, {"-e https://x", false},
      {"https://a b", false},              {"", false},                    {"example.com", false}};
  for (auto& [url, ok] : cases) {
    // Both records are emptied for each link, so a launch or a log line found below belongs to
    // this link alone.
    launched.clear();
    engine::Log::clear();
    EXPECT_EQ(device().openLink(url), ok) << url;
    if (ok) {
      ASSERT_EQ(launched.size(), 1u) << url;
      // The link is a single element of the argument list, so characters such as ? and & reach the
      // handler unsplit and uninterpreted.
      EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", url}));
    } else {
      EXPECT_TRUE(launched.empty()) << url;
      EXPECT_TRUE(engine::Log::contains("not opening")) << url;
    }
  }
  launcherResult = -1;  // the handler cannot be started
  engine::Log::clear();
  // The link itself is acceptable here; the false result comes from the launcher alone, and it is
  // logged with a different message than a refused link.
  EXPECT_FALSE(device().openLink("https://example.com"));
  EXPECT_TRUE(engine::Log::contains("could not open"));
}

// Adds configured links, a fixed clock and a main menu with its seven pages to the base fixture.
// The Facebook-style link is left unconfigured on purpose, so that a test can press a button whose
// link is absent.
class MenuScene : public Menus {
protected:
  MenuScene() {
    // Written before the engine below is made, since the one from the base constructor was built
    // when this file did not exist.
    write(dir_ / "config.json", {{"links", {{"feedbackAddress", "team@example.org"}, {"gameStorePage", "https://store/raje"},
                                            {"otherPublisherGame", "https://store/qx"}}}});
    // This engine replaces the base fixture's, so the time scale and the launcher, which were set
    // on the old one, have to be set again.
    eng_ = std::make_unique<engine::Engine>(engine::EngineOptions{dir_, true, false});
    eng().setTimeScale(1);
    device().setLauncher([this](const std::vector<std::string>& argv) {
      launched.push_back(argv);
      return 0;
    });
    device().setDataFolder(dir_);
    // A fixed time keeps the picture's file name the same whenever it is asked for. The moment
    // lies far from a new year, so the year checked later is the same in any time zone.
    device().setClock([] { return std::time_t(1700000000); });
    Json pages = Json::array();
    // The pages are written as active, so finding them hidden after the first frame shows that the
    // menu hid them.
    for (const char* p : {"Settings", "Credits", "Info", "Kids", "Mardani", "Other", "Exit"}) pages.push_back(node(p));
    load("MainMenu", {node("Menu",
                           {{{"type", "MainMenu"},
                             {"settingpage", "Pages/Settings"}, {"CreditPage", "Pages/Credits"}, {"InfoPage", "Pages/Info"},
                             {"KidsPage", "Pages/Kids"}, {"MardaniPage", "Pages/Mardani"}, {"QXnewgamePage", "Pages/Other"},
                             {"ExitPage", "Pages/Exit"}}}),
                      node("Pages", {}, pages)});
    eng().runFrames(1);
  }
  MainMenu& menu() { return component<MainMenu>("Menu"); }
};

TEST_F(MenuScene, PagesStartHiddenAndTheBackKeyAsksBeforeLeaving) {
  for (const char* p : {"Settings", "Credits", "Info", "Kids", "Mardani", "Other", "Exit"}) EXPECT_FALSE(any(p).activeSelf()) << p;
  // Whatever these two calls opened, the back key must leave Exit as the only one of the three
  // pages showing.
  menu().CreditFun();
  menu().settingGame();
  input().pressKey(engine::Key::Escape);
  // The key press is acted on during a frame, so one has to run before the pages are checked.
  eng().runFrames(1);
  EXPECT_TRUE(any("Exit").activeSelf());
  EXPECT_FALSE(any("Credits").activeSelf());
  EXPECT_FALSE(any("Settings").activeSelf());
  menu().ExitPageNo();
  EXPECT_FALSE(any("Exit").activeSelf());
  EXPECT_FALSE(eng().quitRequested());
  menu().ExitPageYes();
  EXPECT_TRUE(eng().quitRequested());
}

TEST_F(MenuScene, TheFeedbackMailNamesTheDeviceInAnEscapedBody) {
  menu().EmailUs();
  ASSERT_EQ(launched.size(), 1u);
  const std::string link = launched[0][1];
  // Model and system differ from machine to machine, so the expected text is put together from the
  // same device and the same escaper the menu uses.
  const std::string model = MainMenu::MyEscapeURL(device().deviceModel());
  const std::string os = MainMenu::MyEscapeURL(device().operatingSystem());
  EXPECT_EQ(link, "mailto:team@example.org?subject=FEEDBACK%2fSUGGESTION&body=Please%20Enter%20your%20message%20here%0a%0a%0a%0a"
                  "________%0a%0aPlease%20Do%20Not%20Modify%20This%0a%0aModel%3a%20" + model + "%0a%0aOS%3a%20" + os +
                  "%0a%0a________");
  // Mail programs show a plus in a body as a plus, so spaces must not be encoded that way.
  EXPECT_EQ(link.find('+'), std::string::npos);
  EXPECT_EQ(link.find(' '), std::string::npos);
  // An empty name would still satisfy the comparison above, since both sides would lack it
  // equally.
  EXPECT_FALSE(device().deviceModel().empty());
  EXPECT_FALSE(device().operatingSystem().empty());

  launched.clear();
  menu().RateUs();
  menu().Fb();  // not in this configuration: logged, nothing opened
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_EQ(launched[0][1], "https://store/raje");
}

TEST_F(MenuScene, ShareWritesASquarePictureFirstAndIgnoresAPressWhileBusy) {
  // The call only begins the share and the work is finished in later frames, which is why
  // processing() is true at once and a second press can fall in between.
  menu().shareScreenshot();
  EXPECT_TRUE(menu().processing());
  menu().shareScreenshot();
  eng().runFrames(2);
  EXPECT_FALSE(menu().processing());
  EXPECT_EQ(device().shares(), 1) << "the second press fell while the first was under way";
  // The clock stands still, so asking for the stamp again gives the name the share used.
  const fs::path picture = dir_ / (device().localTimeStamp() + ".png");
  EXPECT_EQ(device().clipboard(), picture.string());
  EXPECT_NE(device().noticeText().find(picture.string()), std::string::npos);
  ASSERT_TRUE(fs::exists(picture));
  std::ifstream in(picture, std::ios::binary);
  // A PNG begins with an 8-byte signature, then the length and type of the first chunk, 4 bytes
  // each. Width and height follow at offsets 16 and 20, so 24 bytes are enough to read the size.
  unsigned char header[24] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  // PNG numbers have their highest byte first. A width of 1080 is stored as 00 00 04 38, which
  // gives 4 * 256 + 56.
  auto be32 = [&](int at) { return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3]; };
  EXPECT_EQ(header[1], 'P');
  EXPECT_EQ(be32(16), 1080);
  EXPECT_EQ(be32(20), 1080);
  // Named by the local time, "yyyy-MM-dd-HHmmss".
  const std::string stamp = device().localTimeStamp();
  // Ten characters of date, one dash and six digits of time make 17. The dashes stand at positions
  // 4, 7 and 10.
  ASSERT_EQ(stamp.size(), 17u);
  EXPECT_EQ(stamp.substr(0, 5), "2023-");
  EXPECT_EQ(stamp[7], '-');
  EXPECT_EQ(stamp[10], '-');

  eng().runFrames(60 * 6);
  EXPECT_FALSE(device().noticeShowing()) << "the notice goes after a few seconds";
  menu().shareScreenshot();
  eng().runFrames(2);
  EXPECT_EQ(device().shares(), 2) << "a later press shares again";
}

// ---- screen shape, character choice, frame rate -----------------------------------

TEST(AutoCanvasScalar, WideScreensLeanOnTheHeightOthersMatchTheWidth) {
  // The choice goes by the ratio of width to height. 1920 by 1080 is about 1.78 and gets 0.38,
  // while 1280 by 800 is 1.6 and gets 0, so the limit lies somewhere between the two. Taller
  // shapes, portrait included, also get 0.
  const struct {
    float w, h, match;
  } cases[] = {{1920, 1080, 0.38f}, {1280, 720, 0.38f}, {2560, 1080, 0.38f}, {1280, 800, 0}, {1024, 768, 0}, {800, 1280, 0}};
  for (auto& c : cases) EXPECT_FLOAT_EQ(AutoCanvasScalar::matchFor(c.w, c.h), c.match) << c.w << "x" << c.h;
}

TEST_F(Menus, ContinueStoresTheChoiceEvenWhenNoneWasMade) {
  // Zero stands for no choice: SelectPlayer is not called, and continueGame is called directly
  // although the button is still locked.
  for (int chosen : {0, 1, 2}) {
    SCOPED_TRACE(chosen);
    // The first start writes 1 only into a store without the key, so each round begins with an
    // empty store.
    prefs().deleteAll();
    load("MainMenu", {node("Chooser", {{{"type", "PlayerSelection"}, {"continueButton", "Continue"}, {"panel", "Panel"},
                                        {"propelman", "Propelman"}, {"jenny", "Jenny"}, {"title", "Title"}}}),
                      buttonNode("Continue", false), node("Panel"), node("Propelman", {}, {}, false),
                      node("Jenny", {}, {}, false), node("Title", {}, {}, false)});
    eng().runFrames(1);
    EXPECT_EQ(prefs().getInt(ProgressKeys::selectedChar), 1) << "written at the first start";
    auto& chooser = component<PlayerSelection>("Chooser");
    if (chosen) chooser.SelectPlayer(chosen);
    EXPECT_EQ(interactable("Continue"), chosen != 0);
    chooser.continueGame();
    EXPECT_FALSE(any("Panel").activeSelf());
    EXPECT_TRUE(any("Title").activeSelf());
    // Both characters' objects depend on whether a choice was made, not on which one it was.
    EXPECT_EQ(any("Propelman").activeSelf(), chosen != 0);
    EXPECT_EQ(any("Jenny").activeSelf(), chosen != 0);
    // Without a choice the stored value becomes 0, replacing the 1 written at the first start.
    EXPECT_EQ(prefs().getInt(ProgressKeys::selectedChar), chosen);
  }
}

TEST_F(Menus, EveryLoadOfAFrameRateSceneAddsASurvivingCopy) {
  // Replaces the empty scene the fixture wrote under this name.
  writeScene("Copy", Json::array({node("Rate", {{{"type", "FPSManager"}, {"target", 45}}})}));
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(eng().loadScene("Copy"));
    eng().runFrames(2);
  }
  // Moving to a scene that has no Rate object of its own means that the ones counted below have
  // all outlived the scene they came from.
  ASSERT_TRUE(eng().loadScene("World"));
  eng().runFrames(2);
  int copies = 0;
  eng().forEachObject([&](engine::Object& o) {
    // Counted by hand, because any() would return one of them and hide how many there are.
    if (o.name() == "Rate") ++copies;
  });
  EXPECT_EQ(copies, 3);
  EXPECT_EQ(eng().time().targetFrameRate, 45);
}

// ---- the world map ----------------------------------------------------------------

Json flatButtons(int n) {
  Json out = Json::array();
  // Odd buttons start locked and even ones open. With both states present, a button that was left
  // alone can be told from one that was set either way.
  for (int i = 1; i <= n; ++i) out.push_back(buttonNode("Flat" + std::to_string(i), i % 2 == 0));
  return out;
}

class FlatLevels : public Menus {
protected:
  // The references are listed in level order, so the first entry is level 1. Both worlds start
  // locked and all four screens start active, which makes any change by the manager visible.
  void scene(int buttons = 30) {
    Json refs = Json::array();
    for (int i = 1; i <= buttons; ++i) refs.push_back("Buttons/Flat" + std::to_string(i));
    load("World", {node("Levels", {{{"type", "LevelManagerNew"}, {"World2", "World2"}, {"World3", "World3"},
                                    {"levelScreens", {"Screen1", "Screen2", "Screen3", "Screen4"}}, {"buttons", refs}}}),
                   node("Buttons", {}, flatButtons(buttons)), buttonNode("World2", false), buttonNode("World3", false),
                   node("Screen1"), node("Screen2"), node("Screen3"), node("Screen4")});
    eng().runFrames(1);
  }
  // Lists the open levels, as in "1,4,10". It asks for all 30 buttons and any() throws on a
  // missing one, so it needs a scene built with the default count.
  std::string open() {
    std::string out;
    for (int i = 1; i <= 30; ++i)
      if (interactable("Flat" + std::to_string(i))) out += (out.empty() ? "" : ",") + std::to_string(i);
    return out;
  }
};

TEST_F(FlatLevels, TheFirstVisitCreatesTheKeysAndOpensLevelsOneAndEleven) {
  scene();
  for (int n = 1; n <= 15; ++n) {
    ASSERT_TRUE(prefs().hasKey(ProgressKeys::flatLevel(n))) << n;
    EXPECT_EQ(prefs().getInt(ProgressKeys::flatLevel(n)), n == 1 || n == 11 ? 1 : 0) << n;
  }
  EXPECT_FALSE(prefs().hasKey(ProgressKeys::flatLevel(16)));
  EXPECT_FALSE(prefs().hasKey(ProgressKeys::flatLevel(21))) << "only levels 1 to 15 are created";
  // Buttons 16 to 30 have no key, and half of them are open in the scene. Flat16 starts open and
  // ends locked, so a missing key counts as locked and does not leave the button alone.
  EXPECT_EQ(open(), "1,11");
  EXPECT_FALSE(interactable("World2"));
  EXPECT_FALSE(interactable("World3"));
  for (const char* s : {"Screen1", "Screen2", "Screen3"}) EXPECT_FALSE(any(s).activeSelf()) << s;
  EXPECT_TRUE(any("Screen4").activeSelf()) << "only the first three pages are hidden";
}

TEST_F(FlatLevels, KeysDecideTheButtonsAndTheWorldsButAnOddValueLeavesAButtonAlone) {
  // The keys are set before scene(), because the manager reads them when it starts. A value of 2
  // is neither locked nor open, so Flat3 stays locked and Flat4 stays open.
  prefs().setInt("level3", 2);   // the scene has it locked
  prefs().setInt("level4", 2);   // the scene has it open
  prefs().setInt("level10", 1);
  prefs().setInt("level17", 1);  // the later levels follow their keys
  prefs().setInt("level20", 1);
  scene();
  // Levels 1 and 11 come from the keys created at the first start, level 4 from the scene itself,
  // and the rest from the keys set above. Keys that already exist are not overwritten.
  EXPECT_EQ(open(), "1,4,10,11,17,20");
  EXPECT_TRUE(interactable("World2"));
  EXPECT_TRUE(interactable("World3"));
}

TEST_F(FlatLevels, OpeningAllLevelsKeepsTheLockedOnesLockedAndOpensBothWorlds) {
  prefs().setInt("level5", 0);
  scene(15);
  // The start has just created both keys, so they are removed again to give the call something
  // missing. It fills missing keys with 1 but respects a stored 0, which is why level 5 stays
  // locked.
  prefs().deleteKey("level7");
  prefs().deleteKey("level12");
  component<LevelManagerNew>("Levels").unlockalllevels();
  EXPECT_EQ(prefs().getInt("level7"), 1);
  EXPECT_EQ(prefs().getInt("level12"), 1);
  EXPECT_EQ(prefs().getInt("level5"), 0);
  EXPECT_FALSE(interactable("Flat5"));
  EXPECT_TRUE(interactable("Flat7"));
  EXPECT_TRUE(interactable("World2"));
  EXPECT_TRUE(interactable("World3"));
}

class WorldMap : public Menus {
protected:
  // Home starts inactive and Back active, the reverse of what the map must show after its start.
  // The markers and the packs are not among the component's references, so their names here have
  // to stay as they are. The overlay is inactive, yet its children can still be reached through
  // any().
  void scene() {
    Json pool = Json::array({"Overlay/Picture1", "Overlay/Picture2", "Overlay/Picture3"});
    load("World",
         {node("Select", {{{"type", "AudioSource"}, {"clip", "flue"}, {"playOnAwake", false}},
                          {{"type", "LevelSelectScript"}, {"background", "Overlay"}, {"ptext", "Overlay/Percent"},
                           {"progressBar", "Overlay/Bar"}, {"loadingText", "Overlay/Label"}, {"objectPool", pool},
                           {"HomeButton", "Home"}, {"BackButton", "Back"}, {"RajePanel", "Raje"}, {"CreatorPanel", "Creator"}}}),
          node("LockedLevel2"), node("LockedLevel3"), buttonNode("Pack2", false), buttonNode("Pack3", false),
          buttonNode("Pack4", false), node("Home", {}, {}, false), node("Back"), node("Raje"), node("Creator"),
          node("Overlay", {}, {node("Percent", {{{"type", "Text"}}}), node("Bar"), node("Label", {{{"type", "Text"}}}),
                               node("Picture1", {}, {}, false), node("Picture2", {}, {}, false), node("Picture3", {}, {}, false)},
               false)});
    eng().runFrames(1);
  }
  LevelSelectScript& select() { return component<LevelSelectScript>("Select"); }
  std::string percent() { return any("Percent").getComponent<engine::Text>()->text; }
};

TEST_F(WorldMap, OnlyLevelTwosMarkerIsCheckedAndThePacksOpenAfterLevelOneFive) {
  // level2 is stored under "level1:2" and level16 under "level1.6". The colon and the dot make
  // different keys, and each has its own effect.
  struct Case {
    int level2, level16;
    bool markerHidden, packsOpen;
  };
  // All four combinations are tried, to show that the marker and the packs do not depend on each
  // other.
  for (const Case& c : {Case{0, 0, false, false}, Case{1, 0, true, false}, Case{0, 1, false, true}, Case{1, 1, true, true}}) {
    SCOPED_TRACE(std::to_string(c.level2) + "/" + std::to_string(c.level16));
    prefs().deleteAll();
    prefs().setInt("level1:2", c.level2);
    // Level 3 is open in the store, and still its marker must remain visible.
    prefs().setInt("level1:3", 1);
    prefs().setInt("level1:1stars", 3);
    prefs().setInt("level1.6", c.level16);
    scene();
    EXPECT_EQ(!any("LockedLevel2").activeSelf(), c.markerHidden);
    EXPECT_TRUE(any("LockedLevel3").activeSelf()) << "other markers are left to their buttons";
    for (const char* p : {"Pack2", "Pack3", "Pack4"}) EXPECT_EQ(interactable(p), c.packsOpen) << p;
    EXPECT_EQ(select().starsOfLevelOne(), 3);
    EXPECT_TRUE(any("Home").activeSelf());
    EXPECT_FALSE(any("Back").activeSelf());
    EXPECT_FALSE(any("Raje").activeSelf()) << "the information panels start hidden";
  }
  select().RajePanel.get();
  // The name RajePanel belongs both to a field holding the panel and to the operation that shows
  // it, so the operation is called by name through the registry.
  auto* ti = engine::Registry::instance().find("LevelSelectScript");
  ti->op("RajePanel")->call(select(), {});
  EXPECT_TRUE(any("Raje").activeSelf());
  ti->op("RajePanelBack")->call(select(), {});
  EXPECT_FALSE(any("Raje").activeSelf());
  ASSERT_NE(ti->op("CreatorPanel"), nullptr);
}

TEST_F(WorldMap, ALevelLoadsThreeSecondsAfterTheClickBehindARisingPercentage) {
  // Several objects give the load more than one step, so that the percentage has values to pass
  // through between 0 and 100.
  writeScene("Level1.1", {node("Big1"), node("Big2"), node("Big3")});
  scene();
  select().Selectlevel("1.1");
  EXPECT_TRUE(any("Overlay").activeSelf());
  EXPECT_EQ(percent(), "Loading... 0%");
  int pictures = 0;
  // Which picture appears is left open, so the test counts the active ones.
  for (const char* p : {"Picture1", "Picture2", "Picture3"}) pictures += any(p).activeSelf();
  EXPECT_EQ(pictures, 1);
  // Both clicks fall while the first is under way and must be ignored. The last one names another
  // level, so had it counted, the scene at the end would be Level1Final.
  select().Selectlevel("1.1");
  select().Selectlevel("1Final");
  eng().setTimeScale(0.5f);  // three seconds of game time are six of these frames' seconds
  // At half speed a frame adds 1/120 second of game time, so three seconds take 360 frames. These
  // 358 stop just short of that.
  eng().runFrames(60 * 6 - 2);
  EXPECT_FALSE(eng().loading()) << "nothing loads before three seconds of game time";
  // What the overlay shows is read as each frame is drawn, the last one included.
  std::vector<std::string> seen;
  auto* render = engine::Render::of(eng());
  // An offscreen target lets the overlay callback run for each frame without a window.
  render->useOffscreen(160, 90);
  render->addOverlay([&](engine::Painter&) {
    // The text object is gone once the map's scene has been replaced, so the lookup may return
    // null. Repeated texts are recorded once, which leaves only the changes in the list.
    engine::Object* o = eng().find("Overlay/Percent");
    std::string t = o ? o->getComponent<engine::Text>()->text : "";
    if (!t.empty() && (seen.empty() || seen.back() != t)) seen.push_back(t);
  });
  for (int i = 0; i < 120 && eng().activeScene().name() == "World"; ++i) eng().runFrames(1);
  EXPECT_EQ(eng().activeScene().name(), "Level1.1");
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen.front(), "Loading... 0%");
  EXPECT_EQ(seen.back(), "Loading... 100%") << "the last frame shows the whole";
  // "Loading... " is eleven characters long, and the number conversion stops at the percent sign,
  // so "Loading... 40%" gives 40.
  auto number = [](const std::string& t) { return std::stoi(t.substr(11)); };
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_GT(number(seen[i]), number(seen[i - 1])) << seen[i];
}

TEST_F(WorldMap, ALevelNotBuiltYetIsLoggedAndTheMapStays) {
  scene();
  engine::Log::clear();
  // Level1.4 is not in the build list. The refusal must leave the map usable: no load under way,
  // and no overlay covering it.
  select().Selectlevel("1.4");
  EXPECT_TRUE(engine::Log::contains("Level1.4"));
  EXPECT_FALSE(select().loading());
  EXPECT_FALSE(any("Overlay").activeSelf());
  select().nextsateglevel_2();  // Level1.12 is not built either
  eng().runFrames(2);
  EXPECT_EQ(eng().activeScene().name(), "World");
  select().nextsateglevel_1();  // loaded at once, no overlay
  eng().runFrames(1);
  EXPECT_EQ(eng().activeScene().name(), "Level1.11");
}

TEST_F(Menus, TheLoadingScreenLoadsItsSceneAtOnceAndOnlyOnce) {
  writeScene("Level1Final", {node("A"), node("B")});
  // The loader stands outside the overlay it hides, so hiding the overlay does not switch the
  // loader off with it.
  load("MainMenu", {node("Loader", {{{"type", "LoadingScreen"}, {"levelToLoad", "Level1Final"}, {"ls", "Overlay"},
                                     {"background", "Overlay/Back"}, {"ptext", "Overlay/Percent"}, {"progressBar", "Overlay/Bar"}}}),
                    node("Overlay", {}, {node("Back"), node("Percent", {{{"type", "Text"}}}), node("Bar")})});
  eng().runFrames(1);
  EXPECT_FALSE(any("Overlay").activeSelf()) << "hidden at start";
  auto& loader = component<LoadingScreen>("Loader");
  loader.loadLevel();
  loader.loadLevel();
  eng().runFrames(1);
  EXPECT_TRUE(any("Overlay").activeSelf());
  // Loading has begun after a single frame, unlike on the world map, where a click waits three
  // seconds first.
  EXPECT_TRUE(eng().loading());
  for (int i = 0; i < 30 && eng().activeScene().name() == "MainMenu"; ++i) eng().runFrames(1);
  EXPECT_EQ(eng().activeScene().name(), "Level1Final");
}

// ---- resets -----------------------------------------------------------------------

TEST_F(Menus, AWholeStoreResetAlsoForgetsTheCoinsOfTheLiveRecord) {
  // Three components on different screens each offer a reset of the whole store, and all of them
  // must treat the live save record alike.
  const std::pair<const char*, const char*> resets[] = {
      {"RestoreDefaults", "LevelSelectScript"}, {"clearAll", "LevelManagerNew"}, {"ClearPP", "PreforaScript"}};
  for (auto& [name, type] : resets) {
    SCOPED_TRACE(name);
    prefs().deleteAll();
    // Both level buttons start open, so that the locking done by RestoreDefaults shows.
    load("World", {node("Save", {{{"type", "SaveManager"}}}), node("Reset", {{{"type", type}}}), buttonNode("Level2"),
                   buttonNode("Level10")});
    eng().runFrames(1);
    // Fetched after the frame has run, so that it is the manager of the scene just loaded and not
    // the one from the round before.
    auto& save = *Orlu::Data::SaveManager::Instance;
    save.state.coins = 500;
    save.UpdateStats();
    prefs().setInt(ProgressKeys::sound, 1);
    if (std::string(name) == "RestoreDefaults") component<LevelSelectScript>("Reset").RestoreDefaults();
    if (std::string(name) == "clearAll") component<LevelManagerNew>("Reset").clearAll();
    if (std::string(name) == "ClearPP") component<PreforaScript>("Reset").ClearPP();
    EXPECT_FALSE(prefs().hasKey(ProgressKeys::sound));
    EXPECT_FALSE(prefs().hasKey(Orlu::Data::SaveManager::recordKey)) << "the fresh record is not written";
    EXPECT_EQ(save.state.coins, 0);
    // If the reset had cleared the store but not the record in memory, this update would bring the
    // 500 coins back.
    save.UpdateStats();
    EXPECT_EQ(Orlu::Data::SaveManager::Instance->state.coins, 0) << "the old coins do not come back";
    if (std::string(name) == "RestoreDefaults") {
      EXPECT_FALSE(interactable("Level2"));
      EXPECT_FALSE(interactable("Level10"));
    }
  }
}

}  // namespace

namespace {

// ---- the small helpers of the menus ------------------------------------------------

TEST_F(Menus, TheCoinsPopupPlaysTheSwordOnlyWhileTheSoundIsOn) {
  // The setting has the same sense as in the switches: 0 is on and 1 is off.
  for (int sound : {0, 1}) {
    SCOPED_TRACE(sound);
    prefs().setInt(ProgressKeys::sound, sound);
    load("MainMenu", {node("Audio", {{{"type", "AudioSource"}, {"playOnAwake", false}},
                                     {{"type", "AudioManager"}, {"audioSource", "Audio"}, {"audioClips", {"blade"}}}}),
                      node("Popup", {{{"type", "DisplayPopup"}, {"popupPanel", "Popup/Panel"}, {"coinsButton", "Popup/Coins"}}},
                           {node("Panel"), node("Coins", {}, {}, false)})});
    eng().runFrames(1);
    // Emptied just before the panel is shown, so the count below can come only from ShowPanel.
    audio().clearPlayed();
    EXPECT_FALSE(any("Panel").activeSelf()) << "hidden at start";
    component<DisplayPopup>("Popup").ShowPanel();
    EXPECT_TRUE(any("Panel").activeSelf());
    EXPECT_TRUE(any("Coins").activeSelf());
    EXPECT_EQ(audio().playCount("blade"), sound == 0 ? 1 : 0);
    component<DisplayPopup>("Popup").HidePanel();
    EXPECT_FALSE(any("Panel").activeSelf());
  }
}

TEST_F(Menus, TheBackKeyLeavesTheGameFromTheMapAndFromALevelScreen) {
  for (const char* type : {"LevelSelectScript", "MainLevel"}) {
    SCOPED_TRACE(type);
    // A quit request from the first round would still stand in the old engine and make the second
    // round pass without testing anything.
    eng_ = std::make_unique<engine::Engine>(engine::EngineOptions{dir_, true, false});
    load("Level1Final", Json::array({node("Screen", {{{"type", type}}})}));
    eng().runFrames(2);
    EXPECT_FALSE(eng().quitRequested());
    input().pressKey(engine::Key::Escape);
    eng().runFrames(1);
    EXPECT_TRUE(eng().quitRequested());
  }
}

TEST_F(Menus, MainWorldButtonsShowTheirLocksStarsAndLevelsStillToCome) {
  Json buttons = Json::array();
  for (int l : {1, 2, 3, 4}) {
    std::string n = "L" + std::to_string(l);
    // Lock and Soon both start active, so the button has to hide whichever does not apply. The
    // children have the same names under all four buttons, so the references are paths such as
    // "L1/Lock".
    buttons.push_back(node(n,
                           {{{"type", "UiRect"}},
                            {{"type", "Image"}},
                            {{"type", "Button"}},
                            {{"type", "LevelButton"}, {"level", l}, {"lockMarker", n + "/Lock"}, {"soonMarker", n + "/Soon"},
                             {"star1", n + "/S1"}, {"star2", n + "/S2"}, {"star3", n + "/S3"}, {"starOn", "ui_star_on"},
                             {"starOff", "ui_star_off"}}},
                           {node("Lock"), node("Soon"), node("S1", {{{"type", "Image"}}}), node("S2", {{{"type", "Image"}}}),
                            node("S3", {{{"type", "Image"}}})}));
  }
  fs::create_directories(dir_ / "sprites");
  fs::copy_file(fs::path(GAME_SOURCE_DIR) / "content" / "sprites" / "ui_star_on.json", dir_ / "sprites" / "ui_star_on.json");
  fs::copy_file(fs::path(GAME_SOURCE_DIR) / "content" / "sprites" / "ui_star_off.json", dir_ / "sprites" / "ui_star_off.json");
  // A new engine is made over the folder now that it contains the two star pictures.
  eng_ = std::make_unique<engine::Engine>(engine::EngineOptions{dir_, true, false});
  // Level 1 needs no key to be open, and level 3 is given none and so stays locked. Of the four,
  // only Level1.1 is in the build list.
  prefs().setInt("level1:2", 1);
  prefs().setInt("level1:1stars", 2);
  prefs().setInt("level1:4", 1);
  load("World", buttons);
  eng().runFrames(1);
  // Level 1 is built and open; 2 is open but not built; 3 is locked; 4 open, not built.
  const struct {
    const char* button;
    bool pressable, locked, soon;
  } expect[] = {{"L1", true, false, false}, {"L2", false, false, true}, {"L3", false, true, false}, {"L4", false, false, true}};
  for (auto& e : expect) {
    SCOPED_TRACE(e.button);
    EXPECT_EQ(interactable(e.button), e.pressable);
    // Searched below its own button, because any("Lock") would find one of four.
    EXPECT_EQ(any(std::string(e.button)).transform().find("Lock")->object().activeSelf(), e.locked);
    EXPECT_EQ(any(std::string(e.button)).transform().find("Soon")->object().activeSelf(), e.soon);
  }
  auto sprite = [&](const std::string& path) { return eng().find(path)->getComponent<engine::Image>()->spriteName(); };
  EXPECT_EQ(sprite("L1/S1"), "ui_star_on");
  EXPECT_EQ(sprite("L1/S2"), "ui_star_on");
  EXPECT_EQ(sprite("L1/S3"), "ui_star_off");
}

TEST_F(Menus, VolumesStepByTenthsWithinTheirRangeAndAreKept) {
  load("MainMenu", {node("Music", {{{"type", "AudioSource"}, {"clip", "blade"}, {"playOnAwake", false}}}),
                    node("Settings", {{{"type", "SettingsPage"}, {"music", "Music"}, {"musicVolumeText", "MusicText"},
                                       {"effectsVolumeText", "EffectsText"}, {"fullScreenText", "FullText"}}}),
                    node("MusicText", {{{"type", "Text"}}}), node("EffectsText", {{{"type", "Text"}}}),
                    node("FullText", {{{"type", "Text"}}})});
  eng().runFrames(1);
  auto& page = component<SettingsPage>("Settings");
  auto text = [&](const char* n) { return component<engine::Text>(n).text; };
  EXPECT_EQ(text("MusicText"), "80%");
  EXPECT_EQ(text("FullText"), "Off");
  // Five steps of ten from 80% would reach 130%, so the last three must stop at 100%.
  for (int i = 0; i < 5; ++i) page.MusicVolumeUp();
  EXPECT_EQ(text("MusicText"), "100%");
  // The scene does not set this flag; the page does, for the source it was given. The music volume
  // could not otherwise be separated from the effects.
  EXPECT_TRUE(component<engine::AudioSource>("Music").music) << "the music's source is on the music bus";
  EXPECT_FLOAT_EQ(audio().busVolume(engine::AudioBus::music), 1.0f);
  // Twelve steps are more than the whole range of ten, so the volume ends at zero wherever it
  // started and has to stay there.
  for (int i = 0; i < 12; ++i) page.EffectsVolumeDown();
  EXPECT_EQ(text("EffectsText"), "0%");
  EXPECT_FLOAT_EQ(audio().busVolume(engine::AudioBus::effects), 0.0f);
  EXPECT_FLOAT_EQ(audio().busVolume(engine::AudioBus::music), 1.0f) << "silent effects leave the music as it is";
  EXPECT_FLOAT_EQ(audio().masterVolume(), 1.0f);
  page.EffectsVolumeUp();
  // The store holds the fraction, 0.1, while the page shows a percentage.
  EXPECT_FLOAT_EQ(prefs().getFloat(SettingsPage::effectsVolumeKey), 0.1f);
  page.FullScreen();
  EXPECT_EQ(prefs().getInt(SettingsPage::fullScreenKey), 1);
  EXPECT_EQ(text("FullText"), "On");
}

TEST_F(Menus, FullScreenIsTheWindowsOwnSettingAndTheButtonsSwitchIsKept) {
  // The window keeps its full screen under its own key (F11 stores it there
  // too), so the page shows what the window will open with.
  EXPECT_STREQ(SettingsPage::fullScreenKey, engine::kWindowFullScreenKey);
  // Stored before the page starts, as if the window had written it, so the page must read it and
  // not fall back to Off.
  prefs().setInt(engine::kWindowFullScreenKey, 1);
  load("MainMenu", {node("Settings", {{{"type", "SettingsPage"}, {"fullScreenText", "FullText"},
                                       {"onScreenButtonsText", "ButtonsText"}}}),
                    node("FullText", {{{"type", "Text"}}}), node("ButtonsText", {{{"type", "Text"}}})});
  eng().runFrames(1);
  auto& page = component<SettingsPage>("Settings");
  auto text = [&](const char* n) { return component<engine::Text>(n).text; };
  EXPECT_EQ(text("FullText"), "On");
  EXPECT_EQ(text("ButtonsText"), "On-screen buttons: shown");
  page.FullScreen();
  EXPECT_EQ(prefs().getInt(engine::kWindowFullScreenKey), 0);
  EXPECT_EQ(text("FullText"), "Off");
  page.OnScreenButtons();
  // The key says whether the buttons are hidden, so 1 goes with the label "hidden" and 0 with
  // "shown".
  EXPECT_EQ(prefs().getInt(SettingsPage::hideButtonsKey), 1);
  EXPECT_EQ(text("ButtonsText"), "On-screen buttons: hidden");
  page.OnScreenButtons();
  EXPECT_EQ(prefs().getInt(SettingsPage::hideButtonsKey), 0);
}

TEST_F(Menus, TheControlsPageNamesABrokenBindingsFileAndRebindsFromTheNextPress) {
  std::vector<std::string> problems;
  input().setInputMap(engine::parseInputMap(nlohmann::json::parse(R"({"buttons": {"Jump": {"keys": ["Space"], "pad": ["A"]}}})"),
                                            "test", problems));
  // The stream is a temporary that closes at the end of this statement, so the file is complete on
  // disk before it is read on the next line.
  std::ofstream(dir_ / "controls.json") << "{\"buttons\": {\"Jump\": {\"keys\": [\"NoSuchKey\"]}}}";
  EXPECT_FALSE(input().loadUserBindings(dir_ / "controls.json"));
  load("MainMenu", {node("Controls", {{{"type", "ControlsPage"}, {"status", "Status"}}}), node("Status", {{{"type", "Text"}}})});
  eng().runFrames(1);
  auto status = [&] { return component<engine::Text>("Status").text; };
  EXPECT_NE(status().find("could not be read"), std::string::npos) << status();
  // A file that names an unknown key must change nothing: the binding from the input map stays in
  // force.
  EXPECT_EQ(input().controlKeys("Jump"), std::vector<engine::Key>{engine::Key::Space});

  auto& page = component<ControlsPage>("Controls");
  page.Remap("Jump");
  EXPECT_TRUE(page.waiting());
  // The page takes the next press, whatever device it comes from, and replaces only that device's
  // binding. Y takes the place of A, and Space remains.
  input().pressPad(engine::PadButton::Y);
  eng().runFrames(1);
  EXPECT_FALSE(page.waiting());
  EXPECT_EQ(input().controlPad("Jump"), std::vector<engine::PadButton>{engine::PadButton::Y});
  EXPECT_EQ(input().controlKeys("Jump"), std::vector<engine::Key>{engine::Key::Space}) << "a pad press leaves the keys";
  EXPECT_EQ(status(), "Jump is now controller Y.");
  EXPECT_TRUE(fs::exists(dir_ / "controls.json.broken")) << "the unreadable file is kept aside, not lost";

  page.Remap("NoSuchControl");
  // A control missing from the input map must not start a wait, or the next press would be
  // swallowed for nothing.
  EXPECT_FALSE(page.waiting());
  page.Remap("Jump");
  object("Controls").setActive(false);  // leaving the page stops the wait
  // Were the wait to go on, the next press anywhere in the game would be taken as the new binding
  // for Jump.
  EXPECT_FALSE(engine::Ui::of(eng())->focus().listening());
}

}  // namespace
