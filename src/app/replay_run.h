#pragma once
#include "app/options.h"

// Plays the kept replay named by --replay: in the window, or off-screen with --headless (for
// --screenshot) or --video (an H.264 clip of every frame). Answers the exit status: 2 for a
// replay file that cannot be played, 3 without a display, 4 when the clip cannot be written.
// Setting `stop` (a stop signal) ends it at the next frame, as it ends the game.
#include <atomic>
int RunReplay(const Options& options, const std::atomic<bool>* stop);
