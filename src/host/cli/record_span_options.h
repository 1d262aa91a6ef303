// The options that choose what stretch of the run --record keeps and how
// its frames are timed (--from, --record-fps), and the hidden ones the
// processes a recording starts are given (--record-stretch, --scan-code):
// their texts into Options.
#pragma once
#include <optional>
#include <string>

#include "host/cli/option_texts.h"
#include "host/cli/options.h"

namespace host {

// Checks the texts against the rest of `o` (after --record and --until are
// in it) and fills `o`; the message for a mistake.
std::optional<std::string> ConvertRecordSpan(const OptionTexts& texts, Options& o);

// The constant rates --record-fps takes.
constexpr int kRecordRates[] = {30, 50, 60};

}  // namespace host
