// The kid levels' goal, GoalKid: a member of the goal family in flow/Goal.h.
#pragma once

#include "flow/Goal.h"
