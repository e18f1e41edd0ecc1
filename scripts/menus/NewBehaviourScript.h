// A component with no behaviour, which some scene objects carry.
#pragma once

#include "engine/core/component.h"

class NewBehaviourScript : public engine::Component {};
