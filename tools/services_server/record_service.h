#pragma once
// Verified records of the packaged ramps: a player's best time per ramp, listed only once the
// game has re-simulated the run and found the same ending at the same time.
//   POST /records                      the run file (a .jxr with its inputs) as the body, with the
//                                      Play Games "Authorization: Bearer <token>"; 202
//                                      {"ticket","state":"queued","waiting"}: it waits its turn
//   GET  /records/tickets/<ticket>     {"ticket","state"} where state is "queued", "verifying",
//                                      "listed" (now the player's record, with "time", "rank"),
//                                      "verified" (true, but the player's record is as fast) or
//                                      "refused" (with "reason", and "step" where the run diverged)
//   GET  /records/<ramp>               {"ramp","count","records":[{"rank","player","time","steps",
//                                      "vehicle"}]}, fastest first, at most 100
//   GET  /records/<ramp>/<player>      that record's run file
// The player is the account its token is signed in to, never a name in the request. What a
// flood can make the server hold is bounded: the bytes of a run, the runs waiting for
// verification in all (503 past it) and per client address and per player (429 past those), the
// tickets it remembers, and the records (RecordStore). A few workers verify one run each at a
// time (RecordVerifier), each with its bounds; waiting runs are files in a work folder of the
// server's own, never in memory.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "record_store.h"
#include "record_verifier.h"

namespace httplib {
class Server;
}
class SocialService;

class RecordService {
 public:
  // The game's packaged ramps, numbered from 1; a custom ramp (0) has no records here.
  static constexpr int kRamps = 18;
  static constexpr std::size_t kListed = 100;

  struct Limits {
    std::string verifier;  // the game executable that re-simulates runs
    RecordVerifier::Limits verify;
    int workers = 2;
    std::size_t maxQueued = 16;           // runs waiting or being verified, in all
    std::size_t maxQueuedPerClient = 2;   // per client address
    std::size_t maxQueuedPerPlayer = 2;
    std::size_t maxRecordBytes = 1024 * 1024;
    std::size_t maxTickets = 4096;        // outcomes remembered; the oldest finished are forgotten
    RecordStore::Limits store;
  };
  struct Stats {
    std::size_t queued = 0, mostQueued = 0, verified = 0;
  };

  RecordService(const std::string& storePath, Limits limits, SocialService& social,
                std::function<std::size_t()> otherStoreBytes = {});
  ~RecordService();
  RecordService(const RecordService&) = delete;
  RecordService& operator=(const RecordService&) = delete;
  bool ok() const { return store_.ok() && !workDir_.empty(); }

  void Route(httplib::Server& server);
  // Ends the verifications under way and the workers.
  void Stop();
  Stats stats();

 private:
  struct Job {
    std::string ticket, player, client, file;
  };
  struct Ticket {
    nlohmann::json state;
    bool finished = false;
  };

  void Work();
  nlohmann::json Settle(const Job& job, const RecordVerifier::Verdict& verdict);
  void Remember(const std::string& ticket, nlohmann::json state, bool finished);

  Limits limits_;
  SocialService& social_;
  RecordStore store_;
  RecordVerifier verifier_;
  std::string workDir_;
  std::mutex mu_;
  std::condition_variable wake_;
  std::deque<Job> waiting_;
  std::size_t queued_ = 0, mostQueued_ = 0, verified_ = 0;
  std::map<std::string, std::size_t> perClient_, perPlayer_;
  std::map<std::string, Ticket> tickets_;
  std::deque<std::string> ticketOrder_;
  std::atomic<bool> stopping_{false};
  std::vector<std::thread> workers_;
};
