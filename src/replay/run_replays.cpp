#include "replay/run_replays.h"

#include <cstdio>

#include "platform/core/log.h"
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
  std::snprintf(seconds, sizeof seconds, "%.2f", run.duration());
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
  bool faster = !ReplayFile::Load(BestPath(ramp), best, why) || best.info["outcome"] != "cleared" ||
                run.duration() < best.duration();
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
