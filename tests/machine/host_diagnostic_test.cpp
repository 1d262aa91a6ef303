// Diagnostic lines for the person running the PC.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/machine.h"

namespace {

// Checks that a line reported before a sink is set stays in the runtime's own list, while the sink
// gets just the line reported after it was set, with no replay of the earlier one.
TEST(HostDiagnostic, KeptInOrderAndPassedToTheSinkAtOnce) {
  machine::Machine pc;
  std::vector<std::string> seen;
  pc.runtime().HostDiagnostic("before any sink");
  pc.runtime().SetDiagnosticSink(
      [](void* context, std::string_view line) { static_cast<std::vector<std::string>*>(context)->emplace_back(line); },
      &seen);
  pc.runtime().HostDiagnostic("module cut short");
  EXPECT_EQ(pc.runtime().diagnostics(), (std::vector<std::string>{"before any sink", "module cut short"}));
  EXPECT_EQ(seen, (std::vector<std::string>{"module cut short"}));
}

}  // namespace
