/*
 * Runs the world map: it shows what is locked, opens and closes the information panels, and takes
 * the player into a level. A level press goes through Selectlevel, which puts up the overlay and
 * starts the loadLevel routine; that routine waits, loads in the background and feeds showProgress
 * once a frame. The direct loads skip the overlay but share the loadScene flag with it, so one
 * load at a time is under way. The panel handlers are generated from two parallel tables of names
 * and fields.
 */
#include "menus/LevelSelectScript.h"

#include <cmath>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "menus/MenuClick.h"
#include "progress/LockLevel.h"
#include "progress/ProgressKeys.h"
#include "progress/StoreReset.h"

namespace {

// Seconds the overlay stays up before the background load is even requested; the percentage does
// not move during that time.
constexpr double kLoadDelay = 3.0;

}  // namespace

const std::array<const char*, LevelSelectScript::kPanels> LevelSelectScript::panelNames = {
    "RajePanel",  "JennyPanel",    "PropelmanPanel", "SoldiersPanel", "HoundsPanel", "BatsPanel",
    "CrocodilesPanel", "DefenderPanel", "PattaPanel", "ClimberPanel",  "RiderPanel",  "CreatorPanel"};

// Entry i must be the same panel as entry i of panelNames, because registration and showPanel join
// the two tables by index alone. Add or move a panel in both, and keep kPanels in step.
const std::array<engine::Handle<engine::Object> LevelSelectScript::*, LevelSelectScript::kPanels>
    LevelSelectScript::panelFields = {
        &LevelSelectScript::RajePanel,       &LevelSelectScript::JennyPanel,    &LevelSelectScript::PropelmanPanel,
        &LevelSelectScript::SoldiersPanel,   &LevelSelectScript::HoundsPanel,   &LevelSelectScript::BatsPanel,
        &LevelSelectScript::CrocodilesPanel, &LevelSelectScript::DefenderPanel, &LevelSelectScript::PattaPanel,
        &LevelSelectScript::ClimberPanel,    &LevelSelectScript::RiderPanel,    &LevelSelectScript::CreatorPanel};

namespace {

// Registers one field and two handlers per panel, so twelve panels give 12 fields and 24 handlers.
// Index 0 yields the field "RajePanel", the handler "RajePanel" that runs openPanel<0>, and
// "RajePanelBack" that runs closePanel<0>. The index is a template argument of the handlers, so it
// has to come from a compile-time sequence and not from a loop.
template <size_t... I>
void describePanelHandlers(engine::TypeBuilder<LevelSelectScript>& t, std::index_sequence<I...>) {
  ((t.field(LevelSelectScript::panelNames[I], LevelSelectScript::panelFields[I])
        .op(LevelSelectScript::panelNames[I], &LevelSelectScript::openPanel<I>)
        .op(std::string(LevelSelectScript::panelNames[I]) + "Back", &LevelSelectScript::closePanel<I>)),
   ...);
}

engine::Registration<LevelSelectScript> registration("LevelSelectScript", [](auto& t) {
  t.field("levelScreens", &LevelSelectScript::levelScreens)
      .field("World2", &LevelSelectScript::World2)
      .field("World3", &LevelSelectScript::World3)
      .field("World4", &LevelSelectScript::World4)
      .field("World5", &LevelSelectScript::World5)
      .field("World6", &LevelSelectScript::World6)
      .field("World7", &LevelSelectScript::World7)
      .field("World8", &LevelSelectScript::World8)
      .field("World9", &LevelSelectScript::World9)
      .field("World10", &LevelSelectScript::World10)
      .field("LevelStage", &LevelSelectScript::LevelStage)
      .field("LevelPack5", &LevelSelectScript::LevelPack5)
      .field("LevelPack6", &LevelSelectScript::LevelPack6)
      .field("BackButton", &LevelSelectScript::BackButton)
      .field("HomeButton", &LevelSelectScript::HomeButton)
      .field("scene", &LevelSelectScript::scene)
      .field("loadingText", &LevelSelectScript::loadingText)
      .field("background", &LevelSelectScript::background)
      .field("ptext", &LevelSelectScript::ptext)
      .field("progressBar", &LevelSelectScript::progressBar)
      .field("levelToLoad", &LevelSelectScript::levelToLoad)
      .field("Arrow1", &LevelSelectScript::Arrow1)
      .field("Arrow2", &LevelSelectScript::Arrow2)
      .field("objectPool", &LevelSelectScript::objectPool)
      .op("Selectlevel", &LevelSelectScript::Selectlevel)
      .op("HideLevelScreens", &LevelSelectScript::HideLevelScreens)
      .op("RestoreDefaults", &LevelSelectScript::RestoreDefaults)
      .op("BackLevel", &LevelSelectScript::BackLevel)
      .op("HomeGo", &LevelSelectScript::HomeGo)
      .op("nextsateglevel_1", &LevelSelectScript::nextsateglevel_1)
      .op("nextsateglevel_2", &LevelSelectScript::nextsateglevel_2)
      .op("nextsateglevel_3", &LevelSelectScript::nextsateglevel_3);
  describePanelHandlers(t, std::make_index_sequence<LevelSelectScript::kPanels>());
});

// An empty handle is skipped, so a scene can leave out objects it does not have.
void show(const engine::Handle<engine::Object>& o, bool on) {
  if (o) o->setActive(on);
}

void setButton(engine::Object* o, bool on) {
  if (!o) return;
  if (auto* b = o->getComponent<engine::Button>()) b->setInteractable(on);
}

engine::Text* textOf(const engine::Handle<engine::Object>& o) { return o ? o->getComponent<engine::Text>() : nullptr; }

}  // namespace

void LevelSelectScript::onStart() {
  for (auto field : panelFields) show(this->*field, false);
  show(HomeButton, true);
  show(BackButton, false);
  // Locks are examined only in the scene named "World"; in any other scene worldIndex stays 0 and
  // the level screens are left as they are.
  for (int w = 1; w <= LockLevel::worlds; ++w) {
    if (engine().activeScene().name() == "World") {
      worldIndex = w;
      CheckLockedLevels();
    }
  }
}

void LevelSelectScript::CheckLockedLevels() {
  // One level is examined, level 2; the other buttons keep their own markers.
  stars = prefs().getInt(ProgressKeys::levelStars(worldIndex, 1));
  levelIndex = 2;
  // Only the value 1 removes the marker object "LockedLevel2"; with any other value it stays as
  // the scene has it.
  if (prefs().getInt(ProgressKeys::levelLock(worldIndex, levelIndex)) == 1)
    show(engine().find("LockedLevel" + std::to_string(levelIndex)), false);
  // The packs depend on level 6 of world 1 whatever worldIndex is. Nothing here closes them again
  // when the key is not 1.
  if (prefs().getInt(ProgressKeys::levelOpened(1, 6)) == 1)
    for (const char* pack : {"Pack2", "Pack3", "Pack4"}) setButton(engine().find(pack), true);
  HideLevelScreens();
}

void LevelSelectScript::onUpdate() {
  auto* in = engine().subsystem<engine::Input>();
  if (in && in->backPressed()) engine().quit();
}

// A routine still in its opening wait ends here, before it has asked for the scene.
void LevelSelectScript::onDisable() { stopAllRoutines(); }

void LevelSelectScript::HideLevelScreens() {
  for (auto& s : levelScreens)
    if (s && s->activeSelf()) s->setActive(false);
}

void LevelSelectScript::Selectlevel(std::string level) {
  // A load once begun is the only one: further presses on the map do nothing.
  if (loadScene) return;
  const std::string sceneName = "Level" + level;
  // The level text is joined as it comes, so "1.5" asks for the scene "Level1.5". The check comes
  // before the click and the flag, so a level without a scene leaves the map usable and shows no
  // overlay.
  if (engine().buildIndexOf(sceneName) < 0) {
    engine::Log::warning("LevelSelectScript: the level '" + sceneName + "' is not built yet");
    return;
  }
  menus::playClick(*this);
  loadScene = true;
  if (loadingText) loadingText->text = "Loading...";
  startRoutine(loadLevel(level), "loadLevel");
  show(background, true);
  show(ptext, true);
  show(progressBar, true);
  if (!objectPool.empty()) {
    int next = engine::Random::range(0, static_cast<int>(objectPool.size()));
    // The old picture is hidden before the new one is shown, so drawing the same index twice
    // leaves that picture visible. The range check covers a currentIndex that no longer fits the
    // list.
    if (currentIndex >= 0 && currentIndex < static_cast<int>(objectPool.size())) show(objectPool[currentIndex], false);
    currentIndex = next;
    show(objectPool[currentIndex], true);
  }
  if (progressBar) {
    engine::Vec3 s = progressBar->transform().localScale();
    progressBar->transform().setLocalScale({s.x, static_cast<float>(loadProgress), s.z});
  }
  if (auto* t = textOf(ptext)) t->text = "Loading... " + std::to_string(loadProgress) + "%";
  if (loadingText) {
    // The label fades in and out once a second; its alpha is set here once.
    double cycle = std::fmod(time().time, 2.0);
    loadingText->color.a = static_cast<float>(cycle <= 1.0 ? cycle : 2.0 - cycle);
  }
}

// The label drops the fraction while the bar keeps it: 0.456 gives "45%" and a vertical scale of
// 0.456. Only y changes, so the bar's width and depth stay as the scene set them.
void LevelSelectScript::showProgress(float progress) {
  loadProgress = static_cast<int32_t>(progress * 100);
  if (auto* t = textOf(ptext)) t->text = "Loading... " + std::to_string(loadProgress) + "%";
  if (progressBar) {
    engine::Vec3 s = progressBar->transform().localScale();
    progressBar->transform().setLocalScale({s.x, progress, s.z});
  }
}

// The level is taken by value because the routine outlives the Selectlevel call that started it; a
// reference would dangle after the first wait. When no load can be started, the flag is cleared so
// that the map accepts presses again.
engine::Routine LevelSelectScript::loadLevel(std::string level) {
  co_await engine::wait(kLoadDelay);
  std::shared_ptr<engine::AsyncLoad> load = engine().loadSceneAsync("Level" + level);
  if (!load) {
    loadScene = false;
    co_return;
  }
  while (!load->isDone()) {
    // A scene built and waiting for its switch is shown as the whole 100%.
    showProgress(load->ready() ? 1.0f : load->progress());
    co_await engine::nextFrame();
  }
  // After a successful load the flag stays set, which keeps late presses from starting a second
  // one while the scene is being replaced.
  if (load->failed()) loadScene = false;
}

// Level 1's button is left alone, since the loop starts at 2. Buttons that the current scene does
// not contain are passed over by setButton.
void LevelSelectScript::RestoreDefaults() {
  progress::resetWholeStore(prefs());
  for (int i = 2; i <= LockLevel::levels; ++i) setButton(engine().find("Level" + std::to_string(i)), false);
}

// Undoes the button and arrow changes of LevelSelector::SwitchMenu: back goes away, and home and
// both arrows return.
void LevelSelectScript::BackLevel() {
  show(LevelStage, true);
  show(LevelPack5, false);
  show(LevelPack6, false);
  show(BackButton, false);
  show(HomeButton, true);
  show(Arrow1, true);
  show(Arrow2, true);
}

void LevelSelectScript::HomeGo() { engine().loadScene("MainMenu"); }

// The flag is set only when the engine accepts the scene, so a refused load can be tried again. It
// is tested first because Selectlevel may already have a background load running.
void LevelSelectScript::loadDirect(const char* sceneName) {
  if (loadScene) return;
  if (engine().loadScene(sceneName)) loadScene = true;
}

void LevelSelectScript::nextsateglevel_1() { loadDirect("Level1.11"); }
void LevelSelectScript::nextsateglevel_2() { loadDirect("Level1.12"); }
void LevelSelectScript::nextsateglevel_3() { loadDirect("Level1.13"); }

void LevelSelectScript::showPanel(int i, bool on) { show(this->*panelFields[static_cast<size_t>(i)], on); }
