// What the command line asks of a run, and the run itself.
#pragma once

#include <string>
#include <vector>

#include "engine/render/render.h"

namespace engine {
class Engine;
}

namespace game {

struct Screenshot {
  long long frame;
  std::string file;
};

struct AppOptions {
  bool headless = false;
  bool checkContent = false;
  bool dumpScene = false;
  bool dumpPrefs = false;
  bool listTypes = false;
  bool verbose = false;   // every log line on the console, not only warnings and errors
  long long frames = -1;  // -1: until the game quits
  int width = 1280, height = 720;
  bool sizeGiven = false;  // --size named them (else the window keeps its last size)
  engine::WindowPath windowPath = engine::WindowPath::Auto;  // --renderer
  std::string scene, contentDir, dataDir, recordFile, replayFile;
  std::vector<Screenshot> screenshots;
};

// Loads the first scene and runs the loop; returns the exit status.
int run(engine::Engine& e, const AppOptions& opt);

}  // namespace game
