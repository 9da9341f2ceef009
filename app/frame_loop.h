// The game's run: boot scene, optional scenario, frames until a limit or a quit.
#pragma once

#include "options.h"

namespace hb {

// Returns the process exit code: 0, 1 when a scenario failed or content could not load.
int runGame(const Options& opts);

} // namespace hb
