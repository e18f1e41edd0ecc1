// Button bindings from scene files: each call is bound to its component and
// operation when the scene loads (and a copy's calls to the copy's
// components); a call to an operation that does not exist is a content error
// that names the file, the object, the component and the field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/scene_builder.h"
#include "engine/core/engine.h"
#include "engine/ui/button.h"

using namespace engine;

namespace {

class BindingProbe : public Component {
public:
  int starts = 0;
  int total = 0;
  void start() { ++starts; }
  void add(int n) { total += n; }
};
const Registration<BindingProbe> kProbe("BindingProbe",
                                        [](auto& t) { t.op("Start", &BindingProbe::start).op("Add", &BindingProbe::add); });

EngineOptions bindingContent() {
  EngineOptions o;
  o.headless = true;
  o.echoLog = false;
  o.contentDir = std::string(GAME_TEST_DATA) + "/ui_bindings";
  return o;
}

void click(Button& b) {
  b.pointerDown();
  b.pointerUp(true);
}

TEST(ButtonBindings, AreBoundWhenTheSceneLoadsAndACopyCallsItsOwnComponents) {
  Engine e(bindingContent());
  ASSERT_TRUE(e.loadScene("Menu"));
  e.runFrames(1);
  Object* panel = e.find("Panel");
  ASSERT_NE(panel, nullptr);
  auto* probe = panel->getComponent<BindingProbe>();
  auto* play = e.find("Panel/Play")->getComponent<Button>();
  ASSERT_TRUE(probe && play);
  ASSERT_EQ(play->onClick.calls.size(), 2u);
  const TypeInfo* ti = probe->typeInfo();
  const char* ops[] = {"Start", "Add"};
  for (size_t i = 0; i < 2; ++i) {
    const EventCall& c = play->onClick.calls[i];
    EXPECT_TRUE(c.bound());
    EXPECT_EQ(c.receiver.get(), probe);
    EXPECT_EQ(c.op, ti->op(ops[i]));
  }
  click(*play);
  EXPECT_EQ(probe->starts, 1);
  EXPECT_EQ(probe->total, 2);

  Object& copy = e.clone(*panel);
  auto* copyProbe = copy.getComponent<BindingProbe>();
  auto* copyPlay = copy.transform().child(0)->object().getComponent<Button>();
  ASSERT_TRUE(copyProbe && copyPlay);
  EXPECT_EQ(copyPlay->onClick.calls[0].receiver.get(), copyProbe);
  click(*copyPlay);
  EXPECT_EQ(copyProbe->starts, 1);
  EXPECT_EQ(probe->starts, 1);

  // A bound receiver that goes is not called, and nothing else is in its place.
  e.destroy(copyProbe);
  e.runFrames(1);
  click(*copyPlay);
  EXPECT_EQ(probe->starts, 1);
}

TEST(ButtonBindings, ACallToAMissingOperationIsAContentErrorNamingTheSpot) {
  Engine e(bindingContent());
  std::vector<std::string> problems = checkContent(e);
  const std::string expected =
      "scenes/Broken.json: object 'Panel/Play', component 'Button', field 'onClick': call 1: unknown operation 'Strat' on "
      "'BindingProbe'";
  bool found = false;
  for (const auto& p : problems) {
    found = found || p.find(expected) != std::string::npos;
    EXPECT_EQ(p.find("Menu.json"), std::string::npos) << p;
  }
  EXPECT_TRUE(found) << ::testing::PrintToString(problems);
}

}  // namespace
