// The module loader: reads the S3M file into the in-memory module and
// uploads its samples into card memory, reporting progress on the console.
#pragma once
#include <string_view>

// Module.Loaded tells whether the whole module was read and accepted. A
// file that is there but cannot be loaded gets one line on the host's
// standard error, ending with `without_it` (what the program does then).
void LoadModule(std::string_view name, std::string_view without_it = "the show runs without music");
