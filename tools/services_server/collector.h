#pragma once
// What the game's SDK stand-ins send the services server, kept in SQLite:
//   analytics batches  {"sink": S, "installation": I, "events": [{"name": N, ...}, ...]}
//                      for the sinks Crashlytics, Facebook, EngineAnalytics, GameAnalytics
//   crash reports      plain text, one per request, for an installation
//   push registrations {"installation": I, "appId": A, "model": M}
// Anything malformed, too deep, of an unknown sink or past a cap is refused with a 4xx and the
// reason, and what was stored before stays. Every store is bounded: events and crash reports per
// installation, installations in all and new ones per client address a minute (429 past those),
// the bytes of the store (in memory or in its file) and of the crash reports in it (507 past those).
// The statements are prepared once; what the caps need (events and crash reports per
// installation) is counted as it is stored, so a request costs the same however much is kept.
// Batches that arrive together are written in one transaction: while one commit is on its way to
// the disk the next batches gather, and each request is answered once its own batch is committed.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class Collector {
 public:
  struct Limits {
    std::size_t maxEventsPerInstallation = 20000;
    std::size_t maxCrashesPerInstallation = 20;
    std::size_t maxCrashBytes = 256 * 1024;
    std::size_t maxInstallations = 10000;
    std::size_t maxBatchEvents = 500;
    std::size_t maxStoreBytes = 64 * 1024 * 1024;       // the store's pages, in memory or on disk
    std::size_t maxCrashStoreBytes = 16 * 1024 * 1024;  // crash reports of all installations
    std::size_t maxNewInstallationsPerMinute = 60;      // per client address
  };
  struct Answer {
    int status = 200;
    std::string text;
  };
  struct Event {
    std::string sink, installation, name, json;
  };

  // `storePath` is the SQLite file; ":memory:" keeps nothing after the server stops.
  Collector(const std::string& storePath, Limits limits);
  ~Collector();
  Collector(const Collector&) = delete;
  Collector& operator=(const Collector&) = delete;
  bool ok() const { return db_ != nullptr; }

  // `client` is the sender's address, which new installations are counted against.
  Answer Collect(const std::string& body, const std::string& client = "");
  Answer StoreCrash(const std::string& installation, const std::string& body, const std::string& client = "");
  Answer RegisterPush(const std::string& body, const std::string& client = "");

  // The page a person opens in a browser: counts per sink and event, the last events.
  std::string Page();
  // The same as JSON: {"counts":[{"sink","name","count"}], "last":[{"sink","installation","name","event"}]}.
  std::string PageJson();

  // The bytes of the store's pages.
  std::size_t StoreBytes();

  std::vector<Event> Events(const std::string& sink);
  std::vector<std::string> Crashes(const std::string& installation);
  std::vector<std::string> PushRegistrations();

  static const std::vector<std::string>& Sinks();

 private:
  struct Usage {
    std::size_t events = 0, crashes = 0;
  };
  // One request's validated batch, waiting for the commit that carries it.
  struct Batch {
    std::string sink, installation, client;
    std::vector<std::pair<std::string, std::string>> events;  // name, event as JSON
    Answer answer;
    bool done = false;
  };
  struct Statements;

  bool Prepare();
  // Counts what the store already holds, once at opening.
  void LoadUsage();
  // Writes every batch of `group` that fits its caps in one transaction; the answers say which.
  void WriteGroup(const std::vector<Batch*>& group);
  // Empty when the installation is known or there is room for it (then it is known from now on),
  // else the refusal.
  std::optional<Answer> AdmitInstallation(const std::string& installation, const std::string& client);
  // The refusal when `bytes` more would take the store past its cap.
  std::optional<Answer> CheckRoom(std::size_t bytes, std::size_t pending = 0);

  Limits limits_;
  sqlite3* db_ = nullptr;
  std::mutex mu_;  // the database, its statements and the counters
  Statements* st_ = nullptr;
  std::unordered_map<std::string, Usage> usage_;  // installation -> what it has stored
  std::size_t crashBytes_ = 0;
  std::size_t pageSize_ = 4096;
  struct Window {
    std::chrono::steady_clock::time_point start;
    std::size_t count = 0;
  };
  std::unordered_map<std::string, Window> newInstallations_;  // client address -> this minute's

  std::mutex queueMu_;
  std::condition_variable committed_;
  std::vector<Batch*> queue_;
  bool writing_ = false;
};
