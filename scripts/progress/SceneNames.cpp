/*
 * Builds the table of scene names loaded by code, pairing each with the control that asks for it.
 */
#include "progress/SceneNames.h"

#include "engine/core/scene_loading.h"

namespace {

const engine::SceneNameTable kLoadedByCode({
    {SceneNames::mainMenu, "the home buttons of the goal and the level manager", true},
    {SceneNames::worldMap, "the pause page's home button", true},
    {SceneNames::world1, "goHome", true},
    {SceneNames::nextStage, "the goal's next stage", true},
});

}  // namespace
