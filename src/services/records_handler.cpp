/*
 * Reads the kept best run of a ramp from disk and submits it, and fetches a ramp's world record
 * and its run file through PlayGamesPlatform. Submitting, looking up and downloading each first
 * refuse a ramp outside the packaged range and an offline device. The two fetches then still
 * answer their callback, with an empty result, while a submission just stops.
 */
#include "services/records_handler.h"

#include <fstream>
#include <iterator>

#include "platform/core/log.h"
#include "platform/storage/data_folder.h"
#include "replay/run_replays.h"
#include "services/plugin_manager.h"

namespace {

bool Online() { return PluginManager::Instance && PluginManager::Instance->isInternetAvailable; }

bool Packaged(int ramp) { return ramp >= 1 && ramp <= RecordsHandler::kPackagedRamps; }

void Send(int ramp, std::vector<uint8_t> run) {
  PlayGamesPlatform::Instance().SubmitRun(run, [ramp](bool queued, const std::string& message) {
    if (queued) Log::Info("Best run of ramp " + std::to_string(ramp) + " sent for verification");
    else Log::Warning("Best run of ramp " + std::to_string(ramp) + " not sent: " + message);
  });
}

}  // namespace

void RecordsHandler::SubmitBest(int ramp) {
  if (!Packaged(ramp) || !Online()) return;
  std::ifstream in(RunReplays::BestPath(ramp), std::ios::binary);
  // A file that is missing or can't be opened gives no bytes, so the test below covers that case
  // as well as an empty file.
  std::vector<uint8_t> run((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (run.empty()) return;
  PlayGamesPlatform& games = PlayGamesPlatform::Instance();
  if (games.IsAuthenticated()) return Send(ramp, std::move(run));
  // The lambda is mutable so that the run can be moved on to Send; a const capture would be
  // copied.
  games.Authenticate([ramp, run = std::move(run)](bool success, const std::string& message) mutable {
    if (success) Send(ramp, std::move(run));
    else Log::Warning("Best run of ramp " + std::to_string(ramp) + " not sent: " + message);
  });
}

void RecordsHandler::WorldRecord(int ramp, std::function<void(bool, Record)> done) {
  if (!Packaged(ramp) || !Online()) {
    if (done) done(false, {});
    return;
  }
  PlayGamesPlatform::LoadRecords(ramp, [done](bool ok, const std::vector<Record>& records) {
    if (!done) return;
    // Takes the first entry as the record, so the list has to arrive best first.
    if (ok && !records.empty()) done(true, records.front());
    else done(false, {});
  });
}

std::string RecordsHandler::RecordPath(int ramp) {
  return DataFolder::Path() + "/records/ramp" + std::to_string(ramp) + "_record.jxr";
}

void RecordsHandler::DownloadRecord(int ramp, const std::string& player, std::function<void(std::string)> done) {
  if (!Packaged(ramp) || !Online()) {
    if (done) done("");
    return;
  }
  std::string path = RecordPath(ramp);
  PlayGamesPlatform::DownloadRecord(ramp, player, path, [done, path](bool ok, const std::string&) {
    if (done) done(ok ? path : "");
  });
}
