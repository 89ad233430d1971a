#pragma once
// What the game's SDK stand-ins send the services server, kept in SQLite:
//   analytics batches  {"sink": S, "installation": I, "events": [{"name": N, ...}, ...]}
//                      for the sinks Crashlytics, Facebook, EngineAnalytics, GameAnalytics
//   crash reports      plain text, one per request, for an installation
//   push registrations {"installation": I, "appId": A, "model": M}
// Anything malformed, too deep, of an unknown sink or past a cap is refused with a 4xx and the
// reason, and what was stored before stays. Every store is bounded: events and crash reports per
// installation, and installations in all.
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;

class Collector {
 public:
  struct Limits {
    std::size_t maxEventsPerInstallation = 20000;
    std::size_t maxCrashesPerInstallation = 20;
    std::size_t maxCrashBytes = 256 * 1024;
    std::size_t maxInstallations = 10000;
    std::size_t maxBatchEvents = 500;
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

  Answer Collect(const std::string& body);
  Answer StoreCrash(const std::string& installation, const std::string& body);
  Answer RegisterPush(const std::string& body);

  // The page a person opens in a browser: counts per sink and event, the last events.
  std::string Page();
  // The same as JSON: {"counts":[{"sink","name","count"}], "last":[{"sink","installation","name","event"}]}.
  std::string PageJson();

  std::vector<Event> Events(const std::string& sink);
  std::vector<std::string> Crashes(const std::string& installation);
  std::vector<std::string> PushRegistrations();

  static const std::vector<std::string>& Sinks();

 private:
  bool KnownInstallation(const std::string& installation);
  std::size_t CountWhere(const std::string& sql, const std::string& arg);

  Limits limits_;
  sqlite3* db_ = nullptr;
  std::mutex mu_;
};
