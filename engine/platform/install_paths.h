// Where an installed game finds what was installed with it: its content
// lies beside the executable, in <prefix>/share/<name> when the program is
// <prefix>/bin/<program>, wherever the prefix was put (DESTDIR included).
#pragma once

#include <filesystem>
#include <string>

namespace engine {

// The running program's file (empty when the system does not say).
std::filesystem::path executablePath();

// The content folder installed beside `executable` under `name`, or empty
// when there is none (a program run from its build folder).
std::filesystem::path installedContentDir(const std::filesystem::path& executable, const std::string& name);

}  // namespace engine
