// The crawler's button relay: each handler only sets the hero's request flags.
#pragma once

#include "heroes/crawler/Controls1.h"
#include "heroes/shared/CreepRelay.h"

class Touch1 : public CreepRelay<Controls1, &Controls1::moveright, &Controls1::moveleft> {};
