#pragma once
// The outbox the analytics SDK stand-ins share, one per sink ("Crashlytics", "Facebook",
// "EngineAnalytics", "GameAnalytics"). An event is recorded for the automation driver's "events"
// (with the sink's name under "sdk"), appended to <data folder>/analytics/<sink>.jsonl at once
// (once SetFolder named the folder), so a kill loses nothing, and uploaded in batches to the collector once one is set. A batch leaves
// the file only after the collector took it; one it refuses (4xx) is dropped with an error line,
// a network failure is tried again a few seconds later.
#include <chrono>
#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/value.h"

class HttpRequest;

class AnalyticsQueue {
 public:
  static AnalyticsQueue& For(const std::string& sink);
  static const std::vector<std::string>& Sinks();

  // `name` is the event's name at the sink; `fields` the rest of what the SDK was given.
  void Add(const std::string& name, Value::Record fields);
  std::size_t Pending();

  // The data folder whose analytics/ keeps the queues; empty (the default) keeps them in memory.
  static void SetFolder(const std::string& dataFolder);
  // The collector's address ("<services>/analytics/collect"); empty keeps everything queued.
  static void SetCollector(const std::string& url);
  // Main thread, once a frame: sends a batch when one is due and settles the one in flight.
  static void PumpAll();
  // Forgets what is held in memory (the files stay), for a new data folder or a test.
  static void ForgetAll();

  static constexpr std::size_t kBatch = 100;
  static constexpr std::size_t kMaxPending = 10000;

 private:
  explicit AnalyticsQueue(std::string sink) : sink_(std::move(sink)) {}
  void Load();
  void Pump();
  void Rewrite();
  std::string FilePath() const;

  std::string sink_;
  bool loaded_ = false;
  std::string loadedFrom_;
  std::deque<std::string> pending_;  // one JSON text per event, oldest first
  std::shared_ptr<HttpRequest> inFlight_;
  std::size_t inFlightCount_ = 0;
  std::chrono::steady_clock::time_point nextTry_{};
};
