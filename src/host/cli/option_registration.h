// Which options the command line has, what --help says about each, and
// where CLI11 puts their values.
#pragma once
#include <CLI/CLI.hpp>

#include "host/cli/option_texts.h"
#include "host/cli/options.h"

namespace host {

// Registers every option on `app`: flags straight into `options`, values
// into `texts` for conversion after the parse.
void RegisterOptions(CLI::App& app, Options& options, OptionTexts& texts);

}  // namespace host
