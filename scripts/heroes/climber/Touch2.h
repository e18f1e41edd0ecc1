// The climber's button relay: each handler only sets the hero's request flags.
#pragma once

#include "heroes/climber/Controls2.h"
#include "heroes/shared/CreepRelay.h"

class Touch2 : public CreepRelay<Controls2, &Controls2::moverightPelmo, &Controls2::moveleftPelmar> {};
