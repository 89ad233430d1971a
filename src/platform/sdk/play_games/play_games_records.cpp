// The verified records of the services server, reached through the Play Games sign-in: a run
// is sent with the player's token, and the server re-simulates it before listing it.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/core/log.h"
#include "platform/sdk/play_games/play_games_platform.h"
#include "platform/sdk/sdk_requests.h"

namespace {

// A record's run is a replay file; anything else, or past this size, is not kept.
constexpr std::size_t kMaxRunBytes = 4 * 1024 * 1024;
constexpr std::size_t kMaxListed = 100;

std::string Url(const std::string& path) { return SdkRequests::serverURL + path; }

// Accepts 1 to 64 letters, digits, '_', '-' and '.'. Such a name goes into a URL path without
// escaping, since '/', '?', '%' and spaces are refused.
bool PlayerName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  // The bytes are read as unsigned because isalnum is undefined for a negative char, which a UTF-8
  // byte can be.
  for (unsigned char c : name)
    if (!std::isalnum(c) && c != '_' && c != '-' && c != '.') return false;
  return true;
}

// Writes to `path` + ".part" and renames that over `path`, so a failed write leaves an earlier
// file there as it was. `error` is set only on failure, and the part file is then removed.
bool WriteAside(const std::string& path, const std::string& bytes, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::string part = path + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing first brings out errors the buffer would still hide, such as a full disk. A failed
    // open also ends here.
    if (!out.flush()) {
      error = "cannot write " + part;
      std::filesystem::remove(part, ec);
      return false;
    }
  }
  // The stream was closed at the end of its block, so the rename moves a finished file.
  std::filesystem::rename(part, path, ec);
  if (ec) {
    error = "cannot rename " + part + ": " + ec.message();
    std::filesystem::remove(part, ec);
    return false;
  }
  return true;
}

}  // namespace

void PlayGamesPlatform::SubmitRun(const std::vector<uint8_t>& run, std::function<void(bool, std::string)> done) {
  if (token_.empty()) {
    if (done) done(false, "not signed in");
    return;
  }
  SdkRequests::Send("POST", Url("/records"), std::string(run.begin(), run.end()), token_, [done](const SdkAnswer& answer) {
    if (!done) return;
    if (answer.ok) done(true, answer.json["ticket"].AsString());
    else done(false, answer.json["error"].IsString() ? answer.json["error"].AsString() : answer.error);
  });
}

// Keeps the server's order and numbers the kept rows itself: if the second of three rows is
// dropped, the third gets rank 2.
std::vector<PlayGamesPlatform::RampRecord> PlayGamesPlatform::ReadRecords(const Value& answer) {
  std::vector<RampRecord> records;
  for (const Value& r : answer["records"].AsList()) {
    if (records.size() >= kMaxListed) break;
    double time = r["time"].AsDouble();
    // A row the game could not show is left out rather than shown wrong.
    if (!r["player"].IsString() || !PlayerName(r["player"].AsString()) || !(time > 0 && time < 1e6)) continue;
    std::string vehicle = r["vehicle"].AsString();
    // A bad vehicle name only blanks the field and the row stays. The limit here is 32 characters,
    // below the 64 that PlayerName allows.
    if (vehicle.size() > 32 || !PlayerName(vehicle)) vehicle.clear();
    records.push_back({static_cast<int>(records.size()) + 1, r["player"].AsString(), vehicle, time});
  }
  return records;
}

void PlayGamesPlatform::LoadRecords(int ramp, std::function<void(bool, std::vector<RampRecord>)> done) {
  SdkRequests::Send("GET", Url("/records/" + std::to_string(ramp)), "", "", [done](const SdkAnswer& answer) {
    // A 2xx answer without a list of records counts as a failure, so `ok` with no records means
    // the list held none that could be shown.
    if (!answer.ok || !answer.json["records"].IsList()) {
      if (done) done(false, {});
      return;
    }
    std::vector<RampRecord> records = ReadRecords(answer.json);
    if (done) done(true, records);
  });
}

void PlayGamesPlatform::DownloadRecord(int ramp, const std::string& player, const std::string& path,
                                       std::function<void(bool, std::string)> done) {
  // The name becomes part of the URL, so it is checked first; on a refusal `done` runs before this
  // method returns.
  if (!PlayerName(player)) {
    if (done) done(false, "no such player");
    return;
  }
  SdkRequests::Send("GET", Url("/records/" + std::to_string(ramp) + "/" + player), "", "", [done, path](const SdkAnswer& answer) {
    std::string error;
    if (!answer.ok) error = answer.json["error"].IsString() ? answer.json["error"].AsString() : answer.error;
    else if (answer.body.size() > kMaxRunBytes || answer.body.rfind("JXRP", 0) != 0) error = "the record is not a run file";
    // WriteAside runs only when no error is set and fills in `error` when it fails, so `done` gets
    // an empty error exactly when the file was saved.
    bool saved = error.empty() && WriteAside(path, answer.body, error);
    if (!saved) Log::Warning("Record not downloaded: " + error);
    if (done) done(saved, error);
  });
}
