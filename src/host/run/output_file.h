// A file a run writes (--wav, --trace, --report, --dos-stdout, a PNG).
//
// An existing file is opened as it is and emptied in place when the first
// bytes go out, so that a device node, a link or a pipe stays what it is
// and a run refused before it starts leaves the file as it was; a file is
// removed only by Discard, and only when this object created it.
// /dev/stdout and /dev/stderr (and their /dev/fd and /proc/self/fd names)
// are the process's own streams, written where they already point.
// A regular file is one that can be sought in: not a pipe or a device, and
// not a stream opened for appending. Writes go through a
// buffer of our own straight to the descriptor: the first failure is seen
// with its reason, and the count of bytes that reached the file is exact.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/cli/problem.h"

namespace host {

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // closes, keeping what was written
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // `label` names the file in messages ("--wav", "--screenshot").
  Problem Open(const std::filesystem::path& file, std::string label);
  // False once a write has failed; nothing more is written then.
  bool Write(const void* data, size_t size);
  bool Flush();
  // Overwrites bytes already written (a header whose sizes are known at the
  // end), counted from the first byte this wrote; only on a regular file,
  // after Flush.
  bool WriteAt(uint64_t offset, const void* data, size_t size);
  // Cuts a regular file to `size` bytes of what this wrote.
  bool Truncate(uint64_t size);
  // Flushes and closes: the first failure, with its reason.
  Problem Close();
  // Closes, and removes the file if Open created it.
  void Discard();

  bool is_open() const { return fd_ >= 0; }
  // A regular file: it can be sought in and cut.
  bool regular() const { return regular_; }
  uint64_t bytes_written() const { return written_; }
  // "cannot write LABEL 'FILE': REASON" for the first failure.
  Problem Failure() const;

 private:
  bool WriteOut(const uint8_t* data, size_t size);
  bool EmptyFirst();

  std::filesystem::path path_;
  std::string label_;
  int fd_ = -1;
  bool created_ = false;
  bool regular_ = false;
  bool empty_first_ = false;  // an existing file, not yet emptied
  int error_ = 0;  // errno of the first failure
  uint64_t written_ = 0;
  uint64_t base_ = 0;  // where this file's bytes begin (an inherited stream's offset)
  std::vector<uint8_t> buffer_;
};

}  // namespace host
