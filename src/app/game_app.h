#pragma once
#include "app/options.h"

// Sets up the data folder, the preference store and the scenes, then runs the game as the
// options say. Returns the process exit code.
int RunGame(const Options& options);
