#include "services/AdRewardHook.h"

std::function<void()> AdRewardHook::onAdComplete;
