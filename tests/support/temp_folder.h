// A fresh folder under the system's temporary folder for one test: named
// with the process id, so that two suites on one machine do not share it,
// emptied of what an earlier run left, and removed with its contents at
// the end.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace test {

class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix)
      : path_(std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace test
