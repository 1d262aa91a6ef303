// DOS standard output redirected into a host file (--dos-stdout). Every
// write reaches the file before DOS returns, as with a redirected handle; a
// failed write is the program's write fault.
#pragma once
#include "host/run/output_file.h"
#include "machine/dos.h"

namespace host {

class FileOutput final : public machine::DosOutputDevice {
 public:
  explicit FileOutput(OutputFile& file) : file_(file) {}
  bool Write(const uint8_t* data, size_t size) override { return file_.Write(data, size) && file_.Flush(); }

 private:
  OutputFile& file_;
};

}  // namespace host
