#include "host/run/output_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "host/run/stop_request.h"

namespace host {
namespace {

constexpr size_t kBufferBytes = 64 * 1024;

// The descriptor a name such as /dev/stdout or /proc/self/fd/2 stands for,
// or -1. Opening such a name would make a new file description, which for
// a redirected file starts at its beginning and empties it.
int InheritedDescriptor(const std::filesystem::path& file) {
  const std::string name = file.lexically_normal().string();
  if (name == "/dev/stdout") return STDOUT_FILENO;
  if (name == "/dev/stderr") return STDERR_FILENO;
  for (const char* folder : {"/dev/fd/", "/proc/self/fd/"}) {
    const std::string prefix = folder;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string digits = name.substr(prefix.size());
    if (digits == "1") return STDOUT_FILENO;
    if (digits == "2") return STDERR_FILENO;
  }
  return -1;
}

// Opens a file that is already there. A FIFO opened for writing waits for
// a reader: the person is told so, and a stop request ends the wait.
int OpenExisting(const std::filesystem::path& file, const std::string& label) {
  constexpr timespec kLookAgain{0, 20'000'000};
  int fd = open(file.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0 && errno == ENXIO) {
    PrintMessage(label + " '" + ShownPath(file) + "' is a pipe with no reader yet: the run waits for one (Ctrl+C ends it)");
    // Tried again and again rather than waited for in open(), which a stop
    // signal arriving just before it could not end.
    while ((fd = open(file.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)) < 0 && errno == ENXIO) {
      if (StopSignalReceived()) {
        errno = EINTR;
        break;
      }
      nanosleep(&kLookAgain, nullptr);
    }
  }
  // Writes wait as writes do; only the open had to be tried without waiting.
  if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// True when the pipe `fd` can take bytes again within a couple of seconds.
bool ReaderTakesMore(int fd) {
  constexpr int kGraceMs = 2000;
  pollfd p{fd, POLLOUT, 0};
  return poll(&p, 1, kGraceMs) > 0 && (p.revents & POLLOUT) != 0;
}

}  // namespace

OutputFile::~OutputFile() {
  if (fd_ >= 0) Close();
}

Problem OutputFile::Open(const std::filesystem::path& file, std::string label) {
  path_ = file;
  label_ = std::move(label);
  error_ = 0;
  written_ = 0;
  base_ = 0;
  if (const int inherited = InheritedDescriptor(file); inherited >= 0) {
    // The process's own standard output or error, named: written where the
    // shell's redirection put it and never emptied; a file opened for
    // appending (`>>`) is a stream, one opened with `>` can be sought in
    // from where it began.
    fd_ = fcntl(inherited, F_DUPFD_CLOEXEC, 0);
    if (fd_ < 0) {
      error_ = errno;
      return Failure();
    }
    struct stat st {};
    const int flags = fcntl(fd_, F_GETFL);
    const off_t at = lseek(fd_, 0, SEEK_CUR);
    regular_ = fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && flags >= 0 && !(flags & O_APPEND) && at >= 0;
    base_ = regular_ ? static_cast<uint64_t>(at) : 0;
    created_ = empty_first_ = false;
    return std::nullopt;
  }
  // Created by us, or else the thing that is there, opened without being
  // replaced: O_CREAT on its own would follow a dangling link and make a
  // file somewhere else.
  fd_ = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  created_ = fd_ >= 0;
  if (fd_ < 0 && errno == EEXIST) fd_ = OpenExisting(file, label_);
  if (fd_ < 0) {
    error_ = errno;
    return Failure();
  }
  struct stat st {};
  regular_ = fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
  // An existing file is emptied when the first bytes go out, so a run
  // refused before it starts leaves it as it was.
  empty_first_ = regular_ && !created_;
  buffer_.reserve(kBufferBytes);
  return std::nullopt;
}

bool OutputFile::EmptyFirst() {
  if (!empty_first_ || error_ != 0) return error_ == 0;
  empty_first_ = false;
  if (ftruncate(fd_, 0) != 0) error_ = errno;
  return error_ == 0;
}

bool OutputFile::WriteOut(const uint8_t* data, size_t size) {
  if (size > 0) EmptyFirst();
  while (size > 0 && error_ == 0) {
    const ssize_t n = write(fd_, data, size);
    if (n < 0) {
      // A pipe whose reader has stopped reading holds the write; after a
      // stop request it is given a moment, then given up on rather than
      // waited for for ever.
      if (errno == EINTR && (!StopSignalReceived() || ReaderTakesMore(fd_))) continue;
      error_ = errno;
      break;
    }
    if (n == 0) {
      error_ = ENOSPC;
      break;
    }
    written_ += static_cast<uint64_t>(n);
    data += n;
    size -= static_cast<size_t>(n);
  }
  return error_ == 0;
}

bool OutputFile::Write(const void* data, size_t size) {
  if (fd_ < 0 || error_ != 0) return false;
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (buffer_.size() + size > kBufferBytes && !Flush()) return false;
  if (size >= kBufferBytes) return WriteOut(bytes, size);
  buffer_.insert(buffer_.end(), bytes, bytes + size);
  return true;
}

bool OutputFile::Flush() {
  if (fd_ < 0 || error_ != 0) {
    buffer_.clear();  // what a failed file still held will never be written
    return false;
  }
  const bool ok = WriteOut(buffer_.data(), buffer_.size());
  buffer_.clear();
  return ok;
}

bool OutputFile::WriteAt(uint64_t offset, const void* data, size_t size) {
  if (fd_ < 0 || !regular_ || !buffer_.empty()) return false;
  const auto* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = pwrite(fd_, p, size, static_cast<off_t>(base_ + offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (error_ == 0) error_ = n < 0 ? errno : ENOSPC;
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

bool OutputFile::Truncate(uint64_t size) {
  if (fd_ < 0 || !regular_ || ftruncate(fd_, static_cast<off_t>(base_ + size)) != 0) return false;
  if (written_ > size) written_ = size;
  return true;
}

Problem OutputFile::Close() {
  if (fd_ < 0) return error_ ? Failure() : std::nullopt;
  if (error_ == 0) Flush();
  EmptyFirst();  // a file that got no bytes at all is still emptied
  // A regular file's data is on its way to the disk only once close has
  // not failed (a full disk can show itself here on some file systems).
  if (close(fd_) != 0 && error_ == 0 && errno != EINTR) error_ = errno;
  fd_ = -1;
  buffer_.clear();
  return error_ ? Failure() : std::nullopt;
}

void OutputFile::Discard() {
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
  buffer_.clear();
  if (created_) unlink(path_.c_str());
  created_ = false;
  empty_first_ = false;
}

Problem OutputFile::Failure() const {
  if (error_ == 0) return std::nullopt;
  return "cannot write " + label_ + " '" + ShownPath(path_) + "': " +
         (error_ == EINTR ? "stopped while it waited for its reader" : std::strerror(error_));
}

}  // namespace host
