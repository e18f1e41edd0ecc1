#include "engine/platform/install_paths.h"

#include <system_error>

namespace engine {

std::filesystem::path executablePath() {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : p;
}

std::filesystem::path installedContentDir(const std::filesystem::path& executable, const std::string& name) {
  if (executable.empty() || name.empty()) return {};
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::weakly_canonical(executable, ec);
  if (ec) exe = executable;
  const std::filesystem::path dir = exe.parent_path().parent_path() / "share" / name;
  // The build list marks a content folder; a folder of that name holding
  // something else is not taken for one.
  if (!std::filesystem::is_regular_file(dir / "build.json", ec)) return {};
  return dir;
}

}  // namespace engine
