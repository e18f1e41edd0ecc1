#include "engine/content/scene_builder.h"
#include "engine/core/engine.h"

namespace engine {

bool AsyncLoad::ready() const { return done_ ? !failed_ : builder && builder->complete(); }

}  // namespace engine
