// The fifty scenes the whole game is made of, and the recorded demos that
// go with each: the levels' wins and losses, the menus' walks. The content
// check lists them scene by scene; the tests replay them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace SceneCatalogue {

// Every scene the finished game ships, in the order a player meets them.
const std::vector<std::string>& shippedScenes();

// Levels (the festival scenes among them) are won and lost; the others
// (splashes, menus, maps, the drawing page) are walked.
bool isLevel(const std::string& scene);

// What a demo's file name says it shows.
enum class Ending { Win, Over, Walk, Unknown };

// The demo files under `demos` that belong to `scene`: "<scene>-....rec",
// sorted by name ("Level1.1-win.rec" is Level1.1's, not Level1.10's).
std::vector<std::string> demosOf(const std::filesystem::path& demos, const std::string& scene);

// The scene a demo file belongs to by its name (the longest shipped name it
// starts with before a "-"), or "" for one that names none.
std::string sceneOfDemo(const std::string& file);

// "win" or "over" after the scene's name; any other demo of a menu is a walk.
Ending endingOf(const std::string& file);

// The demos a scene still lacks: a level a win and an over demo, any other
// scene a walk (a win counts as one). Empty when it has all it needs.
std::vector<std::string> missingDemos(const std::filesystem::path& demos, const std::string& scene);

}  // namespace SceneCatalogue
