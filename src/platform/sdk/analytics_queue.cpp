/*
 * Keeps a lasting outbox of events for each sink and uploads it in batches. Add puts an event at
 * the back of pending_ and at the end of the sink's file; Pump posts the front entries and removes
 * them once the collector took or refused them. Add, Pending and Pump start with Load, so a
 * changed folder takes hold at the next of these calls. A batch in flight is known only as the
 * first inFlightCount_ entries of pending_, so code that removes from the front must keep that
 * count right.
 */
#include "platform/sdk/analytics_queue.h"

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/core/log.h"
#include "platform/http/http_client.h"
#include "platform/json/json.h"
#include "platform/sdk/game_analytics/analytics_events.h"
#include "platform/storage/installation_id.h"

namespace {
std::string& Folder() {
  static std::string folder;
  return folder;
}
std::string& Collector() {
  static std::string url;
  return url;
}
std::map<std::string, std::unique_ptr<AnalyticsQueue>>& Queues() {
  static std::map<std::string, std::unique_ptr<AnalyticsQueue>> queues;
  return queues;
}
constexpr auto kBetweenBatches = std::chrono::milliseconds(500);
constexpr auto kAfterFailure = std::chrono::seconds(5);
}  // namespace

const std::vector<std::string>& AnalyticsQueue::Sinks() {
  static const std::vector<std::string> sinks = {"Crashlytics", "Facebook", "EngineAnalytics", "GameAnalytics"};
  return sinks;
}

// Queues are made on first use and held by pointer, so the returned reference stays good as the
// map grows. A name outside Sinks() gets a queue too, but PumpAll passes it by.
AnalyticsQueue& AnalyticsQueue::For(const std::string& sink) {
  auto& queues = Queues();
  auto it = queues.find(sink);
  if (it == queues.end()) it = queues.emplace(sink, std::unique_ptr<AnalyticsQueue>(new AnalyticsQueue(sink))).first;
  return *it->second;
}

void AnalyticsQueue::SetFolder(const std::string& dataFolder) { Folder() = dataFolder; }

void AnalyticsQueue::SetCollector(const std::string& url) { Collector() = url; }

void AnalyticsQueue::PumpAll() {
  for (const std::string& sink : Sinks()) For(sink).Pump();
}

// The queue objects stay, so references from For remain usable; clearing loaded_ makes the next
// Load read the file again.
void AnalyticsQueue::ForgetAll() {
  for (auto& [sink, q] : Queues()) {
    if (q->inFlight_) q->inFlight_->Dispose();
    q->inFlight_.reset();
    q->inFlightCount_ = 0;
    q->pending_.clear();
    q->loaded_ = false;
    q->nextTry_ = {};
  }
}

std::string AnalyticsQueue::FilePath() const { return loadedFrom_ + "/analytics/" + sink_ + ".jsonl"; }

void AnalyticsQueue::Load() {
  if (loaded_ && loadedFrom_ == Folder()) return;
  // The batch in flight counts entries of the old pending_, so it has to go too: its answer would
  // otherwise erase events read from the new folder.
  if (inFlight_) inFlight_->Dispose();
  inFlight_.reset();
  inFlightCount_ = 0;
  pending_.clear();
  loaded_ = true;
  loadedFrom_ = Folder();
  if (loadedFrom_.empty()) return;
  std::ifstream in(FilePath());
  std::string line;
  bool torn = false;
  while (std::getline(in, line)) {
    Value ignored;
    std::string error;
    if (Json::Parse(line, ignored, error) && ignored.IsRecord()) pending_.push_back(line);
    else torn = true;  // a torn last line is dropped
    if (in.eof()) torn = true;  // no newline after it: the next event would be appended to it
    // Only the newest events are kept, also while a huge outbox is read.
    if (pending_.size() > kMaxPending) pending_.pop_front();
  }
  // The outbox is written again without what was torn, so events appended later stand on lines
  // of their own.
  if (torn) Rewrite();
}

std::size_t AnalyticsQueue::Pending() {
  Load();
  return pending_.size();
}

void AnalyticsQueue::Add(const std::string& name, Value::Record fields) {
  Load();
  fields["sdk"] = sink_;
  fields["name"] = name;
  Value event(std::move(fields));
  AnalyticsEvents::Record(event);
  std::string line = Json::Dump(event);
  pending_.push_back(line);
  // With 10000 events waiting and 100 of them out, one more drops the first of the batch and
  // leaves a count of 99, so settling removes just the 99 that remain.
  if (pending_.size() > kMaxPending) {
    pending_.pop_front();
    // The oldest event is the first of a batch that is out: that batch now starts one later.
    if (inFlightCount_ > 0) --inFlightCount_;
    Log::Warning(sink_ + " analytics: queue full, the oldest event was dropped");
    // Appending can't take the oldest line away, so the whole file is written again. That already
    // includes the new event, and going on to the append below would store it twice.
    Rewrite();
    return;
  }
  if (loadedFrom_.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(loadedFrom_ + "/analytics", ec);
  std::ofstream out(FilePath(), std::ios::app);
  if (out) out << line << '\n';
}

void AnalyticsQueue::Rewrite() {
  if (loadedFrom_.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(loadedFrom_ + "/analytics", ec);
  // Renamed over the outbox only once it is whole: checked after it is closed (a full disk shows
  // only then).
  std::string part = FilePath() + ".part";
  {
    std::ofstream out(part, std::ios::trunc);
    for (const std::string& line : pending_) out << line << '\n';
    out.close();
    if (!out) {
      Log::Error(sink_ + " analytics: cannot write " + part + " (the disk may be full); the outbox is kept as it was");
      std::filesystem::remove(part, ec);
      return;
    }
  }
  std::filesystem::rename(part, FilePath(), ec);
}

void AnalyticsQueue::Pump() {
  Load();
  auto now = std::chrono::steady_clock::now();
  if (inFlight_) {
    if (!inFlight_->isDone()) return;
    long code = inFlight_->responseCode();
    if (!inFlight_->isError()) {
      pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(std::min(inFlightCount_, pending_.size())));
      Rewrite();
      nextTry_ = now + kBetweenBatches;
    } else if (code >= 400 && code < 500) {
      Log::Error(sink_ + " analytics: the collector refused a batch of " + std::to_string(inFlightCount_) + " (" +
                 inFlight_->text().substr(0, 200) + "), dropped");
      pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(std::min(inFlightCount_, pending_.size())));
      Rewrite();
      nextTry_ = now + kBetweenBatches;
    } else {
      // Other errors leave pending_ as it is, so the same events lead the next batch.
      nextTry_ = now + kAfterFailure;
    }
    inFlight_.reset();
    inFlightCount_ = 0;
  }
  // Settling puts nextTry_ ahead of now, so an answer and the next post never share a call. 250
  // waiting events go out as 100, 100 and 50.
  if (pending_.empty() || Collector().empty() || now < nextTry_) return;
  inFlightCount_ = std::min(kBatch, pending_.size());
  // Entries are JSON texts already and are joined as they stand.
  std::string body = "{\"sink\":\"" + sink_ + "\",\"installation\":\"" + InstallationId::Get() + "\",\"events\":[";
  for (std::size_t i = 0; i < inFlightCount_; ++i) body += (i ? "," : "") + pending_[i];
  body += "]}";
  HttpOptions options;
  options.timeoutSeconds = 10;
  inFlight_ = HttpClient::Post(Collector(), std::move(body), "application/json", options);
}
