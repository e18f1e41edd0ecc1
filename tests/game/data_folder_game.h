// A fixture over the shipped content with the preference store in a data
// folder of its own, made for the test and removed after it, so that a
// restart of the game on the same folder can be checked too.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/desktop.h"
#include "engine/store/user_prefs.h"
#include "heroes/main/Controls.h"
#include "progress/CurrentLevel.h"

class DataFolderGame : public ::testing::Test {
protected:
  static inline const std::filesystem::path kContent = std::filesystem::path(GAME_SOURCE_DIR) / "content";

  // `folder` is a mkdtemp template; the game is not started yet.
  explicit DataFolderGame(std::string folder) {
    if (!mkdtemp(folder.data())) throw std::runtime_error("mkdtemp");
    data_ = folder;
    engine::Log::clear();
    engine::Log::setEcho(false);
  }
  ~DataFolderGame() override {
    eng_.reset();
    std::filesystem::remove_all(data_);
    engine::Log::setEcho(true);
  }

  // A fresh run of the game on the same data folder.
  void restart() {
    eng_.reset();
    Controls::move = 1;
    CurrentLevel::instance = nullptr;
    eng_ = std::make_unique<engine::Engine>(engine::EngineOptions{kContent, true, false});
    eng_->setPrefs(engine::openUserPrefs("raje-run", data_.string()));
  }

  engine::Engine& eng() { return *eng_; }

  void frames(int n) {
    for (int i = 0; i < n; ++i) engine::runOneFrame(eng(), 1.0f / 60.0f);
  }
  bool shown(const std::string& path) {
    engine::Object* o = eng().find(path);
    return o && o->activeInHierarchy();
  }

  std::filesystem::path data_;
  std::unique_ptr<engine::Engine> eng_;
};
