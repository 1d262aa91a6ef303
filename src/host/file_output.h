// DOS standard output redirected into a host file.
#pragma once
#include <cstdio>
#include <filesystem>

#include "machine/dos.h"

namespace host {

class FileOutput final : public machine::DosOutputDevice {
 public:
  explicit FileOutput(std::FILE* file) : file_(file) {}
  bool Write(const uint8_t* data, size_t size) override {
    return std::fwrite(data, 1, size, file_) == size && std::fflush(file_) == 0;
  }

 private:
  std::FILE* file_;
};

}  // namespace host
