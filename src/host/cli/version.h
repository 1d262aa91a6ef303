// What `beatflash --version` prints: the version and the commit built.
#pragma once

namespace host {

// "beatflash 1.0.0 (commit 0123456789ab)".
const char* VersionText();

}  // namespace host
