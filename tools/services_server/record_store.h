#pragma once
// The verified records: each player's best run per ramp, with the run file that proves it, kept
// in the server's store (its own table in the same SQLite file as the collector's data). It keeps
// at most `maxRecordsPerRamp` per ramp (a faster newcomer pushes the slowest out), records of at
// most `maxPlayers` players, and stays within the store's bytes (507 past any of these).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct sqlite3;

class RecordStore {
 public:
  struct Limits {
    std::size_t maxRecordsPerRamp = 1000;
    std::size_t maxPlayers = 10000;
    std::size_t maxStoreBytes = 64 * 1024 * 1024;
  };
  struct Record {
    int ramp = 0;
    std::string player, vehicle, digest;
    double time = 0;
    int64_t steps = 0;
  };
  struct Offer {
    int status = 200;     // 200 taken or kept, 507 no room, 503 the store failed
    bool listed = false;  // the run is now the player's record on its ramp
    double best = 0;      // the player's record time on the ramp after the offer
    std::string reason;
  };

  // `otherBytes` answers what the rest of the store holds when it is not the same file (an
  // in-memory store is one database per connection), so the cap covers both.
  RecordStore(const std::string& storePath, Limits limits, std::function<std::size_t()> otherBytes = {});
  ~RecordStore();
  RecordStore(const RecordStore&) = delete;
  RecordStore& operator=(const RecordStore&) = delete;
  bool ok() const { return db_ != nullptr; }

  // Keeps `record` with its run when it is the player's first or fastest on its ramp.
  Offer Keep(const Record& record, const std::string& run);
  // The ramp's records, fastest first (the earlier of two equal times first), at most `limit`.
  std::vector<Record> List(int ramp, std::size_t limit);
  std::size_t Count(int ramp);
  std::optional<std::string> Run(int ramp, const std::string& player);

 private:
  std::size_t Bytes();

  Limits limits_;
  std::function<std::size_t()> otherBytes_;
  sqlite3* db_ = nullptr;
  std::mutex mu_;
  std::map<int, std::size_t> perRamp_;
  std::map<std::string, int> recordsOf_;  // player -> records kept
  std::size_t pageSize_ = 4096;
};
