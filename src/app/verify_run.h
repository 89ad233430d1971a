#pragma once
#include "app/options.h"

// `jexaro --verify FILE`: re-simulates the recorded run headless and prints one JSON line;
// exit 0 when the re-run agrees, 1 when it diverges, 2 when the file is no run that can be
// verified.
int RunVerify(const Options& options);
