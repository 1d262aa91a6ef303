// DOS as the program sees it: files in the current directory, standard
// output, the clock.
//
// The current directory is a host folder, or none. Only plain file names are
// opened (no drive, no path, no "..", case-insensitive as DOS is), read-only.
// A name is looked up in this order: a host file the host mapped onto it
// (any host file), then the folder, then a built-in file the host provided
// (bytes in memory).
//
// From the folder only regular files are opened that still lie inside it
// once symbolic links are resolved; anything else (a link out of the
// folder, a FIFO, a device, a subfolder) is not there for the program. When
// several entries match a name in different case, the one spelled exactly
// as asked wins, and otherwise the first in byte order ("SONG.S3M" before
// "Song.s3m" before "song.S3M").
//
// Standard output goes to a device the host or the video card provides.
// The clock is derived from the BIOS tick counter, as DOS derives it.
#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <span>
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

  // An empty path: no host folder, only mapped and provided files.
  void SetDirectory(std::filesystem::path dir) { directory_ = std::move(dir); }
  const std::filesystem::path& directory() const { return directory_; }
  // Makes `host_file` appear in the directory under `dos_name`.
  void MapFile(std::string_view dos_name, std::filesystem::path host_file);
  // Makes `bytes` appear under `dos_name`, before the folder's own file and
  // a mapping of that name. The bytes must outlive the machine.
  void MapBytes(std::string_view dos_name, std::span<const uint8_t> bytes);
  // Makes `bytes` appear under `dos_name` when neither a mapping nor the
  // folder has that name. The bytes must outlive the machine.
  void ProvideFile(std::string_view dos_name, std::span<const uint8_t> bytes);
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
  // An open file: a host file, or bytes in memory with a position.
  struct OpenFile {
    std::FILE* host = nullptr;
    const std::span<const uint8_t>* memory = nullptr;
    size_t position = 0;
    bool open() const { return host || memory; }
  };

  // The folder's regular file for `name` under the rules above, or empty.
  std::filesystem::path FindInDirectory(std::string_view name) const;
  OpenFile* FileFor(int handle);

  Machine& machine_;
  std::filesystem::path directory_;
  std::map<std::string, std::filesystem::path> mapped_;
  std::map<std::string, std::span<const uint8_t>> mapped_bytes_;
  std::map<std::string, std::span<const uint8_t>> provided_;
  DosOutputDevice* stdout_ = nullptr;
  OpenFile files_[kMaxOpenFiles] = {};
};

// Opens a host file for reading without waiting on it (a FIFO with no
// writer, a device): only a regular file is taken. `follow_last_link`
// false refuses a symbolic link as the last part of the path. Returns
// nullptr otherwise, with errno set (EINVAL when it is not a regular file).
std::FILE* OpenRegularFileForReading(const std::filesystem::path& path, bool follow_last_link = true);
// Two names of one DOS file: DOS names ignore case.
bool SameDosName(std::string_view a, std::string_view b);
// The regular file `folder` holds for the DOS name `name` (any spelling of
// it, the exact one first), once links are resolved and only inside the
// folder; empty when there is none.
std::filesystem::path FindDosFile(const std::filesystem::path& folder, std::string_view name);

}  // namespace machine
