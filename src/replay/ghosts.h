#pragma once
// Which run the player races as a ghost, and whether the ghost shows at all.
//
// The ghost of a run comes from, in this order: a file given for this session (`--ghost FILE`,
// or the run inside a shared ramp played with `--ramp FILE.jxramp`), a file chosen to race
// (RaceFile, stored under "GhostFile": the ramp page calls it with a downloaded record), or the
// ramp's own kept best run. A chosen file races only on the ramp it was driven on. The ghost
// shows while "GhostOn" is 1 (the default), switched on the settings page and the pause menu.
#include <optional>
#include <string>

#include "platform/replay/replay_recording.h"

class Ghosts {
 public:
  static bool Enabled();
  static void SetEnabled(bool on);

  // Races the run in the replay file (.jxr) or shared ramp (.jxramp) at `path` from the next run
  // on its ramp, and keeps that choice across sessions. A file that is no readable replay is
  // refused (false, logged) and the earlier choice stays. The records page calls this after it
  // has downloaded a record.
  static bool RaceFile(const std::string& path);
  // Forgets the chosen file: the ramps' own best runs race again.
  static void ForgetFile();
  // A run raced for this session only, ahead of any choice.
  static void SetSessionGhost(std::optional<ReplayRecording> run);

  // The ghost for the ramp being played (`ramp` 1 to 18, or 0 for a file of the player's own;
  // `digest` names the ramp file's contents), or none. `keptRamp` is the ramp number whose kept
  // best run is the last resort.
  static std::optional<ReplayRecording> For(int ramp, const std::string& digest, int keptRamp);
  // The run's time to beat: the time it took, as its recorder measured it, or the replay's
  // length for a file recorded without its inputs.
  static double TimeOf(const ReplayRecording& run);
  // Reads a replay file or the run inside a shared ramp; false with `error` set otherwise.
  static bool Read(const std::string& path, ReplayRecording& out, std::string& error);
};
