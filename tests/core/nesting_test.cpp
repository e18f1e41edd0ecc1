// Content nested deeper than the game allows is refused with the file and the
// depth, and never walks the stack down as far as the file says.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/content/scene_builder.h"
#include "engine/core/json_file.h"
#include "support/core_fixture.h"

using namespace engine;

namespace {

// Strings of brackets and chains of child objects are generated at chosen depths and fed to the
// engine at three places: the bare JSON functions, a SceneBuilder reading one scene, and an Engine
// reading its project files. The fixture gives each test a scratch content folder, and buildScene
// rewrites the same scene file there before making a new engine, so the templates a case needs
// must be written first. Scene errors come back as a list, while project file errors are looked up
// in the log.
std::string nestedArrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// An object with `levels` levels of children (itself included), each named L<n>.
std::string childChain(int levels, const std::string& leaf = R"({"name": "Leaf"})") {
  // The text grows from the inside out: the leaf comes first and each pass wraps one more parent
  // round it. With levels = 3 the result is L1 holding L2 holding the leaf; with levels = 1 it is
  // the leaf alone.
  std::string s = leaf;
  for (int i = levels - 1; i >= 1; --i) s = R"({"name": "L)" + std::to_string(i) + R"(", "children": [)" + s + "]}";
  return s;
}

TEST(JsonNesting, MeasuresArraysAndObjectsButNotBracketsInTexts) {
  // In the fourth text an escaped quote does not end the string, so the brackets after it are
  // still text. In the fifth the backslash itself is escaped, the string ends, and [[]] adds two
  // levels to the outer one. Closing brackets with nothing open must not take the count below
  // zero, or the sixth would come out under 2.
  const std::pair<std::string, int> cases[] = {
      {"3", 0},
      {"[]", 1},
      {R"({"a": [1, {"b": []}]})", 4},
      {R"(["[[[[", "\"[[["])", 1},
      {R"(["\\", [[]]])", 3},
      {"]]]][[", 2},
      {nestedArrays(100000), 100000},
  };
  for (const auto& [text, depth] : cases) EXPECT_EQ(jsonNesting(text), depth) << text.substr(0, 40);
}

TEST(JsonNesting, TheLimitIsRefusedAboveAndTakenAtIt) {
  EXPECT_NO_THROW(parseJsonText(nestedArrays(kJsonNestingLimit)));
  try {
    parseJsonText(nestedArrays(kJsonNestingLimit + 1));
    ADD_FAILURE() << "accepted";
  } catch (const JsonTextError& e) {
    EXPECT_NE(std::string(e.what()).find("nested " + std::to_string(kJsonNestingLimit + 1) + " levels deep"),
              std::string::npos)
        << e.what();
  }
}

// A scratch content folder with the files a case writes.
class NestingContent : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("nesting_test_" + std::to_string(::getpid()));
    // A process id can be reused, so a folder left by a run that never reached TearDown is removed
    // first.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "scenes");
    std::filesystem::create_directories(dir_ / "templates");
    write("build.json", R"({"scenes": ["Deep"]})");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel) << text; }
  EngineOptions options() {
    EngineOptions o = testing_support::coreOptions();
    o.contentDir = dir_;
    return o;
  }
  std::vector<std::string> buildScene(const std::string& objects) {
    write("scenes/Deep.json", R"({"name": "Deep", "objects": [)" + objects + "]}");
    Engine e(options());
    SceneBuilder b(e, dir_ / "scenes" / "Deep.json");
    if (b.parseFile() && b.buildAll()) b.finish();
    return b.errors();
  }
  static bool mentions(const std::vector<std::string>& errors, const std::string& what) {
    for (auto& e : errors)
      if (e.find(what) != std::string::npos) return true;
    return false;
  }
  std::filesystem::path dir_;
};

TEST_F(NestingContent, ScenesAndTemplatesDeeperThanTheLimitAreRefused) {
  struct Case {
    const char* what;
    std::string objects;
    std::string message;
  };
  const int over = kObjectDepthLimit + 1;
  write("templates/Tower.json", childChain(40));
  write("templates/Loop.json", R"({"name": "Loop", "children": [{"template": "Loop"}]})");
  write("templates/Ping.json", R"({"name": "Ping", "children": [{"template": "Pong"}]})");
  write("templates/Pong.json", R"({"name": "Pong", "children": [{"template": "Ping"}]})");
  write("templates/Arrays.json", R"({"name": "A", "position": )" + nestedArrays(100000) + "}");
  // Depths add up across the wrapping. The scene's object, its objects array and the object A make
  // 3 levels round the 100000 arrays; a template file has just its own object, hence 100001. The
  // Tower takes the leaf's place at level 30, so the 29 levels above it and its own 40 give 69.
  const Case cases[] = {
      {"a value nested 100000 deep", R"({"name": "A", "position": )" + nestedArrays(100000) + "}",
       "scenes/Deep.json: nested 100003 levels deep, more than the 200 allowed"},
      {"children a level too deep", childChain(over),
       "children nested " + std::to_string(over) + " levels deep, more than the " +
           std::to_string(kObjectDepthLimit) + " allowed"},
      {"a deep template placed deep", childChain(30, R"({"template": "Tower"})"),
       "children nested 69 levels deep with the template 'Tower'"},
      {"a template that places itself", R"({"template": "Loop"})", "the template 'Loop' places itself"},
      {"two templates that place each other", R"({"template": "Ping"})", "the template 'Ping' places itself"},
      {"a template nested too deep", R"({"template": "Arrays"})",
       "templates/Arrays.json: nested 100001 levels deep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto errors = buildScene(c.objects);
    ASSERT_FALSE(errors.empty());
    EXPECT_TRUE(mentions(errors, c.message)) << errors[0];
  }
}

TEST_F(NestingContent, TreesAtTheLimitAreBuilt) {
  write("templates/Tower.json", childChain(40));
  // The second tree reaches the same depth through a template: its leaf has limit - 40 levels
  // above it and is replaced by a Tower of 40, which comes to exactly the limit.
  const std::string cases[] = {childChain(kObjectDepthLimit),
                               childChain(kObjectDepthLimit - 39, R"({"template": "Tower"})")};
  for (const auto& objects : cases) {
    auto errors = buildScene(objects);
    EXPECT_TRUE(errors.empty()) << errors[0];
  }
}

TEST_F(NestingContent, DeepProjectFilesAreReportedAndLeftOut) {
  const std::string deep = nestedArrays(50000);
  write("layers.json", R"({"layers": )" + deep + "}");
  write("config.json", R"({"title": )" + deep + "}");
  write("build.json", R"({"scenes": )" + deep + "}");
  Log::clear();
  Engine e(options());
  EXPECT_TRUE(e.buildList().empty());
  EXPECT_TRUE(e.config().empty());
  for (const char* file : {"layers.json", "config.json", "build.json"}) {
    // The file name and the depth must stand in one log line; 50001 is the 50000 arrays plus the
    // object that holds them.
    bool named = false;
    for (auto& line : Log::lines())
      named = named || (line.text.find(file) != std::string::npos &&
                        line.text.find("nested 50001 levels deep") != std::string::npos);
    EXPECT_TRUE(named) << file;
  }
}

}  // namespace
