/*
 * Lists the game's scenes and works out from a demo's file name which scene it belongs to and how
 * it ends. sceneOfDemo finds the scene at the front of the name, and endingOf looks for whole
 * words in the rest. demosOf and missingDemos apply both to a directory to report which endings a
 * scene still lacks; the recordings themselves are not opened.
 */
#include "progress/SceneCatalogue.h"

#include <algorithm>
#include <system_error>

#include "progress/ProgressKeys.h"

namespace SceneCatalogue {

namespace {
std::vector<std::string> makeList() {
  std::vector<std::string> all = {"LogoShow", "MainMenu", "World", "World1", "KidsDraw", "devi pooja", "zorv jayanti"};
  for (int level = 1; level <= 13; ++level) all.push_back(ProgressKeys::levelScene(1, level));
  for (int n = 1; n <= 30; ++n) all.push_back(ProgressKeys::flatLevelScene(n));
  return all;
}

bool hasWord(const std::string& rest, const std::string& word) {
  // "-win.rec", "-win-2.rec": the word stands between dashes or before ".rec".
  size_t at = rest.find(word);
  while (at != std::string::npos) {
    const bool before = at > 0 && rest[at - 1] == '-';
    const size_t end = at + word.size();
    const bool after = end < rest.size() && (rest[end] == '-' || rest[end] == '.');
    if (before && after) return true;
    // A rejected match may be followed by a real one: in "-windy-win.rec" the first "win" runs
    // into a "d", the second passes.
    at = rest.find(word, at + 1);
  }
  return false;
}
}  // namespace

const std::vector<std::string>& shippedScenes() {
  // Built on the first call and then kept: 7 named scenes, 13 of world 1 and 30 flat ones, 50 in
  // all.
  static const std::vector<std::string> all = makeList();
  return all;
}

bool isLevel(const std::string& scene) {
  // The festival scenes are short levels of their own, won and lost.
  return scene.rfind("Level", 0) == 0 || scene == "devi pooja" || scene == "zorv jayanti";
}

std::string sceneOfDemo(const std::string& file) {
  std::string best;
  // The dash required after the scene name keeps "Level1.1" from claiming "Level1.10-win.rec",
  // where a 0 follows. If several scenes fit, the longest name wins.
  for (const auto& scene : shippedScenes())
    if (file.size() > scene.size() && file.compare(0, scene.size(), scene) == 0 && file[scene.size()] == '-' &&
        scene.size() > best.size())
      best = scene;
  return best;
}

Ending endingOf(const std::string& file) {
  const std::string scene = sceneOfDemo(file);
  if (scene.empty()) return Ending::Unknown;
  const std::string rest = file.substr(scene.size());
  // Tested first, so a name holding both words counts as a win.
  if (hasWord(rest, "win")) return Ending::Win;
  if (hasWord(rest, "over")) return Ending::Over;
  // A level's demo has to name its ending; for other scenes a plain name means a walk.
  return isLevel(scene) ? Ending::Unknown : Ending::Walk;
}

std::vector<std::string> demosOf(const std::filesystem::path& demos, const std::string& scene) {
  std::vector<std::string> out;
  std::error_code ec;
  // With the error code passed, a directory that cannot be opened gives an empty list instead of
  // an exception.
  for (const auto& entry : std::filesystem::directory_iterator(demos, ec)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() == ".rec" && sceneOfDemo(name) == scene) out.push_back(name);
  }
  // Directory order is unspecified; sorting makes the result repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> missingDemos(const std::filesystem::path& demos, const std::string& scene) {
  bool win = false, over = false, walk = false;
  for (const auto& d : demosOf(demos, scene)) {
    const Ending e = endingOf(d);
    win = win || e == Ending::Win;
    over = over || e == Ending::Over;
    // A win also serves as the walk that a scene other than a level needs.
    walk = walk || e == Ending::Walk || e == Ending::Win;
  }
  std::vector<std::string> missing;
  if (isLevel(scene)) {
    if (!win) missing.push_back("a win demo");
    if (!over) missing.push_back("an over demo");
  } else if (!walk) {
    missing.push_back("a walk demo");
  }
  return missing;
}

}  // namespace SceneCatalogue
