/*
 * Chooses the recording to race and reads it from a replay file or a shared ramp. For tries the
 * session's run, then the stored file, then a kept best run, and puts each through OnRamp before
 * returning it. The session's run lives in memory, while the switch and the chosen path are kept
 * in Prefs.
 */
#include "replay/ghosts.h"

#include "platform/core/log.h"
#include "platform/replay/replay_file.h"
#include "platform/replay/shared_ramp_file.h"
#include "platform/storage/prefs.h"
#include "replay/run_replays.h"

namespace {

// Returned by reference, so SetSessionGhost writes the same object that For reads.
std::optional<ReplayRecording>& Session() {
  static std::optional<ReplayRecording> run;
  return run;
}

// Whether `run` was driven on the ramp being played: ramp `ramp` (0 for a file of the player's
// own) whose file has `digest`. A run recorded with its inputs names both; an older one only the
// ramp's number.
bool OnRamp(const ReplayRecording& run, int ramp, const std::string& digest) {
  // An empty digest lets a numbered ramp match on its number alone. Ramp 0 must match by digest,
  // since all the player's own files share that number.
  if (run.run) return run.run->ramp == ramp && (run.run->digest == digest || (ramp != 0 && digest.empty()));
  auto it = run.info.find("ramp");
  return ramp != 0 && it != run.info.end() && it->second == std::to_string(ramp);
}

}  // namespace

bool Ghosts::Enabled() { return Prefs::GetInt("GhostOn", 1) == 1; }
void Ghosts::SetEnabled(bool on) { Prefs::SetInt("GhostOn", on ? 1 : 0); }

bool Ghosts::Read(const std::string& path, ReplayRecording& out, std::string& error) {
  if (!SharedRampFile::IsSharedRampPath(path)) return ReplayFile::Load(path, out, error);
  std::vector<uint8_t> ramp, run;
  if (!SharedRampFile::Load(path, ramp, run, error)) return false;
  if (!ReplayFile::Decode(run, out, error)) {
    // Decode is given only bytes, so the path is added to its message here.
    error = path + ": " + error;
    return false;
  }
  return true;
}

bool Ghosts::RaceFile(const std::string& path) {
  ReplayRecording run;
  std::string error;
  if (!Read(path, run, error)) {
    Log::Error("Ghost not raced: " + error);
    return false;
  }
  // Stored only after a successful read. Just the path is kept: For reads the file again each time
  // it gets that far.
  Prefs::SetString("GhostFile", path);
  Log::Info("Ghost to race: " + path);
  return true;
}

void Ghosts::ForgetFile() { Prefs::DeleteKey("GhostFile"); }

void Ghosts::SetSessionGhost(std::optional<ReplayRecording> run) { Session() = std::move(run); }

std::optional<ReplayRecording> Ghosts::For(int ramp, const std::string& digest, int keptRamp) {
  if (Session() && OnRamp(*Session(), ramp, digest)) return Session();
  std::string error;
  if (std::string chosen = Prefs::GetString("GhostFile", ""); !chosen.empty()) {
    ReplayRecording run;
    if (Read(chosen, run, error)) {
      // A chosen run from another ramp is passed over without a warning and stays chosen.
      if (OnRamp(run, ramp, digest)) return run;
    } else {
      Log::Warning("Ghost file not read: " + error);
    }
  }
  ReplayRecording best;
  if (ramp == 0 && !digest.empty() && Read(RunReplays::CustomBestPath(digest), best, error) && OnRamp(best, ramp, digest))
    return best;
  // keptRamp only picks the file; the run in it must still match `ramp`. A best run that can't be
  // read gives no ghost and logs nothing here.
  if (ramp != 0 && keptRamp >= 1 && ReplayFile::Load(RunReplays::BestPath(keptRamp), best, error) && OnRamp(best, ramp, digest)) return best;
  return std::nullopt;
}

double Ghosts::TimeOf(const ReplayRecording& run) { return RunReplays::TimeOf(run); }
