// Scenes are read anew on every retry and switch, but their parsed form is
// kept for the run: a scene built from the kept form is the scene built from
// the file, and a file changed on disk is read afresh.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/json_file.h"
#include "support/core_fixture.h"

using namespace engine;

namespace {

class Keeper : public Component {
public:
  std::string label;
  Handle<Object> partner;
  int count = 0;
};
static Registration<Keeper> reg("KeptProbe", [](auto& t) {
  t.field("label", &Keeper::label).field("partner", &Keeper::partner).field("count", &Keeper::count);
});

// Every object of the active scene with what content sets on it, one line each.
std::string describe(Engine& e) {
  std::ostringstream out;
  e.forEachObject([&](Object& o) {
    auto p = o.transform().localPosition();
    out << o.path() << " tag=" << o.tag() << " layer=" << o.layer() << " active=" << o.activeSelf() << " at=" << p.x
        << "," << p.y << "," << p.z;
    for (auto& c : o.components()) {
      out << " [" << (c->typeInfo() ? c->typeInfo()->name : "?") << (c->enabled() ? "" : " off");
      if (auto* k = dynamic_cast<Keeper*>(c.get()))
        out << " label=" << k->label << " count=" << k->count << " partner=" << (k->partner ? k->partner->path() : "-");
      out << "]";
    }
    out << "\n";
  });
  return out.str();
}

const char* kFirst = R"({"name": "First", "objects": [
  {"name": "Keeper", "components": [{"type": "KeptProbe", "label": "keeper"}]},
  {"name": "Player", "tag": "Player", "layer": "Player", "position": [1, 2, 0],
   "components": [{"type": "KeptProbe", "label": "player", "partner": "Player/Feet", "count": 3}],
   "children": [{"name": "Feet", "position": [0, -1, 0]},
                {"template": "Bullet", "name": "Shot", "position": [2, 0, 0]}]}]})";

const char* kSecond = R"({"name": "Second", "objects": [{"name": "Only"}]})";

// A content folder of its own, so the test can change its files.
class KeptScenes : public ::testing::Test {
protected:
  KeptScenes() : dir_(std::filesystem::temp_directory_path() / ("kept_scene_test_" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "scenes");
    const std::string data = std::string(GAME_TEST_DATA) + "/core_content";
    std::filesystem::copy(data + "/templates", dir_ / "templates", std::filesystem::copy_options::recursive);
    std::filesystem::copy_file(data + "/layers.json", dir_ / "layers.json");
    write("build.json", R"({"scenes": ["First", "Second"]})");
    write("scenes/First.json", kFirst);
    write("scenes/Second.json", kSecond);
    restart();
  }
  ~KeptScenes() override {
    engine_.reset();
    std::filesystem::remove_all(dir_);
  }

  // A new engine over the folder, with nothing kept.
  void restart() {
    engine_.reset();
    EngineOptions o = testing_support::coreOptions();
    o.contentDir = dir_;
    engine_ = std::make_unique<Engine>(o);
  }

  void write(const std::string& file, const std::string& text) { std::ofstream(dir_ / file, std::ios::trunc) << text; }

  // Loads a scene and lets its switch happen.
  void load(const std::string& name) {
    ASSERT_TRUE(engine_->loadScene(name));
    engine_->runFrames(1);
  }

  Engine& e() { return *engine_; }

  std::filesystem::path dir_;
  std::unique_ptr<Engine> engine_;
};

TEST_F(KeptScenes, ASceneBuiltAgainFromItsKeptFormIsTheSameAndIsNotParsedAgain) {
  load("First");
  const std::string first = describe(e());
  ASSERT_NE(first.find("Player/Shot"), std::string::npos) << first;
  ASSERT_NE(first.find("partner=Player/Feet"), std::string::npos) << first;
  load("Second");
  const size_t parses = e().parsedFiles().parses();
  for (int round = 0; round < 3; ++round) {
    load("First");
    EXPECT_EQ(e().activeScene().name(), "First");
    EXPECT_EQ(describe(e()), first) << "round " << round;
    // The partner is the new scene's own object, not one of an earlier build.
    EXPECT_EQ(e().find("Player")->getComponent<Keeper>()->partner.get(), e().find("Player/Feet"));
    load("Second");
  }
  EXPECT_EQ(e().parsedFiles().parses(), parses);

  // A fresh engine that parses the file builds the same scene.
  restart();
  load("First");
  EXPECT_EQ(describe(e()), first);
}

TEST_F(KeptScenes, AFileChangedOnDiskIsReadAfresh) {
  load("First");
  load("Second");
  // Each change is made between two loads of the same engine; the first keeps
  // the file's length, so only its text tells the change.
  struct Change {
    const char* from;
    const char* to;
    const char* expect;
  };
  const Change changes[] = {
      {"\"count\": 3", "\"count\": 4", "count=4"},
      {"\"label\": \"player\"", "\"label\": \"runner up\"", "label=runner up"},
      {"\"position\": [1, 2, 0]", "\"position\": [5, 2, 0], \"tag\": \"Hero\"", "Player tag=Hero"},
  };
  std::string text = kFirst;
  for (const Change& c : changes) {
    text.replace(text.find(c.from), std::string(c.from).size(), c.to);
    write("scenes/First.json", text);
    load("First");
    EXPECT_NE(describe(e()).find(c.expect), std::string::npos) << c.to << "\n" << describe(e());
    load("Second");
  }
}

TEST_F(KeptScenes, ABrokenFileIsRefusedWithItsNameEvenAfterAGoodOneWasKept) {
  load("First");
  load("Second");
  const struct {
    const char* text;
    const char* message;
  } broken[] = {
      {R"({"name": "First", "objects": [)", "scenes/First.json: not valid JSON"},
      {R"({"name": "First", "objects": [{"name": "P", "components": [{"type": "KeptProbe", "count": "x"}]}]})",
       "scenes/First.json: object 'P', component 'KeptProbe', field 'count': expected a number"},
      {R"([1, 2])", "scenes/First.json: expected an object at the top"},
  };
  for (const auto& b : broken) {
    write("scenes/First.json", b.text);
    Log::clear();
    ASSERT_TRUE(e().loadScene("First"));
    e().runFrames(1);
    EXPECT_EQ(e().activeScene().name(), "Second") << b.text;
    EXPECT_TRUE(Log::contains(b.message)) << b.text;
    EXPECT_TRUE(Log::contains("Scene 'First' was not loaded")) << b.text;
  }
  // Mended, it loads again.
  write("scenes/First.json", kFirst);
  load("First");
  EXPECT_EQ(e().activeScene().name(), "First");
  EXPECT_NE(e().find("Player/Shot"), nullptr);
}

TEST_F(KeptScenes, ABackgroundLoadBuildsFromTheKeptFormToo) {
  load("First");
  const std::string first = describe(e());
  load("Second");
  const size_t parses = e().parsedFiles().parses();
  e().objectsPerLoadFrame = 1;
  auto op = e().loadSceneAsync("First");
  for (int i = 0; i < 20 && !op->isDone(); ++i) e().runFrames(1);
  ASSERT_TRUE(op->isDone());
  EXPECT_FALSE(op->failed());
  EXPECT_EQ(describe(e()), first);
  EXPECT_EQ(e().parsedFiles().parses(), parses);
}

TEST_F(KeptScenes, TheNextSceneIsReadAheadAndTakenOnlyWhileItsFileHoldsWhatWasRead) {
  // The file may change before or after the reader ahead gets to it: either
  // way the switch builds what the file holds when it happens.
  const struct {
    const char* rewrite;  // null: left as it is
    const char* object;   // expected in the scene switched to
    const char* error;    // or the switch refused with this
  } cases[] = {
      {nullptr, "Only", nullptr},
      {R"({"name": "Second", "objects": [{"name": "Changed"}]})", "Changed", nullptr},
      {R"({"name": "Second", "objects": [)", nullptr, "scenes/Second.json: not valid JSON"},
  };
  for (const auto& c : cases) {
    write("scenes/Second.json", kSecond);
    restart();
    e().readScenesAhead(true);
    load("First");
    ASSERT_TRUE(e().parsedFiles().readingAhead(dir_ / "scenes" / "Second.json"));
    const size_t parses = e().parsedFiles().parses();
    if (c.rewrite) write("scenes/Second.json", c.rewrite);
    Log::clear();
    ASSERT_TRUE(e().loadScene("Second"));
    e().runFrames(1);
    if (c.object) {
      EXPECT_EQ(e().activeScene().name(), "Second");
      EXPECT_NE(e().find(c.object), nullptr) << c.object;
    } else {
      EXPECT_EQ(e().activeScene().name(), "First");
      EXPECT_TRUE(Log::contains(c.error)) << c.error;
    }
    if (!c.rewrite) {
      EXPECT_EQ(e().parsedFiles().parses(), parses);  // taken as read ahead
    }
    EXPECT_FALSE(e().parsedFiles().readingAhead(dir_ / "scenes" / "Second.json"));
  }
}

TEST_F(KeptScenes, NothingIsReadAheadUnlessAsked) {
  load("First");
  EXPECT_FALSE(e().parsedFiles().readingAhead(dir_ / "scenes" / "Second.json"));
}

TEST(ParsedFiles, KeepsOneFormPerTextAndNeverChangesOneHandedOut) {
  ParsedFiles files;
  std::string error;
  auto a = files.parse("x.json", R"({"a": 1})", "x.json", error);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(files.parse("x.json", R"({"a": 1})", "x.json", error), a);
  EXPECT_EQ(files.parses(), 1u);
  // The same text under another name is another file.
  auto other = files.parse("y.json", R"({"a": 1})", "y.json", error);
  EXPECT_NE(other, a);
  EXPECT_EQ(files.kept(), 2u);

  auto b = files.parse("x.json", R"({"a": 2})", "x.json", error);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(b, a);
  EXPECT_EQ((*a)["a"], 1);  // still whole for a build that holds it
  EXPECT_EQ((*b)["a"], 2);

  EXPECT_EQ(files.parse("x.json", R"({"a": )", "x.json", error), nullptr);
  EXPECT_EQ(error.rfind("x.json: not valid JSON", 0), 0u) << error;
  EXPECT_EQ(files.kept(), 1u);  // a refused text is not kept, nor the one before it
  EXPECT_EQ((*b)["a"], 2);

  error.clear();
  EXPECT_EQ(files.parse("x.json", std::string(300, '[') + std::string(300, ']'), "x.json", error), nullptr);
  EXPECT_NE(error.find("nested 300 levels deep"), std::string::npos) << error;
}

// A folder of files for the reader ahead, removed at the end.
class ReadAheadFiles : public ::testing::Test {
protected:
  ReadAheadFiles() : dir_(std::filesystem::temp_directory_path() / ("read_ahead_test_" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  ~ReadAheadFiles() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary | std::ios::trunc) << text;
    return dir_ / name;
  }
  std::filesystem::path dir_;
};

TEST_F(ReadAheadFiles, WhatIsReadAheadIsTakenOnlyForTheTextTheFileHoldsWhenLoaded) {
  const std::string good = R"({"a": [1, 2, {"b": "c"}]})";
  const struct {
    const char* name;
    const char* onDisk;  // null: no such file
    const char* loaded;  // the text the file holds when it is loaded
    bool takenAhead;
    const char* error;  // the load refused with this
  } cases[] = {
      {"same", good.c_str(), good.c_str(), true, nullptr},
      {"edited", good.c_str(), R"({"a": 2})", false, nullptr},
      {"mended", R"({"a": )", R"({"a": 3})", false, nullptr},
      {"broken", R"({"a": )", R"({"a": )", false, "broken.json: not valid JSON"},
      {"broken later", good.c_str(), R"([[)", false, "broken later.json: not valid JSON"},
      {"missing", nullptr, R"({"a": 4})", false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string label = std::string(c.name) + ".json";
    const auto file = c.onDisk ? write(label, c.onDisk) : dir_ / label;
    ParsedFiles files;
    files.readAhead(file);
    EXPECT_TRUE(files.readingAhead(file));
    const size_t parses = files.parses();
    std::string error;
    auto doc = files.parse(file, c.loaded, label, error);
    EXPECT_FALSE(files.readingAhead(file));
    EXPECT_EQ(files.parses(), c.takenAhead ? parses : parses + 1);
    if (c.error) {
      EXPECT_EQ(doc, nullptr);
      EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
      EXPECT_EQ(files.kept(), 0u);
      continue;
    }
    ASSERT_NE(doc, nullptr) << error;
    EXPECT_EQ(*doc, parseJsonText(c.loaded));                   // the same tree as parsed on the spot
    EXPECT_EQ(files.parse(file, c.loaded, label, error), doc);  // and kept
  }
}

TEST_F(ReadAheadFiles, FilesReadAheadInTurnComeBackEachWholeInAnyOrder) {
  ParsedFiles files;
  std::vector<std::pair<std::filesystem::path, std::string>> made;
  for (int i = 0; i < 12; ++i) {
    std::string text = "{\"n\": " + std::to_string(i) + ", \"pad\": \"" + std::string(1000 * i, 'x') + "\"}";
    made.emplace_back(write("f" + std::to_string(i) + ".json", text), text);
    files.readAhead(made.back().first);
  }
  files.readAhead(made[3].first);  // asked twice, read once
  EXPECT_EQ(files.parses(), made.size());
  for (int i = static_cast<int>(made.size()) - 1; i >= 0; --i) {
    std::string error;
    auto doc = files.parse(made[i].first, made[i].second, "f", error);
    ASSERT_NE(doc, nullptr) << error;
    EXPECT_EQ((*doc)["n"], i);
    EXPECT_EQ((*doc)["pad"].get<std::string>().size(), 1000u * static_cast<size_t>(i));
  }
  EXPECT_EQ(files.parses(), made.size());
  EXPECT_EQ(files.kept(), made.size());
}

TEST_F(ReadAheadFiles, FilesDroppedWhileBeingReadAheadLeaveNothingBehind) {
  // A large file, so the reader is still at it when the files are dropped.
  std::string big = "[";
  for (int i = 0; i < 20000; ++i) big += (i ? "," : "") + std::string(R"({"k": [1, 2, 3]})");
  big += "]";
  const auto file = write("big.json", big);
  for (int round = 0; round < 3; ++round) {
    ParsedFiles files;
    files.readAhead(file);
  }
  ParsedFiles files;
  files.readAhead(file);
  files.clear();
  EXPECT_FALSE(files.readingAhead(file));
  std::string error;
  auto doc = files.parse(file, R"([1])", "big.json", error);
  ASSERT_NE(doc, nullptr) << error;
  EXPECT_EQ(*doc, parseJsonText("[1]"));
}

TEST_F(ReadAheadFiles, ATextFileIsReadWholeWhateverItsSize) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"small", "{}"},
      {"with zero bytes", std::string("a\0b\0", 4)},
      {"larger than a read buffer", std::string(300000, 'q') + "end"},
  };
  for (const auto& c : cases) {
    const auto file = write(c.name, c.text);
    std::string read = "left over";
    ASSERT_TRUE(readTextFile(file, read)) << c.name;
    EXPECT_EQ(read, c.text) << c.name;
  }
  std::string read;
  EXPECT_FALSE(readTextFile(dir_ / "no such file", read));
}

}  // namespace
