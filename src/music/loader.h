// The module loader: reads the S3M file into the in-memory module and
// uploads its samples into card memory, reporting progress on the console.
#pragma once
#include <string_view>

// Module.Loaded tells whether the whole module was read and accepted.
void LoadModule(std::string_view name);
