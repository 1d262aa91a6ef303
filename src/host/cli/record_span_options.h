// The options that choose what stretch of the run --record keeps and how
// its frames are timed (--from, --record-fps), and the hidden ones the
// processes a recording starts are given (--record-stretch, --scan-code).
#pragma once
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "host/cli/options.h"

namespace host {

struct RecordSpanTexts {
  std::optional<std::string> from, fps, stretch;
  std::vector<std::string> scan_codes;
};

void AddRecordSpanOptions(CLI::App& app, RecordSpanTexts& texts);
// Checks the texts against the rest of `o` (after --record and --until are
// in it) and fills `o`; the message for a mistake.
std::optional<std::string> ApplyRecordSpanOptions(const RecordSpanTexts& texts, Options& o);

// The constant rates --record-fps takes.
constexpr int kRecordRates[] = {30, 50, 60};

}  // namespace host
