// DOS as the program sees it: files in the current directory, standard
// output, the clock.
//
// The current directory is a host folder. Only plain file names are opened
// (no drive, no path, no "..", case-insensitive as DOS is), read-only; the
// host may map a DOS name onto any host file. Standard output goes to a
// device the host or the video card provides. The clock is derived from the
// BIOS tick counter, as DOS derives it.
#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "machine/dos_time.h"

namespace machine {

class Machine;

// Where DOS standard output goes (the ANSI console driver, or a file).
class DosOutputDevice {
 public:
  virtual ~DosOutputDevice() = default;
  // Returns false when the bytes could not be written.
  virtual bool Write(const uint8_t* data, size_t size) = 0;
};

namespace dos_error {
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kTooManyFiles = 4;
constexpr int kAccessDenied = 5;
constexpr int kInvalidHandle = 6;
constexpr int kWriteFault = 29;
constexpr int kReadFault = 30;
}  // namespace dos_error

class Dos {
 public:
  static constexpr int kStdout = 1;
  static constexpr int kFirstFileHandle = 5;
  static constexpr int kMaxOpenFiles = 15;

  explicit Dos(Machine& machine);
  ~Dos();

  void SetDirectory(std::filesystem::path dir) { directory_ = std::move(dir); }
  const std::filesystem::path& directory() const { return directory_; }
  // Makes `host_file` appear in the directory under `dos_name`.
  void MapFile(std::string_view dos_name, std::filesystem::path host_file);
  void SetStdout(DosOutputDevice* device) { stdout_ = device; }

  // Each returns 0 on success or a DOS error code.
  int Open(std::string_view name, int* handle);
  int Read(int handle, uint8_t* buffer, uint16_t count, uint16_t* read);
  int Seek(int handle, uint32_t position);
  int Close(int handle);
  int Write(int handle, const uint8_t* data, uint16_t count, uint16_t* written);

  DosTime GetTime();
  // Sets the BIOS tick counter for a clock time at program start.
  void SetClock(int hour, int minute, int second);

 private:
  std::filesystem::path Resolve(std::string_view name) const;

  Machine& machine_;
  std::filesystem::path directory_ = ".";
  std::map<std::string, std::filesystem::path> mapped_;
  DosOutputDevice* stdout_ = nullptr;
  std::FILE* files_[kMaxOpenFiles] = {};
};

}  // namespace machine
