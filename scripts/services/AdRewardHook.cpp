/*
 * Defines the single listener slot, with an empty function to reset to.
 */
#include "services/AdRewardHook.h"

#include "engine/core/per_engine.h"

std::function<void()> AdRewardHook::onAdComplete;
const engine::PerEngine kAdRewardHookReset(AdRewardHook::onAdComplete, {});
