/*
 * Answers readiness: a finished load counts only if it succeeded.
 */
#include "engine/core/scene_loading.h"

namespace engine {

bool AsyncLoad::ready() const { return done_ ? !failed_ : build_ && build_->complete(); }

}  // namespace engine
