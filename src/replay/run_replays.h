#pragma once
// The replays kept of the player's runs, in <data folder>/replays/: the last run of each ramp
// ("ramp<N>_last.jxr") and its fastest clear ("ramp<N>_best.jxr").
#include <string>

#include "platform/replay/replay_recording.h"

class RunReplays {
 public:
  static std::string Folder();
  static std::string LastPath(int ramp);
  static std::string BestPath(int ramp);

  // Keeps a finished run: always as the ramp's last run, and as its best when it is a clear
  // faster than the kept one (or no readable best is kept). Answers whether the last-run file
  // was written.
  static bool Keep(const ReplayRecording& run, int ramp, bool cleared);
  // A run on a ramp file of the player's own is kept apart from the packaged ramps' runs: its
  // fastest clear goes with the ramp itself into "custom_<digest>_best.jxramp", a file to pass
  // on (`--ramp` plays it with its ghost). Answers whether a new best was written.
  static bool KeepCustom(const ReplayRecording& run, const std::string& rampFile, bool cleared);
  static std::string CustomBestPath(const std::string& digest);
  // The time a kept run took: as its recorder measured it, else the replay's length.
  static double TimeOf(const ReplayRecording& run);
};
