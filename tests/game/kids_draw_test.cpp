// The kids' drawing scene as shipped: painting with the mouse, a finger and
// the gamepad cursor, the palette, brushes, eraser and clear, saving to the
// data folder under a name of the game's own and reporting a save that cannot
// be made, the way back to the menu, and the recorded demo that draws,
// saves and goes back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/platform/desktop.h"
#include "engine/render/pixel_canvas.h"
#include "engine/services/device.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/paint_area.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "menus/KidsDrawing.h"

namespace {

namespace fs = std::filesystem;
using engine::Color;
using engine::PixelCanvas;
using engine::Vec2;

const fs::path kContent = fs::path(GAME_SOURCE_DIR) / "content";
constexpr float kFrame = 1.0f / 60.0f;

class KidsDraw : public ::testing::Test {
protected:
  void SetUp() override {
    engine::Log::clear();
    engine::Log::setEcho(false);
    folder_ = fs::temp_directory_path() / ("kidsdraw-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    eng_ = std::make_unique<engine::Engine>(engine::EngineOptions{kContent, true, false});
    in_ = eng_->subsystem<engine::Input>();
    ASSERT_NE(in_, nullptr);
    device()->setDataFolder(folder_);
  }
  void TearDown() override {
    eng_.reset();
    engine::Log::setEcho(true);
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }

  engine::Device* device() { return engine::Device::of(*eng_); }

  void open() {
    ASSERT_TRUE(eng_->loadScene("KidsDraw"));
    frames(2);
    ASSERT_EQ(eng_->activeScene().name(), "KidsDraw");
    drawing_ = eng_->findObjectOfType<KidsDrawing>();
    ASSERT_NE(drawing_, nullptr);
    ASSERT_TRUE(drawing_->board);
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) engine::runOneFrame(*eng_, kFrame);
  }

  PixelCanvas& picture() { return drawing_->board->canvas(); }

  // The screen point of a picture point, 0..1 across and down.
  Vec2 onBoard(float u, float v) {
    engine::Rect s = drawing_->board->canvasScreenRect();
    return {s.x + u * s.w, s.y + v * s.h};
  }
  Vec2 pixelOf(float u, float v) { return {u * picture().width(), v * picture().height()}; }
  uint32_t at(float u, float v) {
    Vec2 p = pixelOf(u, v);
    return picture().pixel(static_cast<int>(p.x), static_cast<int>(p.y));
  }

  void click(const std::string& path) {
    engine::Object* o = eng_->find(path);
    ASSERT_NE(o, nullptr) << path;
    auto* b = o->getComponent<engine::Button>();
    ASSERT_NE(b, nullptr) << path;
    b->pointerDown();
    b->pointerUp(true);
    frames(1);
  }

  void mouseDrag(Vec2 from, Vec2 to, int steps = 8) {
    in_->movePointer(from);
    frames(1);
    in_->pressPointer(from);
    frames(1);
    for (int i = 1; i <= steps; ++i) {
      float t = static_cast<float>(i) / static_cast<float>(steps);
      in_->movePointer({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
      frames(1);
    }
    in_->releasePointer();
    frames(1);
  }

  int countOf(Color c) {
    int n = 0;
    const uint32_t want = PixelCanvas::pack(c);
    for (int y = 0; y < picture().height(); ++y)
      for (int x = 0; x < picture().width(); ++x) n += picture().pixel(x, y) == want ? 1 : 0;
    return n;
  }

  std::vector<fs::path> savedPictures() {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(folder_)) out.push_back(e.path());
    return out;
  }

  std::string status() { return eng_->find("Canvas/Top/Status")->getComponent<engine::Text>()->text; }

  fs::path folder_;
  std::unique_ptr<engine::Engine> eng_;
  engine::Input* in_ = nullptr;
  KidsDrawing* drawing_ = nullptr;
};

const uint32_t kPaper = PixelCanvas::pack(Color::white());

TEST_F(KidsDraw, AMouseDragPaintsAlongItsPathInTheChosenColourAndBrush) {
  open();
  click("Canvas/Tools/Colour1");
  click("Canvas/Tools/Brush1");
  const uint32_t red = PixelCanvas::pack(KidsDrawing::palette()[1]);
  mouseDrag(onBoard(0.2f, 0.5f), onBoard(0.8f, 0.5f));
  for (float u : {0.2f, 0.35f, 0.5f, 0.65f, 0.8f}) EXPECT_EQ(at(u, 0.5f), red) << u;
  // The brush is as wide as it says, and nothing away from the line changed.
  const float r = KidsDrawing::brushRadius(1);
  Vec2 mid = pixelOf(0.5f, 0.5f);
  EXPECT_EQ(picture().pixel(int(mid.x), int(mid.y - r + 2)), red);
  EXPECT_EQ(picture().pixel(int(mid.x), int(mid.y - r - 2)), kPaper);
  EXPECT_EQ(at(0.5f, 0.2f), kPaper);
  EXPECT_EQ(at(0.1f, 0.5f), kPaper);
  EXPECT_EQ(at(0.9f, 0.5f), kPaper);
  // Mouse moves without the button held paint nothing.
  in_->movePointer(onBoard(0.5f, 0.8f));
  frames(2);
  EXPECT_EQ(at(0.5f, 0.8f), kPaper);
}

TEST_F(KidsDraw, BrushSizesAndColoursAreThePalettes) {
  open();
  struct Case {
    int colour, brush;
    float v;
  };
  const Case cases[] = {{0, 0, 0.2f}, {4, 1, 0.45f}, {9, 2, 0.75f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "colour " << c.colour << " brush " << c.brush);
    click("Canvas/Tools/Colour" + std::to_string(c.colour));
    click("Canvas/Tools/Brush" + std::to_string(c.brush));
    EXPECT_FLOAT_EQ(drawing_->radius(), KidsDrawing::brushRadius(c.brush));
    const int before = countOf(KidsDrawing::palette()[c.colour]);
    mouseDrag(onBoard(0.3f, c.v), onBoard(0.7f, c.v));
    const int painted = countOf(KidsDrawing::palette()[c.colour]) - before;
    // A stroke 0.4 of the width long and two radii thick, give or take its round ends.
    const float length = 0.4f * picture().width(), r = KidsDrawing::brushRadius(c.brush);
    EXPECT_GT(painted, 0.9f * length * 2 * r);
    EXPECT_LT(painted, 1.1f * (length * 2 * r + 3.1416f * r * r));
  }
  // The mark beside the brushes shows the last colour at the last size.
  auto* mark = drawing_->colourMark->getComponent<engine::Image>();
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->color, KidsDrawing::palette()[9]);
  const float large = mark->size().x;
  click("Canvas/Tools/Brush0");
  EXPECT_LT(mark->size().x, large);
  click("Canvas/Tools/Eraser");
  EXPECT_EQ(mark->color, Color::white()) << "rubbing out shows the paper";
  EXPECT_LT(KidsDrawing::brushRadius(0), KidsDrawing::brushRadius(1));
  EXPECT_LT(KidsDrawing::brushRadius(1), KidsDrawing::brushRadius(2));
}

TEST_F(KidsDraw, APressThatStartsOnAButtonPaintsNothing) {
  open();
  const std::vector<uint8_t> blank = picture().rgba();
  // From the colour swatch up onto the board, button held.
  Vec2 swatch = [&] {
    engine::Rect s = eng_->find("Canvas/Tools/Colour5")->getComponent<engine::UiRect>()->screenRect();
    return Vec2{s.x + s.w / 2, s.y + s.h / 2};
  }();
  mouseDrag(swatch, onBoard(0.5f, 0.5f));
  EXPECT_EQ(picture().rgba(), blank);
  // The same with a finger, while another finger that came down on the board paints.
  in_->touchDown(1, swatch);
  in_->touchDown(2, onBoard(0.2f, 0.8f));
  frames(1);
  in_->touchMove(1, onBoard(0.5f, 0.3f));
  in_->touchMove(2, onBoard(0.4f, 0.8f));
  frames(1);
  in_->touchMove(1, onBoard(0.7f, 0.3f));
  frames(1);
  in_->touchUp(1);
  in_->touchUp(2);
  frames(1);
  EXPECT_EQ(at(0.6f, 0.3f), kPaper);
  EXPECT_EQ(at(0.3f, 0.8f), PixelCanvas::pack(KidsDrawing::palette()[0]));
}

TEST_F(KidsDraw, TheEraserRubsOutAndClearWipesTheBoard) {
  open();
  click("Canvas/Tools/Colour6");
  click("Canvas/Tools/Brush2");
  mouseDrag(onBoard(0.1f, 0.5f), onBoard(0.9f, 0.5f));
  const uint32_t blue = PixelCanvas::pack(KidsDrawing::palette()[6]);
  ASSERT_EQ(at(0.3f, 0.5f), blue);
  ASSERT_EQ(at(0.7f, 0.5f), blue);
  click("Canvas/Tools/Eraser");
  EXPECT_TRUE(drawing_->erasing());
  mouseDrag(onBoard(0.05f, 0.5f), onBoard(0.5f, 0.5f));
  EXPECT_EQ(at(0.3f, 0.5f), kPaper);
  EXPECT_EQ(at(0.7f, 0.5f), blue);
  // Picking a colour ends the rubbing out.
  click("Canvas/Tools/Colour1");
  EXPECT_FALSE(drawing_->erasing());
  click("Canvas/Tools/Clear");
  EXPECT_EQ(countOf(Color::white()), picture().width() * picture().height());
}

TEST_F(KidsDraw, AFingerAndTheGamepadCursorPaintToo) {
  open();
  click("Canvas/Tools/Colour4");
  const uint32_t green = PixelCanvas::pack(KidsDrawing::palette()[4]);
  in_->touchDown(3, onBoard(0.2f, 0.3f));
  frames(1);
  in_->touchMove(3, onBoard(0.6f, 0.3f));
  frames(1);
  in_->touchUp(3);
  frames(1);
  EXPECT_EQ(at(0.4f, 0.3f), green);

  // The cursor shows at the first tilt of the stick and starts in the middle.
  ASSERT_FALSE(drawing_->cursor->activeSelf());
  in_->movePadAxis(engine::PadAxis::LeftX, 1.0f);
  frames(1);
  in_->movePadAxis(engine::PadAxis::LeftX, 0.0f);
  frames(1);
  EXPECT_TRUE(drawing_->cursor->activeSelf());
  Vec2 start = drawing_->cursorOnBoard();
  EXPECT_GT(start.x, 0.5f);
  EXPECT_NEAR(start.y, 0.5f, 1e-4);
  EXPECT_EQ(at(start.x, start.y), kPaper) << "moving alone paints nothing";
  // A held paints while the stick moves the cursor down.
  in_->pressPad(engine::PadButton::A);
  in_->movePadAxis(engine::PadAxis::LeftY, 1.0f);
  frames(20);
  in_->movePadAxis(engine::PadAxis::LeftY, 0.0f);
  in_->releasePad(engine::PadButton::A);
  frames(1);
  Vec2 end = drawing_->cursorOnBoard();
  EXPECT_GT(end.y, start.y + 0.2f);
  EXPECT_NEAR(end.x, start.x, 1e-4);
  EXPECT_EQ(at(start.x, (start.y + end.y) / 2), green);
  // The stick keeps the cursor on the board.
  in_->movePadAxis(engine::PadAxis::LeftY, 1.0f);
  frames(120);
  EXPECT_FLOAT_EQ(drawing_->cursorOnBoard().y, 1.0f);
}

TEST_F(KidsDraw, SaveWritesAPngOfThePictureInTheDataFolder) {
  open();
  device()->setClock([] { return std::time_t{1767225600}; });
  click("Canvas/Tools/Colour2");
  mouseDrag(onBoard(0.2f, 0.2f), onBoard(0.8f, 0.8f));
  click("Canvas/Top/Save");
  auto files = savedPictures();
  ASSERT_EQ(files.size(), 1u);
  const fs::path file = files[0];
  EXPECT_EQ(drawing_->lastSaved(), file);
  EXPECT_EQ(file.extension(), ".png");
  EXPECT_EQ(file.filename().string().rfind("KidsDraw-", 0), 0u) << file;
  EXPECT_NE(status().find(file.filename().string()), std::string::npos) << status();
  std::string error;
  auto back = PixelCanvas::loadPng(file, &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->rgba(), picture().rgba());
  // A second save in the same second keeps the first picture.
  click("Canvas/Tools/Eraser");
  mouseDrag(onBoard(0.2f, 0.2f), onBoard(0.5f, 0.5f));
  click("Canvas/Top/Save");
  ASSERT_EQ(savedPictures().size(), 2u);
  auto first = PixelCanvas::loadPng(file);
  ASSERT_TRUE(first);
  EXPECT_NE(first->rgba(), picture().rgba());
  auto second = PixelCanvas::loadPng(drawing_->lastSaved());
  ASSERT_TRUE(second);
  EXPECT_EQ(second->rgba(), picture().rgba());
}

TEST_F(KidsDraw, ASaveThatCannotBeMadeIsReportedAndTheBoardStays) {
  open();
  click("Canvas/Tools/Colour1");
  mouseDrag(onBoard(0.2f, 0.5f), onBoard(0.8f, 0.5f));
  const std::vector<uint8_t> drawn = picture().rgba();
  struct Case {
    const char* what;
    fs::path folder;
  };
  { std::ofstream(folder_ / "plain") << "x"; }
  const Case cases[] = {{"no data folder", {}},
                        {"a folder that is gone", folder_ / "gone"},
                        {"a file where the folder should be", folder_ / "plain"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    device()->setDataFolder(c.folder);
    engine::Log::clear();
    click("Canvas/Top/Save");
    EXPECT_NE(status().find("could not be saved"), std::string::npos) << status();
    EXPECT_TRUE(engine::Log::contains("KidsDraw"));
    EXPECT_TRUE(drawing_->lastSaved().empty());
    EXPECT_EQ(picture().rgba(), drawn) << "the picture is still there to save again";
    EXPECT_EQ(eng_->activeScene().name(), "KidsDraw");
  }
  EXPECT_EQ(savedPictures().size(), 1u) << "only the stand-in file is in the folder";
  // Once the folder is back, the same picture saves.
  device()->setDataFolder(folder_);
  click("Canvas/Top/Save");
  EXPECT_FALSE(drawing_->lastSaved().empty());
  EXPECT_EQ(savedPictures().size(), 2u);
}

TEST_F(KidsDraw, BackAndTheBackKeyReturnToTheMenu) {
  open();
  click("Canvas/Top/Back");
  frames(2);
  EXPECT_EQ(eng_->activeScene().name(), "MainMenu");
  open();
  in_->pressKey(engine::Key::Escape);
  frames(2);
  in_->releaseKey(engine::Key::Escape);
  frames(2);
  EXPECT_EQ(eng_->activeScene().name(), "MainMenu");
}

// The shipped demo draws a picture, saves it and goes back to the menu.
TEST_F(KidsDraw, TheWinDemoDrawsSavesAndGoesBack) {
  std::string scene = in_->startReplay(kContent / "demos" / "KidsDraw-win.rec");
  ASSERT_EQ(scene, "KidsDraw");
  ASSERT_TRUE(eng_->loadScene(scene));
  int frame = 0;
  for (; frame < 60 * 60 && !eng_->quitRequested(); ++frame) engine::runOneFrame(*eng_, kFrame);
  ASSERT_TRUE(eng_->quitRequested()) << "the demo did not end";
  EXPECT_EQ(eng_->activeScene().name(), "MainMenu") << "the demo ends back on the menu";
  auto files = savedPictures();
  ASSERT_EQ(files.size(), 1u) << "one picture saved";
  EXPECT_EQ(files[0].filename().string().rfind("KidsDraw-", 0), 0u);
  auto picture = PixelCanvas::loadPng(files[0]);
  ASSERT_TRUE(picture);
  // Every tool left its mark: the colours the demo took are all in the picture.
  for (int colour : {1, 3, 4, 6, 7}) {
    const uint32_t want = PixelCanvas::pack(KidsDrawing::palette()[colour]);
    int n = 0;
    for (int y = 0; y < picture->height(); ++y)
      for (int x = 0; x < picture->width(); ++x) n += picture->pixel(x, y) == want ? 1 : 0;
    EXPECT_GT(n, 100) << "colour " << colour;
  }
  // The rubbed-out end of the sky line is paper again.
  EXPECT_EQ(picture->pixel(static_cast<int>(0.92f * picture->width()), static_cast<int>(0.62f * picture->height())),
            kPaper);
  EXPECT_EQ(picture->pixel(static_cast<int>(0.6f * picture->width()), static_cast<int>(0.62f * picture->height())),
            PixelCanvas::pack(KidsDrawing::palette()[6]));
}

}  // namespace

// Without a pointer every tool is there from the keyboard and from the
// controller alike: colours forth and back round the palette, the next
// brush, the eraser, wiping and saving; the first use names them on the board.
TEST_F(KidsDraw, EveryToolHasAKeyAndAControllerButton) {
  using engine::Key;
  using engine::PadButton;
  struct Way {
    const char* name;
    std::function<void()> next, previous, brush, eraser, wipe, save;
    const char* named;  // a piece of the board's line naming the tools
  };
  auto key = [&](Key k, bool shift = false) {
    return [this, k, shift] {
      if (shift) in_->pressKey(Key::LeftShift);
      in_->pressKey(k);
      frames(1);
      in_->releaseKey(k);
      if (shift) in_->releaseKey(Key::LeftShift);
      frames(1);
    };
  };
  auto pad = [&](PadButton b) {
    return [this, b] {
      in_->pressPad(b);
      frames(1);
      in_->releasePad(b);
      frames(1);
    };
  };
  const Way ways[] = {
      {"keys", key(Key::C), key(Key::C, true), key(Key::B), key(Key::E), key(Key::Delete), key(Key::Return),
       "C colour"},
      {"pad", pad(PadButton::RightShoulder), pad(PadButton::LeftShoulder), pad(PadButton::Y), pad(PadButton::X),
       pad(PadButton::RightStick), pad(PadButton::Start), "LB / RB colour"},
  };
  const auto& palette = KidsDrawing::palette();
  for (const Way& w : ways) {
    SCOPED_TRACE(w.name);
    open();
    w.next();
    EXPECT_EQ(PixelCanvas::pack(drawing_->paintColour()), PixelCanvas::pack(palette[1]));
    EXPECT_NE(status().find(w.named), std::string::npos) << status();
    w.previous();
    w.previous();
    EXPECT_EQ(PixelCanvas::pack(drawing_->paintColour()), PixelCanvas::pack(palette[KidsDrawing::kColours - 1]))
        << "round to the palette's end";
    const float before = drawing_->radius();
    w.brush();
    EXPECT_NE(drawing_->radius(), before);
    for (int i = 1; i < KidsDrawing::kBrushes; ++i) w.brush();
    EXPECT_EQ(drawing_->radius(), before) << "round the brushes";
    // Paint a stroke with the cursor, rub some out, then wipe it all.
    in_->pressPad(PadButton::A);
    in_->movePadAxis(engine::PadAxis::LeftX, 1.0f);
    frames(20);
    in_->movePadAxis(engine::PadAxis::LeftX, 0.0f);
    in_->releasePad(PadButton::A);
    frames(1);
    ASSERT_LT(countOf(Color::white()), picture().width() * picture().height());
    w.eraser();
    EXPECT_TRUE(drawing_->erasing());
    w.next();
    EXPECT_FALSE(drawing_->erasing()) << "a colour ends the rubbing out";
    w.wipe();
    EXPECT_EQ(countOf(Color::white()), picture().width() * picture().height());
    ASSERT_TRUE(drawing_->lastSaved().empty());
    w.save();
    EXPECT_FALSE(drawing_->lastSaved().empty());
    EXPECT_TRUE(fs::exists(drawing_->lastSaved()));
  }
  // Taken up in the other hands, the tools are named for those.
  key(Key::B)();
  EXPECT_NE(status().find("C colour"), std::string::npos) << status();
}
