// --trace: one line per port access and interrupt, with virtual time.
#pragma once
#include "host/run/output_file.h"
#include "machine/io_bus.h"

namespace host {

class PortTrace final : public machine::PortListener {
 public:
  // Writes into `out`, which stays the caller's; a failed write stops the
  // trace, and `out` keeps the reason.
  explicit PortTrace(OutputFile& out) : out_(out) {}
  void OnPortWrite(machine::Time when, uint16_t port, uint16_t value, int width) override;
  void OnPortRead(machine::Time when, uint16_t port, uint16_t value, int width) override;
  void OnInterrupt(machine::Time when, int vector) override;

 private:
  void Line(const char* text, int length);

  OutputFile& out_;
};

}  // namespace host
