/*
 * Decides which finished runs are written to disk and under which name. Keep and KeepCustom both
 * stamp a copy of the recording with its ramp, outcome and seconds, and both measure it against
 * the kept best through TimeOf. Keep writes a plain replay per ramp number, while KeepCustom
 * writes the ramp and the run together under a name taken from the ramp's digest.
 */
#include "replay/run_replays.h"

#include <cstdio>

#include "platform/core/bounded_file.h"
#include "platform/core/log.h"
#include "platform/core/sha256.h"
#include "platform/replay/shared_ramp_file.h"
#include "platform/replay/replay_file.h"
#include "platform/storage/data_folder.h"
#include "services/records_handler.h"

std::string RunReplays::Folder() { return DataFolder::Path() + "/replays"; }
std::string RunReplays::LastPath(int ramp) { return Folder() + "/ramp" + std::to_string(ramp) + "_last.jxr"; }
std::string RunReplays::BestPath(int ramp) { return Folder() + "/ramp" + std::to_string(ramp) + "_best.jxr"; }

bool RunReplays::Keep(const ReplayRecording& run, int ramp, bool cleared) {
  if (run.empty()) return false;
  ReplayRecording kept = run;
  char seconds[32];
  // Two decimals are for show; the comparison below uses the full value. Runs of 61.236 s and
  // 61.239 s both read "61.24", yet the first still beats the second.
  std::snprintf(seconds, sizeof seconds, "%.2f", TimeOf(run));
  kept.info["ramp"] = std::to_string(ramp);
  kept.info["outcome"] = cleared ? "cleared" : "failed";
  kept.info["seconds"] = seconds;

  std::string error;
  bool saved = ReplayFile::Save(LastPath(ramp), kept, error);
  if (saved) Log::Info("Replay kept: " + LastPath(ramp));
  else Log::Error("Replay not kept: " + error);
  if (!cleared) return saved;

  ReplayRecording best;
  std::string why;
  // The order matters: `best` is looked at only once Load has succeeded, and its time only when it
  // was a clear. An equal time keeps the older file.
  bool faster = !ReplayFile::Load(BestPath(ramp), best, why) || best.info["outcome"] != "cleared" ||
                TimeOf(run) < TimeOf(best);
  if (!faster) return saved;
  if (ReplayFile::Save(BestPath(ramp), kept, error)) {
    Log::Info("Best run of ramp " + std::to_string(ramp) + ": " + seconds + " s");
    // A new best goes to the world records; the results page never waits for it.
    RecordsHandler::SubmitBest(ramp);
  } else {
    Log::Error("Best replay not kept: " + error);
  }
  return saved;
}

double RunReplays::TimeOf(const ReplayRecording& run) {
  if (run.run && !run.run->ending.empty()) return run.run->time();
  return run.duration();
}

std::string RunReplays::CustomBestPath(const std::string& digest) {
  // The name follows the ramp's bytes, so an edited ramp starts a best of its own.
  return Folder() + "/custom_" + digest.substr(0, 16) + "_best.jxramp";
}

bool RunReplays::KeepCustom(const ReplayRecording& run, const std::string& rampFile, bool cleared) {
  if (run.empty() || !cleared || !run.run) return false;
  std::vector<uint8_t> ramp;
  std::string error;
  // The file is read again after the run, so its digest has to match the one the run carries;
  // otherwise the run would be packed with a ramp it was not driven on.
  if (!BoundedFile::Read(rampFile, SharedRampFile::MaxRampBytes, ramp, error) || Sha256Hex(ramp) != run.run->digest) {
    Log::Error("Best run not kept with its ramp: the ramp file " + rampFile + " has changed or cannot be read");
    return false;
  }
  std::string path = CustomBestPath(run.run->digest);
  std::vector<uint8_t> keptRamp, keptRun;
  ReplayRecording best;
  // Only a file that both loads and decodes can hold off the new run; a missing or broken one is
  // replaced.
  if (SharedRampFile::Load(path, keptRamp, keptRun, error) && ReplayFile::Decode(keptRun, best, error) &&
      TimeOf(best) <= TimeOf(run))
    return false;
  ReplayRecording kept = run;
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.2f", TimeOf(run));
  kept.info["ramp"] = "0";
  kept.info["outcome"] = "cleared";
  kept.info["seconds"] = seconds;
  if (!SharedRampFile::Save(path, ramp, ReplayFile::Encode(kept), error)) {
    Log::Error("Best run not kept with its ramp: " + error);
    return false;
  }
  Log::Info("Best run of " + rampFile + ": " + seconds + " s, shared as " + path);
  return true;
}
