// Broken content is refused with a message that names the file, the object,
// the component and the field.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/content/scene_builder.h"
#include "support/core_fixture.h"

using namespace engine;

namespace {

// Scene text, some of it broken on purpose, goes through the scene builder, and the tests compare
// the bound fields or the collected messages with what they expect. Target is the component under
// test; its registration supplies the names the JSON uses. comp() wraps a few fields in a small
// scene, and build() takes a text through parsing, building and finishing, in that order, from a
// scratch folder. The later tests load scenes through the engine or scan a content folder with
// checkContent.
class Target : public Component {
public:
  int number = 0;
  float speed = 0;
  bool flag = false;
  std::string text;
  Vec3 where;
  Handle<Object> other;
  // The JSON gives an object path here too, but binding must end at a Target on that object:
  // "Hud/Btn" works, while "Plain" exists and is still refused.
  Handle<Target> partner;
  TemplateRef spawn;
  LayerMask mask;
  Event onClick;
  void Go() {}
  void Say(std::string) {}
};
// The JSON is matched against these strings, not the C++ member names, so changing one breaks the
// scene texts below.
static Registration<Target> reg("ContentTarget", [](auto& t) {
  t.field("number", &Target::number)
      .field("speed", &Target::speed)
      .field("flag", &Target::flag)
      .field("text", &Target::text)
      .field("where", &Target::where)
      .field("other", &Target::other)
      .field("partner", &Target::partner)
      .field("spawn", &Target::spawn)
      .field("mask", &Target::mask)
      .field("onClick", &Target::onClick)
      .op("Go", &Target::Go)
      .op("Say", &Target::Say);
});

// Returns the messages one scene text produces. The process id keeps test processes that run side
// by side apart; calls within a process reuse the same path, which works because the folder is
// removed before returning.
std::vector<std::string> build(const std::string& text) {
  // Written into a scratch content folder so that messages carry a real file name.
  auto dir = std::filesystem::temp_directory_path() / ("content_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "scenes");
  std::filesystem::copy(std::string(GAME_TEST_DATA) + "/core_content/templates", dir / "templates",
                        std::filesystem::copy_options::skip_existing | std::filesystem::copy_options::recursive);
  std::filesystem::copy_file(std::string(GAME_TEST_DATA) + "/core_content/layers.json", dir / "layers.json",
                             std::filesystem::copy_options::skip_existing);
  { std::ofstream(dir / "scenes" / "Broken.json") << text; }
  EngineOptions o = testing_support::coreOptions();
  o.contentDir = dir;
  Engine e(o);
  SceneBuilder b(e, dir / "scenes" / "Broken.json");
  // The short circuit stops at the first stage that fails, so text that is not JSON never reaches
  // buildAll. The messages stay in the builder whichever stage refused the scene.
  if (b.parseFile() && b.buildAll()) b.finish();
  auto errors = b.errors();
  std::filesystem::remove_all(dir);
  return errors;
}

// The fields are pasted in raw after "type", so the argument must hold at least one name and
// value, with no trailing comma. The tree around them is fixed: Hud with a child Btn that carries
// the ContentTarget, and beside it Plain without components, for references to hit or miss.
std::string comp(const std::string& fields) {
  return R"({"name": "S", "objects": [{"name": "Hud", "children": [{"name": "Btn", "components": [{"type": "ContentTarget", )" +
         fields + R"(}]}]}, {"name": "Plain"}]})";
}

TEST(Content, GoodFileBindsEverything) {
  Engine e(testing_support::coreOptions());
  SceneBuilder b(e, "x.json");
  ASSERT_TRUE(b.parseJson(Json::parse(comp(
      R"("number": 3, "speed": 1.5, "flag": true, "text": "hi", "where": [1, 2], "other": "Plain", "partner": "Hud/Btn",
         "spawn": "Bullet", "mask": ["Ground", "Player"],
         "onClick": [{"target": "Hud/Btn", "component": "ContentTarget", "call": "Say", "arg": "x"},
                     {"target": "Plain", "call": "SetActive", "arg": false}])"))));
  ASSERT_TRUE(b.buildAll());
  // The streamed text is evaluated only when the assertion fails, so errors()[0] is not read from
  // an empty list on success.
  ASSERT_TRUE(b.finish()) << b.errors()[0];
  auto roots = b.takeRoots();
  auto* t = roots[0]->transform().child(0)->object().getComponent<Target>();
  EXPECT_EQ(t->number, 3);
  EXPECT_EQ(t->where, (Vec3{1, 2, 0}));
  EXPECT_EQ(t->other.get(), roots[1].get());
  EXPECT_EQ(t->partner.get(), t);
  // Two layer names become two set bits, 2 + 4 = 6, with bit 0 left clear.
  EXPECT_EQ(t->mask.bits, 0b110u);
  ASSERT_EQ(t->onClick.calls.size(), 2u);
  // Runs both bound calls: Say("x"), which does nothing, then SetActive(false). The second binding
  // names no component, so Plain itself takes the call.
  t->onClick.invoke();
  EXPECT_FALSE(roots[1]->activeSelf());
}

TEST(Content, BrokenFilesGiveMessagesThatNameTheSpot) {
  const std::string at = "scenes/Broken.json: object 'Hud/Btn', component 'ContentTarget', field ";
  struct Case {
    std::string file;
    std::string message;
  };
  // The rows go from text that cannot be parsed, through object structure and single values, to
  // references and event bindings that depend on other objects. 99999999999 is a whole number but
  // exceeds the 2147483647 a 32-bit int holds, so its message differs from the one for 1.5.
  const Case cases[] = {
      {"{not json", "scenes/Broken.json: not valid JSON"},
      {R"({"name": "S", "objects": {}})", "\"objects\" must be a list"},
      {R"({"name": "S", "objects": [{"components": []}]})", "an object needs a \"name\""},
      {R"({"name": "S", "objects": [{"name": "A", "colour": 1}]})", "object 'A': unknown key 'colour'"},
      {R"({"name": "S", "objects": [{"name": "A", "layer": "Water"}]})", "object 'A': unknown layer 'Water'"},
      {R"({"name": "S", "objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
       "object 'A', component 'Nope': unknown component type"},
      {comp(R"("numbr": 1)"), at + "'numbr': unknown field"},
      {comp(R"("number": "three")"), at + "'number': expected a number"},
      {comp(R"("number": 1.5)"), at + "'number': expected a whole number"},
      {comp(R"("number": 99999999999)"), at + "'number': number out of range"},
      {comp(R"("flag": 1)"), at + "'flag': expected true or false"},
      {comp(R"("text": 5)"), at + "'text': expected a text"},
      {comp(R"("where": [1])"), at + "'where': expected [x, y, z]"},
      {comp(R"("other": "Hud/Nobody")"), at + "'other': dangling reference 'Hud/Nobody'"},
      {comp(R"("partner": "Plain")"), at + "'partner': object 'Plain' has no component"},
      {comp(R"("spawn": "Rocket")"), at + "'spawn': unknown template 'Rocket'"},
      {comp(R"("mask": ["Lava"])"), at + "'mask': unknown layer 'Lava'"},
      {comp(R"("onClick": [{"target": "Plain", "component": "ContentTarget", "call": "Go"}])"),
       at + "'onClick': object 'Plain' has no component 'ContentTarget'"},
      {comp(R"("onClick": [{"target": "Hud/Btn", "component": "ContentTarget", "call": "Fly"}])"),
       at + "'onClick': call 0: unknown operation 'Fly' on 'ContentTarget'"},
      {comp(R"("onClick": [{"target": "Hud/Btn", "component": "ContentTarget", "call": "Go", "arg": 3}])"),
       at + "'onClick': call 0: 'Go' takes no argument, the binding gives a whole number"},
      {comp(R"("onClick": [{"target": "Hud/Btn", "component": "ContentTarget", "call": "Say"}])"),
       at + "'onClick': call 0: 'Say' takes a text, the binding gives no argument"},
      {comp(R"("onClick": [{"target": "Hud/Btn", "component": "Ghost", "call": "Go"}])"),
       at + "'onClick': call 0: unknown component type 'Ghost'"},
  };
  for (const Case& c : cases) {
    auto errors = build(c.file);
    ASSERT_FALSE(errors.empty()) << c.file;
    bool found = false;
    for (auto& e : errors) found = found || e.find(c.message) != std::string::npos;
    EXPECT_TRUE(found) << "expected \"" << c.message << "\" in \"" << errors[0] << "\"";
  }
}

TEST(Content, BrokenSceneIsNotLoadedAndTheGameGoesOn) {
  Engine e(testing_support::coreOptions("core_content_broken"));
  ASSERT_TRUE(e.loadScene("Good"));
  e.runFrames(1);
  ASSERT_EQ(e.activeScene().name(), "Good");
  // Emptied so that the message looked for below can only come from loading Bad.
  Log::clear();
  e.loadScene("Bad");
  e.runFrames(2);
  EXPECT_EQ(e.activeScene().name(), "Good");
  EXPECT_TRUE(Log::contains("scenes/Bad.json: object 'A', component 'Nope': unknown component type"));
  // Also covers scenes the test never asks for, which is how Missing turns up, ahead of the
  // unknown type.
  auto problems = checkContent(e);
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_NE(problems[0].find("scene 'Missing' has no file"), std::string::npos);
  EXPECT_NE(problems[1].find("unknown component type"), std::string::npos);
}

}  // namespace

namespace {

struct BaseWithColour : engine::Component {
  engine::Color tint;
};
struct Derived : BaseWithColour {
  int extra = 0;
};
// &Derived::tint is a pointer to a member of BaseWithColour, since tint is declared there. field()
// must therefore accept members of a base class, not just of the registered type.
static engine::Registration<Derived> regDerived("ContentDerived", [](auto& t) {
  t.field("tint", &Derived::tint).field("extra", &Derived::extra);
});

TEST(Content, FieldsOfABaseClassAreRegisteredOnTheDerivedType) {
  engine::Engine e(testing_support::coreOptions());
  engine::SceneBuilder b(e, "x.json");
  ASSERT_TRUE(b.parseJson(engine::Json::parse(
      R"({"name": "S", "objects": [{"name": "A", "components": [{"type": "ContentDerived", "tint": "#ff0000", "extra": 2}]}]})")));
  ASSERT_TRUE(b.buildAll() && b.finish());
  auto roots = b.takeRoots();
  auto* d = roots[0]->getComponent<Derived>();
  EXPECT_EQ(d->tint, (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(d->extra, 2);
}

}  // namespace

// A template whose fields name objects of the scene it is placed in ("/Hero"),
// placed by a scene with overrides on a child, and copied while the game runs.
class TemplateSceneFields : public ::testing::Test {
protected:
  // The test framework makes a fresh fixture for each test, so Panel is written anew and
  // checkContent does not see scene files left by another test.
  TemplateSceneFields() : dir_(std::filesystem::temp_directory_path() / ("tpl_test_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir_ / "scenes");
    std::filesystem::create_directories(dir_ / "templates");
    // The leading slash makes "/Hero" a name in the scene around the copy. "Panel/Inner" starts at
    // the template's own root and must lead to the copy's child, even when the copy is called Hud.
    write("templates/Panel.json", R"({"name": "Panel",
      "components": [{"type": "ContentTarget", "other": "/Hero", "partner": "Panel/Inner",
                      "onClick": [{"target": "/Hero", "call": "SetActive", "arg": false},
                                  {"target": "Panel/Inner", "call": "SetActive", "arg": false}]}],
      "children": [{"name": "Inner", "components": [{"type": "ContentTarget", "text": "inner"}]}]})");
  }
  ~TemplateSceneFields() override { std::filesystem::remove_all(dir_); }
  // The stream is a temporary, closed at the end of the statement, so the text is written out
  // before an engine reads it. It creates no folders, so rel must lie in one the constructor made.
  void write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel) << text; }
  EngineOptions options() {
    EngineOptions o = testing_support::coreOptions();
    o.contentDir = dir_;
    return o;
  }
  static Target& targetOf(Object& o) { return *o.getComponent<Target>(); }
  std::filesystem::path dir_;
};

TEST_F(TemplateSceneFields, PlacementBindsTheSceneAndOverridesAChild) {
  // The override key is the child's path inside the template, a colon and the component type. It
  // replaces Inner's "inner" with "placed" in this copy.
  write("scenes/Level.json", R"({"name": "Level", "objects": [{"name": "Hero"},
    {"name": "Ui", "children": [{"template": "Panel", "name": "Hud",
                                 "fields": {"Inner:ContentTarget": {"text": "placed"}}}]}]})");
  Engine e(options());
  ASSERT_TRUE(e.loadSceneFile(dir_ / "scenes" / "Level.json"));
  Object& hero = *e.find("Hero");
  Object& hud = *e.find("Ui/Hud");
  Object& inner = *e.find("Ui/Hud/Inner");
  EXPECT_EQ(targetOf(hud).other.get(), &hero);
  EXPECT_EQ(targetOf(hud).partner.get(), &targetOf(inner)) << "a path inside the template names the copy's own child";
  EXPECT_EQ(targetOf(inner).text, "placed");
  targetOf(hud).onClick.invoke();
  EXPECT_FALSE(hero.activeSelf());
  EXPECT_FALSE(inner.activeSelf());

  // A copy made while the game runs binds against the loaded scenes too.
  hero.setActive(true);
  Object* copy = e.instantiate("Panel", {}, {});
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(targetOf(*copy).other.get(), &hero);
  EXPECT_EQ(targetOf(*copy).partner.get(), &targetOf(copy->transform().child(0)->object()));
}

TEST_F(TemplateSceneFields, ASceneWithoutTheNamedObjectIsReportedInItsOwnFile) {
  write("scenes/Empty.json", R"({"name": "Empty", "objects": [{"template": "Panel", "name": "Hud"}]})");
  // Hero is present here, so the override for a child that does not exist is the one problem. The
  // placement gives no name and goes by the template's, hence 'Panel/Nope' in the message.
  write("scenes/BadChild.json",
        R"({"name": "BadChild", "objects": [{"name": "Hero"}, {"template": "Panel", "fields": {"Nope:ContentTarget": {"text": "x"}}}]})");
  Engine e(options());
  auto problems = checkContent(e);
  std::string all;
  // Joined into one text, so the checks do not depend on the number or order of the problems.
  for (auto& p : problems) all += p + "\n";
  EXPECT_NE(all.find("scenes/Empty.json: object 'Hud', component 'ContentTarget', field 'other': dangling reference '/Hero'"),
            std::string::npos)
      << all;
  EXPECT_NE(all.find("scenes/BadChild.json: object 'Panel/Nope', component 'ContentTarget': the template has no child 'Nope'"),
            std::string::npos)
      << all;
  EXPECT_EQ(all.find("templates/Panel.json"), std::string::npos) << "the template alone is sound:\n" << all;
}
