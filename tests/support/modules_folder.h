// The folder of shared test modules: $BEATFLASH_MODULES_DIR, or
// shared/modules beside the checkout, as CI lays the repository out.
#pragma once
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace test {

inline std::filesystem::path ModulesFolder() {
  if (const char* dir = std::getenv("BEATFLASH_MODULES_DIR"); dir && *dir) return dir;
  return std::filesystem::path(BEATFLASH_SOURCE_DIR).parent_path() / "shared" / "modules";
}

// The .s3m files of the folder, in name order; none when it is absent.
inline std::vector<std::filesystem::path> SharedModules() {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(ModulesFolder(), ec)) {
    if (entry.path().extension() == ".s3m") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The skip line of a test that needs them: says that nothing was played, so
// that a pass is not read as coverage.
inline std::string NoSharedModules() {
  return "no .s3m files in " + ModulesFolder().string() +
         " (set BEATFLASH_MODULES_DIR to the shared test modules): real modules not played";
}

}  // namespace test
