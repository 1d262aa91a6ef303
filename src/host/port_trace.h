// --trace: one line per port access and interrupt, with virtual time.
#pragma once
#include <cstdio>
#include <filesystem>

#include "machine/io_bus.h"

namespace host {

class PortTrace final : public machine::PortListener {
 public:
  explicit PortTrace(std::FILE* out) : out_(out) {}
  void OnPortWrite(machine::Time when, uint16_t port, uint16_t value, int width) override;
  void OnPortRead(machine::Time when, uint16_t port, uint16_t value, int width) override;
  void OnInterrupt(machine::Time when, int vector) override;

 private:
  std::FILE* out_;
};

}  // namespace host
