// Where the preference store reports trouble (a moved-aside file, a failed
// write). One place, so it can follow the engine log when that exists.
#pragma once

#include <string>

namespace engine {

void storeLog(const std::string& message);

}  // namespace engine
