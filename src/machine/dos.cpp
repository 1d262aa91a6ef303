#include "machine/dos.h"

#include <algorithm>
#include <cctype>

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
  if (name.empty() || name.size() > 12 || name[0] == '.') return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    return c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20;
  });
}

}  // namespace

Dos::Dos(Machine& machine) : machine_(machine) {}

Dos::~Dos() {
  for (std::FILE*& f : files_) {
    if (f) std::fclose(f);
    f = nullptr;
  }
}

void Dos::MapFile(std::string_view dos_name, std::filesystem::path host_file) {
  mapped_[UpperName(dos_name)] = std::move(host_file);
}

std::filesystem::path Dos::Resolve(std::string_view name) const {
  const std::string upper = UpperName(name);
  if (auto it = mapped_.find(upper); it != mapped_.end()) return it->second;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(directory_, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    if (UpperName(entry.path().filename().string()) == upper) return entry.path();
  }
  return {};
}

int Dos::Open(std::string_view name, int* handle) {
  machine_.Spend(machine_.profile().dos_call);
  if (!IsPlainName(name)) return dos_error::kFileNotFound;
  const std::filesystem::path path = Resolve(name);
  if (path.empty()) return dos_error::kFileNotFound;
  for (int i = 0; i < kMaxOpenFiles; ++i) {
    if (files_[i]) continue;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return dos_error::kAccessDenied;
    files_[i] = f;
    *handle = kFirstFileHandle + i;
    return 0;
  }
  return dos_error::kTooManyFiles;
}

int Dos::Read(int handle, uint8_t* buffer, uint16_t count, uint16_t* read) {
  machine_.Spend(machine_.profile().dos_call);
  *read = 0;
  const int i = handle - kFirstFileHandle;
  if (i < 0 || i >= kMaxOpenFiles || !files_[i]) return dos_error::kInvalidHandle;
  const size_t got = std::fread(buffer, 1, count, files_[i]);
  if (got < count && std::ferror(files_[i])) return dos_error::kReadFault;
  *read = static_cast<uint16_t>(got);
  return 0;
}

int Dos::Seek(int handle, uint32_t position) {
  machine_.Spend(machine_.profile().dos_call);
  const int i = handle - kFirstFileHandle;
  if (i < 0 || i >= kMaxOpenFiles || !files_[i]) return dos_error::kInvalidHandle;
  if (std::fseek(files_[i], static_cast<long>(position), SEEK_SET) != 0) return dos_error::kReadFault;
  return 0;
}

int Dos::Close(int handle) {
  machine_.Spend(machine_.profile().dos_call);
  const int i = handle - kFirstFileHandle;
  if (i < 0 || i >= kMaxOpenFiles || !files_[i]) return dos_error::kInvalidHandle;
  std::fclose(files_[i]);
  files_[i] = nullptr;
  return 0;
}

int Dos::Write(int handle, const uint8_t* data, uint16_t count, uint16_t* written) {
  machine_.Spend(machine_.profile().dos_call);
  *written = 0;
  if (handle != kStdout) return dos_error::kInvalidHandle;
  machine_.Spend(machine_.profile().dos_char * count);
  if (stdout_ && !stdout_->Write(data, count)) return dos_error::kWriteFault;
  *written = count;
  return 0;
}

DosTime Dos::GetTime() {
  machine_.Spend(machine_.profile().dos_call);
  // DOS turns BIOS ticks into a time of day: 65536 PIT counts per tick.
  const uint64_t ticks = machine_.bios().ticks();
  const uint64_t centis = ticks * 65536 * 100 / kPitHz;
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
  const uint64_t ticks = (seconds * kPitHz + 65535) / 65536;
  machine_.bios().SetTicks(static_cast<uint32_t>(ticks % bda::kTicksPerDay));
}

}  // namespace machine
