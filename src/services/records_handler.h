#pragma once
// The services layer's side of the verified records: the player's new best run on a packaged
// ramp goes to the services server to be re-simulated and listed (sent and forgotten: nothing
// waits for the answer), the ramp page asks for each ramp's world record, and a record's run is
// downloaded into the data folder to be raced as a ghost. Offline, nothing is sent or asked.
#include <functional>
#include <string>

#include "platform/sdk/play_games/play_games_platform.h"

class RecordsHandler {
 public:
  static constexpr int kPackagedRamps = 18;
  using Record = PlayGamesPlatform::RampRecord;

  // Sends the kept best run of `ramp` (signing in first when needed). A custom ramp has no
  // records, and offline nothing is sent.
  static void SubmitBest(int ramp);
  // The ramp's world record; `known` is false offline, when the server can't be reached and
  // when nobody holds one yet.
  static void WorldRecord(int ramp, std::function<void(bool known, Record record)> done);
  // Where a downloaded record of `ramp` is kept: <data folder>/records/ramp<N>_record.jxr.
  static std::string RecordPath(int ramp);
  // Downloads `player`'s record run of `ramp` to RecordPath; `done` gets the path, or "" when
  // it could not be had.
  static void DownloadRecord(int ramp, const std::string& player, std::function<void(std::string path)> done);
};
