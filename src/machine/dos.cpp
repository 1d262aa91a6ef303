/*
 * Emulates the DOS file, console and clock calls on top of host files and byte blocks in memory.
 * Open resolves a name to one of these sources and puts it in a free slot; Read, Seek and Close
 * find the slot again through FileFor. Names are compared in upper case throughout, and the
 * emulated program can open files only for reading. Each call the program makes charges its
 * virtual time first, so failing calls cost time too.
 */
#include "machine/dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

#include "machine/machine.h"

namespace machine {
namespace {

std::string UpperName(std::string_view name) {
  std::string s(name);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A DOS file name in the current directory: no drive, no path, no dots alone.
bool IsPlainName(std::string_view name) {
  // Twelve characters are the length of a full 8.3 name with its dot.
  if (name.empty() || name.size() > 12 || name[0] == '.') return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    return c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20;
  });
}

namespace fs = std::filesystem;

// `path` is `folder` itself or lies below it (both already free of links).
bool LiesInside(const fs::path& path, const fs::path& folder) {
  // Compares whole path parts, not text, so /data/show2 does not count as lying in /data/show.
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (p == path.end() || *p != *f) return false;
  }
  // A part must be left over after the folder's own, so a path equal to the folder gives false.
  return p != path.end();
}

}  // namespace

std::FILE* OpenRegularFileForReading(const fs::path& path, bool follow_last_link) {
  // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer. O_NOFOLLOW makes it fail
  // when the last part is a symbolic link.
  const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (follow_last_link ? 0 : O_NOFOLLOW);
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) return nullptr;
  struct stat st {};
  // The test is made on the open descriptor, so the file checked is the very file that will be
  // read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    // Set after close(), which may change errno itself.
    errno = EINVAL;
    return nullptr;
  }
  // Reads of a regular file never wait; the flag only mattered for the open.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // On success the stream owns the descriptor and fclose() closes both; on failure it must be
  // closed here.
  std::FILE* f = ::fdopen(fd, "rb");
  if (!f) ::close(fd);
  return f;
}

Dos::Dos(Machine& machine) : machine_(machine) {}

Dos::~Dos() {
  for (OpenFile& f : files_) {
    if (f.host) std::fclose(f.host);
    f = {};
  }
}

void Dos::MapFile(std::string_view dos_name, std::filesystem::path host_file) {
  mapped_[UpperName(dos_name)] = std::move(host_file);
}

// Only the span is stored, so the caller's bytes must outlive their use here. The same holds for
// ProvideFile.
void Dos::MapBytes(std::string_view dos_name, std::span<const uint8_t> bytes) {
  mapped_bytes_[UpperName(dos_name)] = bytes;
}

void Dos::ProvideFile(std::string_view dos_name, std::span<const uint8_t> bytes) {
  provided_[UpperName(dos_name)] = bytes;
}

fs::path Dos::FindInDirectory(std::string_view name) const {
  return directory_.empty() ? fs::path{} : FindDosFile(directory_, name);
}

bool SameDosName(std::string_view a, std::string_view b) { return UpperName(a) == UpperName(b); }

// Finds a regular file whatever the case of its name and returns its path with links resolved, or
// an empty path when there is none.
fs::path FindDosFile(const fs::path& directory, std::string_view name) {
  std::error_code ec;
  const fs::path folder = fs::canonical(directory, ec);
  if (ec) return {};
  const std::string upper = UpperName(name);
  std::string chosen_name;
  fs::path chosen;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string entry_name = entry.path().filename().string();
    if (UpperName(entry_name) != upper) continue;
    const fs::path target = fs::canonical(entry.path(), ec);
    // A link that leads out of the folder is passed over, as are directories and devices.
    if (ec || !LiesInside(target, folder) || !fs::is_regular_file(target, ec)) continue;
    const bool exact = entry_name == name;
    // An exact match wins, otherwise the name that sorts first, so the result does not depend on
    // the directory's order. With INTRO.DAT and intro.dat present, Intro.Dat gives INTRO.DAT.
    if (chosen.empty() || exact || (chosen_name != name && entry_name < chosen_name)) {
      chosen_name = entry_name;
      chosen = target;
    }
  }
  return chosen;
}

// Gives null for a handle out of range or a slot that is not open; callers turn that into
// kInvalidHandle.
Dos::OpenFile* Dos::FileFor(int handle) {
  const int i = handle - kFirstFileHandle;
  if (i < 0 || i >= kMaxOpenFiles || !files_[i].open()) return nullptr;
  return &files_[i];
}

int Dos::Open(std::string_view name, int* handle) {
  machine_.Spend(machine_.profile().dos_call);
  if (!IsPlainName(name)) return dos_error::kFileNotFound;
  OpenFile* slot = nullptr;
  for (OpenFile& f : files_) {
    if (!f.open()) {
      slot = &f;
      break;
    }
  }
  const std::string upper = UpperName(name);
  // Bytes mapped by name first, then a mapped host file, the folder's own
  // file, and last the bytes provided for a name the folder lacks.
  const auto bytes = mapped_bytes_.find(upper);
  const bool in_memory = bytes != mapped_bytes_.end();
  const auto mapped = mapped_.find(upper);
  // A mapped name never falls back to the folder, even when its host file cannot be opened.
  const fs::path path = in_memory ? fs::path{} : mapped != mapped_.end() ? mapped->second : FindInDirectory(name);
  const auto fallback = provided_.find(upper);
  // Points at the map's own entry, which must therefore stay in place while the file is open.
  const std::span<const uint8_t>* memory =
      in_memory ? &bytes->second : fallback != provided_.end() ? &fallback->second : nullptr;
  // Tested before the free slot, so a missing file is reported as missing even when all slots are
  // taken.
  if (path.empty() && !memory) return dos_error::kFileNotFound;
  if (!slot) return dos_error::kTooManyFiles;
  if (!path.empty()) {
    // A folder file was resolved above: its last part must not turn into a link since.
    std::FILE* f = OpenRegularFileForReading(path, mapped != mapped_.end());
    if (!f) return dos_error::kAccessDenied;
    *slot = {f, nullptr, 0};
  } else {
    *slot = {nullptr, memory, 0};
  }
  *handle = kFirstFileHandle + static_cast<int>(slot - files_);
  return 0;
}

int Dos::Read(int handle, uint8_t* buffer, uint16_t count, uint16_t* read) {
  machine_.Spend(machine_.profile().dos_call);
  *read = 0;
  OpenFile* f = FileFor(handle);
  if (!f) return dos_error::kInvalidHandle;
  if (f->memory) {
    const std::span<const uint8_t> bytes = *f->memory;
    // The comparison comes first because the unsigned subtraction would wrap for a position past
    // the end. With 10 bytes and position 8, a read of 5 gives 2.
    const size_t got = f->position < bytes.size() ? std::min<size_t>(count, bytes.size() - f->position) : 0;
    if (got) std::memcpy(buffer, bytes.data() + f->position, got);
    f->position += got;
    *read = static_cast<uint16_t>(got);
    return 0;
  }
  const size_t got = std::fread(buffer, 1, count, f->host);
  // A short read at the end of the file is a success with a smaller count; only a stream error
  // fails.
  if (got < count && std::ferror(f->host)) return dos_error::kReadFault;
  *read = static_cast<uint16_t>(got);
  return 0;
}

int Dos::Seek(int handle, uint32_t position) {
  machine_.Spend(machine_.profile().dos_call);
  OpenFile* f = FileFor(handle);
  if (!f) return dos_error::kInvalidHandle;
  if (f->memory) {
    f->position = position;  // past the end is allowed; reads there give nothing
    return 0;
  }
  if (std::fseek(f->host, static_cast<long>(position), SEEK_SET) != 0) return dos_error::kReadFault;
  return 0;
}

int Dos::Close(int handle) {
  machine_.Spend(machine_.profile().dos_call);
  OpenFile* f = FileFor(handle);
  if (!f) return dos_error::kInvalidHandle;
  // Bytes in memory belong to whoever mapped them, so only a host file needs closing.
  if (f->host) std::fclose(f->host);
  *f = {};
  return 0;
}

int Dos::Write(int handle, const uint8_t* data, uint16_t count, uint16_t* written) {
  machine_.Spend(machine_.profile().dos_call);
  *written = 0;
  if (handle != kStdout) return dos_error::kInvalidHandle;
  machine_.Spend(machine_.profile().dos_char * count);
  // With no output device attached, the text is dropped and reported as fully written.
  if (stdout_ && !stdout_->Write(data, count)) return dos_error::kWriteFault;
  *written = count;
  return 0;
}

DosTime Dos::GetTime() {
  machine_.Spend(machine_.profile().dos_call);
  // DOS turns BIOS ticks into a time of day.
  const uint64_t ticks = machine_.bios().ticks();
  // The product is taken in 64 bits before dividing, which keeps the fraction. A result of 374999
  // hundredths splits into 1:02:29.99.
  const uint64_t centis = ticks * kPitCountsPerBiosTick * 100 / kPitHz;
  DosTime t;
  t.hundredths = static_cast<uint8_t>(centis % 100);
  t.second = static_cast<uint8_t>(centis / 100 % 60);
  t.minute = static_cast<uint8_t>(centis / 6000 % 60);
  t.hour = static_cast<uint8_t>(centis / 360000 % 24);
  return t;
}

void Dos::SetClock(int hour, int minute, int second) {
  const uint64_t seconds = static_cast<uint64_t>(hour) * 3600 + static_cast<uint64_t>(minute) * 60 + second;
  // Rounded up so that reading the clock back gives the same second.
  const uint64_t ticks = (seconds * kPitHz + kPitCountsPerBiosTick - 1) / kPitCountsPerBiosTick;
  // The remainder keeps the count below one day, the range the BIOS timer handler maintains.
  machine_.bios().SetTicks(static_cast<uint32_t>(ticks % bda::kTicksPerDay));
}

}  // namespace machine
