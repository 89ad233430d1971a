#include "platform/sdk/game_analytics/game_analytics.h"

#include <filesystem>
#include <fstream>

#include "platform/sdk/analytics_queue.h"
#include "platform/core/log.h"

namespace {
bool initialized = false;
std::string& LogFile() {
  static std::string path;
  return path;
}
// Each event is one line of the log file, so a session's events can be read after the game has
// gone: "<kind>\t<status>\t<id>[\t<value>]".
void Append(const std::string& line) {
  if (LogFile().empty()) return;
  // Past its size cap the file becomes "<file>.1" (replacing the one before) and starts over, so
  // the last hours of events are kept and no more.
  std::error_code ec;
  if (std::filesystem::file_size(LogFile(), ec) >= GameAnalytics::kMaxLogBytes && !ec)
    std::filesystem::rename(LogFile(), LogFile() + ".1", ec);
  std::ofstream out(LogFile(), std::ios::app);
  if (out) out << line << '\n';
}
}  // namespace

void GameAnalytics::Initialize() {
  if (!initialized) Log::Info("GameAnalytics initialized");
  initialized = true;
}

void GameAnalytics::SetLogFile(const std::string& path) { LogFile() = path; }

const char* GameAnalytics::StatusName(GAProgressionStatus status) {
  switch (status) {
    case GAProgressionStatus::Undefined: return "Undefined";
    case GAProgressionStatus::Start: return "Start";
    case GAProgressionStatus::Complete: return "Complete";
    case GAProgressionStatus::Fail: return "Fail";
    case GAProgressionStatus::Tutorial: return "Tutorial";
  }
  // Reached only by a number cast to the enum that matches none of its names.
  return "Undefined";
}

void GameAnalytics::NewDesignEvent(const std::string& eventId) {
  AnalyticsQueue::For("GameAnalytics").Add(eventId, {{"kind", "design"}, {"id", eventId}});
  // The empty status column keeps the id in the third field, as in progression lines.
  Append("design\t\t" + eventId);
  Log::Info("GameAnalytics design event " + eventId);
}

void GameAnalytics::NewDesignEvent(const std::string& eventId, float value) {
  AnalyticsQueue::For("GameAnalytics").Add(eventId, {{"kind", "design"}, {"id", eventId}, {"value", value}});
  // to_string writes six decimals, so 1.5 is stored as "1.500000".
  Append("design\t\t" + eventId + "\t" + std::to_string(value));
  Log::Info("GameAnalytics design event " + eventId + " " + std::to_string(value));
}

void GameAnalytics::NewProgressionEvent(GAProgressionStatus status, const std::string& progression) {
  AnalyticsQueue::For("GameAnalytics").Add(progression, {{"kind", "progression"}, {"status", StatusName(status)}, {"id", progression}});
  Append(std::string("progression\t") + StatusName(status) + "\t" + progression);
  Log::Info(std::string("GameAnalytics progression event ") + StatusName(status) + " " + progression);
}
