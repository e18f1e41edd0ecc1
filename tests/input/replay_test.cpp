// Recording a run and replaying it into a fresh engine: the same scene, the
// same input frame for frame, the same movement; and damaged files refused.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/core/random.h"
#include "input_fixture.h"

using engine::Input;
using engine::InputFileError;
using engine::Key;
using engine::PadAxis;
using engine::PadButton;
using engine::Vec2;
using engine::Vec3;

namespace {

// Walks by the "Horizontal" axis, hops on "Jump", and writes down every
// frame what it saw (and a random number), so two runs can be compared line
// by line.
class InputWalker : public engine::Component {
public:
  // Units per second at full axis: held for one second at an axis of 1, the walker moves 1 along
  // x.
  float speed = 1;
  int hops = 0;
  // One line per onUpdate. The walker first updates in frame 2, so entry i belongs to frame i + 2;
  // the tests index and label frames by that rule.
  std::vector<std::string> trace;

  // Moves first and writes the line afterwards, so each line shows where this frame's input took
  // the walker. The position is changed in a local copy and stored once.
  void onUpdate() override {
    Input& in = *engine().subsystem<Input>();
    Vec3 p = transform().localPosition();
    p.x += in.axis("Horizontal") * speed * time().deltaTime;
    if (in.buttonDown("Jump")) {
      p.y += 1;
      ++hops;
    }
    // z keeps its last value after the pointer is let go, so a wrong pointer position during the
    // hold still shows in the later lines and in the final position.
    if (in.pointerHeld()) p.z = in.pointerNormalized().x;
    transform().setLocalPosition(p);
    std::ostringstream o;
    Vec2 ptr = in.pointerNormalized();
    // Each line draws one random number. An extra or missing update in the replay would therefore
    // shift the numbers of the lines after it, not just the frame counts.
    o << time().frameCount << " x=" << p.x << " y=" << p.y << " z=" << p.z << " ptr=" << ptr.x << "," << ptr.y
      << " held=" << in.pointerHeld() << in.pointerPressed() << in.pointerReleased() << " touches=" << in.touchCount()
      << " space=" << in.keyHeld(Key::Space) << in.keyPressed(Key::Space) << " back=" << in.backPressed()
      << " stick=" << in.padAxis(PadAxis::LeftX) << " random=" << engine::Random::value();
    trace.push_back(o.str());
  }
};

engine::Registration<InputWalker> walkerReg("InputWalker", [](auto& t) { t.field("speed", &InputWalker::speed); });

// The process id keeps test programs running at the same time apart. It stays the same for the
// whole run, so the cleanup finds the directory that tempFile made.
std::filesystem::path tempDir() {
  return std::filesystem::temp_directory_path() / ("input_test_" + std::to_string(::getpid()));
}
// The recordings of one test program go away with it.
struct TempDirCleanup {
  // Runs when static objects are destroyed, after the tests. The error_code form reports a failed
  // removal through ec instead of throwing, since an exception leaving a destructor would end the
  // program.
  ~TempDirCleanup() {
    std::error_code ec;
    std::filesystem::remove_all(tempDir(), ec);
  }
} tempDirCleanup;

// Makes the directory, not the file, and returns the path. Calling it again is harmless, as
// create_directories accepts a directory that is already there.
std::string tempFile(const std::string& name) {
  std::filesystem::create_directories(tempDir());
  return (tempDir() / name).string();
}

std::string readAll(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// A run with every kind of input, some of it in quick taps.
void scriptRun(Input& in) {
  // The last argument of each call is the frame in which the event happens, so the whole script is
  // queued before the first frame runs.
  in.pressKey(Key::Right, 3);
  in.pressKey(Key::Space, 10);
  in.releaseKey(Key::Space, 10);  // a tap inside one frame
  in.releaseKey(Key::Right, 30);
  // The second hop of the run: the controller's A works "Jump" as well as Space does.
  in.pressPad(PadButton::A, 20);
  in.releasePad(PadButton::A, 22);
  in.movePadAxis(PadAxis::LeftX, -0.7f, 35);
  in.movePadAxis(PadAxis::LeftX, 0.0f, 48);
  in.pressPointer({640, 360}, 0, 50);
  // x goes from 660 in frame 51 to 800 in frame 58, or 0.515625 to 0.625 of a window 1280 wide, so
  // z changes from frame to frame.
  for (int f = 51; f <= 58; ++f) in.movePointer({640.0f + 20.0f * static_cast<float>(f - 50), 300}, f);
  in.releasePointer(0, 60);
  // Touches 7 and 8 overlap, so the traced count goes up to two and comes down again one finger at
  // a time.
  in.touchDown(7, {100, 600}, 64);
  in.touchDown(8, {1100, 600}, 65);
  in.touchMove(7, {160, 580}, 66);
  in.touchUp(7, 70);
  in.touchUp(8, 72);
  in.pressKey(Key::Escape, 80);
  in.releaseKey(Key::Escape, 81);
}

// Longer than the script, whose last event is in frame 81. The nine quiet frames at the end can
// only come back if the recording stores its length.
constexpr int kFrames = 90;

struct RunResult {
  std::vector<std::string> trace;
  Vec3 position;
  int hops = 0;
  int64_t frames = 0;
};

// Copies what the tests compare, because the engine and its walker are gone once record or replay
// returns. Without a walker the trace stays empty, which the size check in the first test catches.
RunResult finish(engine::Engine& e) {
  RunResult r;
  auto* w = e.findObjectOfType<InputWalker>();
  if (!w) return r;
  r.trace = w->trace;
  r.position = w->transform().localPosition();
  r.hops = w->hops;
  r.frames = e.time().frameCount;
  return r;
}

RunResult record(const std::string& file) {
  engine::Engine e(inputtest::options());
  Input& in = *e.subsystem<Input>();
  e.loadScene("Field");
  // Started before frame 1, so the frame numbers in the file are the same as the engine's. The
  // scene name passed here is what startReplay later returns.
  in.startRecording(file, "Field");
  scriptRun(in);
  e.runFrames(kFrames);
  in.stopRecording();
  return finish(e);
}

// Plays the file in a new engine and takes the scene from the file, so startReplay has to come
// before loadScene.
RunResult replay(const std::string& file, int windowW = 1280, int windowH = 720) {
  for (int i = 0; i < 7; ++i) engine::Random::value();  // the replay must not depend on where the generator stood
  engine::Engine e(inputtest::options());
  Input& in = *e.subsystem<Input>();
  in.setWindowSize(windowW, windowH);
  std::string scene = in.startReplay(file);
  e.loadScene(scene);
  // 900 frames is only an upper limit: a replay that failed to end would stop there and fail the
  // two checks below instead of hanging.
  e.runFrames(10 * kFrames);  // stops when the recording ends
  EXPECT_TRUE(e.quitRequested());
  EXPECT_TRUE(in.replayFinished());
  return finish(e);
}

}  // namespace

TEST(Replay, ReproducesARecordedRunFrameForFrame) {
  std::string file = tempFile("run.rec");
  RunResult a = record(file);
  ASSERT_EQ(a.trace.size(), static_cast<size_t>(kFrames - 1));  // the scene arrives after frame 1
  EXPECT_EQ(a.hops, 2);                                         // the Space tap and the controller's A
  EXPECT_GT(a.position.x, 0.0f);
  // Frame 80 is entry 78, by the i + 2 rule.
  EXPECT_TRUE(a.trace[79 - 1].find("back=1") != std::string::npos) << a.trace[79 - 1];  // Escape, frame 80

  RunResult b = replay(file);
  EXPECT_EQ(b.frames, kFrames);
  // Asserted before the loop, so that b.trace[i] can't run past the end of a shorter trace.
  ASSERT_EQ(b.trace.size(), a.trace.size());
  for (size_t i = 0; i < a.trace.size(); ++i) ASSERT_EQ(b.trace[i], a.trace[i]) << "frame " << i + 2;
  EXPECT_EQ(b.position, a.position);
  EXPECT_EQ(b.hops, a.hops);
}

TEST(Replay, AnotherWindowSizeKeepsThePointerInPlace) {
  std::string file = tempFile("sized.rec");
  RunResult a = record(file);
  // The pointer at (640, 360) of 1280x720 is 0.5, 0.5; in a 640x480 window the same fraction is
  // (320, 240), and the trace prints fractions only.
  RunResult b = replay(file, 640, 480);  // normalised positions: the same trace
  ASSERT_EQ(b.trace.size(), a.trace.size());
  for (size_t i = 0; i < a.trace.size(); ++i) ASSERT_EQ(b.trace[i], a.trace[i]) << "frame " << i + 2;
}

TEST(Replay, TheFileNamesTheSceneAndEndsWithItsFrameCount) {
  std::string file = tempFile("format.rec");
  record(file);
  engine::InputRecording rec = engine::readRecording(std::filesystem::path(file));
  EXPECT_EQ(rec.scene, "Field");
  EXPECT_EQ(rec.frameCount, kFrames);
  EXPECT_EQ(rec.windowWidth, 1280);
  ASSERT_FALSE(rec.frames.empty());
  // Only frames in which something changed are listed, so the first entry is frame 3 and not frame
  // 1.
  EXPECT_EQ(rec.frames.front().frame, 3);  // the first change: Right went down
  EXPECT_EQ(rec.frames.back().frame, 81);
  // The tap of frame 10 is split: down in 10, up in 11.
  std::string text = readAll(file);
  EXPECT_NE(text.find(R"({"f":10,"e":[["kd","Space"]]})"), std::string::npos) << text;
  EXPECT_NE(text.find(R"({"f":11,"e":[["ku","Space"]]})"), std::string::npos) << text;
  // The closing line is ten characters and a newline, hence 11.
  EXPECT_EQ(text.substr(text.size() - 11), "{\"end\":90}\n");
}

TEST(Replay, WhatWasHeldWhenRecordingBeganIsHeldWithoutAPress) {
  std::string file = tempFile("held.rec");
  {
    engine::Engine e(inputtest::options());
    Input& in = *e.subsystem<Input>();
    in.pressKey(Key::D);
    in.pressPointer({320, 180});
    e.runFrames(5);  // the axis is part way up
    // Recording starts after five frames, so its frame 1 is engine frame 6, and the release queued
    // for engine frame 8 falls in its frame 3.
    in.startRecording(file, "Field");
    in.releaseKey(Key::D, 8);
    e.runFrames(5);
  }
  engine::Engine e(inputtest::options());
  Input& in = *e.subsystem<Input>();
  in.startReplay(file, false);
  // Checked before any frame has run: startReplay itself puts back the held keys, the pointer and
  // the axis value.
  EXPECT_TRUE(in.keyHeld(Key::D));
  EXPECT_TRUE(in.pointerHeld());
  EXPECT_EQ(in.pointerNormalized(), (Vec2{0.25f, 0.25f}));
  EXPECT_NEAR(in.axis("Horizontal"), 0.5f, 1e-5f);  // 5 frames at 6 per second
  e.runFrames(1);
  // The key is down in the first replayed frame but must not count as newly pressed, or a replay
  // would trigger actions the recorded run never had.
  EXPECT_FALSE(in.keyPressed(Key::D));
  EXPECT_FALSE(in.pointerPressed());
  // One more frame of the same rise: 0.5 + 6 / 60 = 0.6.
  EXPECT_NEAR(in.axis("Horizontal"), 0.6f, 1e-5f);
  e.runFrames(2);
  EXPECT_TRUE(in.keyReleased(Key::D));  // frame 3 of the recording (engine frame 8 then)
  e.runFrames(2);
  EXPECT_TRUE(in.replayFinished());
  EXPECT_FALSE(e.quitRequested());  // asked not to quit at the end
}

TEST(Replay, LiveInputIsIgnoredWhileReplaying) {
  std::string file = tempFile("quiet.rec");
  {
    engine::Engine e(inputtest::options());
    // Nothing stops this recording by hand; it is finished when the engine goes out of scope, and
    // its four frames hold no events at all.
    e.subsystem<Input>()->startRecording(file, "Field");
    e.runFrames(4);
  }
  engine::Engine e(inputtest::options());
  Input& in = *e.subsystem<Input>();
  in.startReplay(file);
  in.pressKey(Key::Space);
  e.runFrames(2);
  EXPECT_FALSE(in.keyHeld(Key::Space));
  // Twelve frames are asked for in all, but the engine stops at the recording's four.
  e.runFrames(10);
  EXPECT_EQ(e.time().frameCount, 4);
}

TEST(Replay, ACutShortRecordingReplaysWhatItHas) {
  std::string file = tempFile("cut.rec");
  {
    std::ofstream f(file);
    f << R"({"format":"game-input","version":1,"scene":"Field"})" << "\n"
      << R"({"f":2,"e":[["kd","Space"]]})" << "\n"
      << R"({"f":6,"e":[["ku","Space"]]})" << "\n";
  }
  engine::Engine e(inputtest::options());
  Input& in = *e.subsystem<Input>();
  EXPECT_EQ(in.startReplay(file), "Field");
  EXPECT_TRUE(engine::Log::contains("no closing line"));
  e.runFrames(100);
  // With no closing line, the last frame listed, 6, counts as the end.
  EXPECT_EQ(e.time().frameCount, 6);
}

TEST(Replay, FrameTimesOtherThanASixtiethAreKept) {
  std::string file = tempFile("dt.rec");
  {
    engine::Engine e(inputtest::options());
    Input& in = *e.subsystem<Input>();
    in.startRecording(file, "Field");
    e.runFrame(1.0f / 60.0f);
    e.runFrame(0.05f);
    e.runFrame(1.0f / 60.0f);
  }
  engine::Engine e(inputtest::options());
  Input& in = *e.subsystem<Input>();
  in.startReplay(file);
  std::vector<float> dts;
  while (!e.quitRequested()) {
    // The time is asked for before each frame, as it is the length of the frame about to run.
    dts.push_back(in.replayFrameTime());
    e.runFrame(dts.back());
  }
  ASSERT_EQ(dts.size(), 3u);
  EXPECT_FLOAT_EQ(dts[0], 1.0f / 60.0f);
  EXPECT_FLOAT_EQ(dts[1], 0.05f);
  EXPECT_FLOAT_EQ(dts[2], 1.0f / 60.0f);
}

TEST(Replay, DamagedFilesAreRefusedWithFileAndLine) {
  const std::string header = R"({"format":"game-input","version":1,"scene":"Field"})";
  struct Case {
    const char* what;
    std::string text;
    std::string message;
  };
  // The literal is split after \x7f because the E that follows is a hex digit and would be read as
  // part of the escape.
  const char junk[] = "\x7f" "ELF\x01\x02\x00\xff\xfe garbage";
  const Case cases[] = {
      {"binary junk", std::string(junk, sizeof junk - 1), ":1: not an input recording"},
      {"empty", "", "empty, not an input recording"},
      {"some other JSON", R"({"scenes": ["Field"]})" "\n", ":1: not an input recording"},
      {"no scene", R"({"format":"game-input","version":1})" "\n", ":1: the header names no \"scene\""},
      {"newer version", R"({"format":"game-input","version":2,"scene":"Field"})" "\n", ":1: unsupported recording version 2"},
      {"unknown key", header + "\n" + R"({"f":1,"e":[["kd","Spacebar"]]})" "\n", ":2: unknown key 'Spacebar'"},
      {"unknown event", header + "\n" + R"({"f":1,"e":[["jump"]]})" "\n", ":2: unknown event kind 'jump'"},
      {"short event", header + "\n" + R"({"f":1,"e":[["pd",0,0.5]]})" "\n", ":2: event 'pd' needs 3 values"},
      {"text position", header + "\n" + R"({"f":1,"e":[["pm","left",0.5]]})" "\n", ":2: a position must be a number"},
      {"frames out of order", header + "\n" + R"({"f":5})" "\n" R"({"f":2})" "\n", ":3: frame 2 does not come after frame 5"},
      {"torn line", header + "\n" + R"({"f":1,"e":[["kd","Sp)" "\n", ":2: not a JSON object on one line"},
      {"after the end", header + "\n" + R"({"end":3})" "\n" R"({"f":4})" "\n", ":3: lines after the closing"},
      {"end before frames", header + "\n" + R"({"f":9})" "\n" R"({"end":3})" "\n", ":3: ends at frame 3 before its last frame 9"},
      {"nested too deep", header + "\n" + R"({"f":1,"e":)" + std::string(100000, '[') + std::string(100000, ']') + "}\n",
       ":2: nested 100001 levels deep, more than the 200 allowed"},
      {"axis out of range", header + "\n" + R"({"f":1,"e":[["ax","LeftX",4]]})" "\n", ":2: an axis value lies in -1..1"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The same name serves each case, since opening the stream empties the file first.
    std::string file = tempFile("bad.rec");
    {
      std::ofstream f(file, std::ios::binary);
      f << c.text;
    }
    engine::Engine e(inputtest::options());
    Input& in = *e.subsystem<Input>();
    try {
      in.startReplay(file);
      ADD_FAILURE() << "accepted";
    } catch (const InputFileError& err) {
      std::string m = err.what();
      // rfind with position 0 can match only at the start, so this means "begins with the path".
      EXPECT_EQ(m.rfind(file, 0), 0u) << m;  // names the file first
      EXPECT_NE(m.find(c.message), std::string::npos) << m;
    }
    // A refused file must leave the engine in live input, not half way into a replay.
    EXPECT_FALSE(in.replaying());
  }
}

TEST(Replay, MissingFilesAndUnwritablePlaces) {
  engine::Engine e(inputtest::options());
  Input& in = *e.subsystem<Input>();
  EXPECT_THROW(in.startReplay("/nonexistent/dir/run.rec"), InputFileError);
  EXPECT_THROW(in.startRecording("/nonexistent/dir/run.rec", "Field"), InputFileError);
  // A recording that couldn't open its file must not count as running.
  EXPECT_FALSE(in.recording());
}
