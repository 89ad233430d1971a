// A long session's log and analytics record keep their last lines and events, not every one
// since start-up; numbering goes on, so a reader that asks from where it left off misses nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/log.h"
#include "platform/sdk/game_analytics/game_analytics.h"
#include "support/game_process.h"
#include "platform/sdk/game_analytics/analytics_events.h"

namespace {

TEST(LogTest, TheLogKeepsItsLast20000LinesAndGoesOnCounting) {
  Log::SetEcho(false);
  Log::Clear();
  const std::size_t start = Log::Count();
  for (int i = 0; i < 20000 + 5; ++i) Log::Info("line " + std::to_string(i));
  EXPECT_EQ(Log::Count(), start + 20005);
  std::vector<LogLine> kept = Log::Since(0);
  ASSERT_EQ(kept.size(), 20000u);
  EXPECT_EQ(kept.front().n, start + 5);
  EXPECT_EQ(kept.front().text, "line 5");
  EXPECT_EQ(kept.back().text, "line 20004");
  EXPECT_FALSE(Log::Contains("line 0")) << "the oldest lines are let go";
  std::size_t mark = Log::Count();
  Log::Warning("after");
  ASSERT_EQ(Log::Since(mark).size(), 1u);
  EXPECT_EQ(Log::Since(mark)[0].text, "after");
  Log::Clear();
  Log::SetEcho(true);
}

TEST(LogTest, TheAnalyticsRecordKeepsItsLast20000Events) {
  AnalyticsEvents::Clear();
  for (int i = 0; i < 20000 + 3; ++i) AnalyticsEvents::Record(Value(Value::Record{{"id", Value(i)}}));
  EXPECT_EQ(AnalyticsEvents::Count(), 20003u);
  std::vector<Value> kept = AnalyticsEvents::Since(0);
  ASSERT_EQ(kept.size(), 20000u);
  EXPECT_EQ(kept.front()["id"].AsInt(), 3);
  EXPECT_EQ(AnalyticsEvents::Since(20002).size(), 1u);
  EXPECT_EQ(AnalyticsEvents::Since(20002)[0]["id"].AsInt(), 20002);
  EXPECT_TRUE(AnalyticsEvents::Since(20003).empty());
  AnalyticsEvents::Clear();
  EXPECT_EQ(AnalyticsEvents::Count(), 0u);
}

TEST(LogTest, TheAnalyticsLogFileKeepsItsLastMegabyteOrTwo) {
  Log::SetEcho(false);
  TempDir dir;
  std::string path = dir.path() + "/analytics.log";
  GameAnalytics::SetLogFile(path);
  auto read = [](const std::string& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  // A megabyte of earlier events less one byte: the next event still goes to the same file.
  const std::string earlier(1024 * 1024 - 1, 'x');
  std::ofstream(path) << earlier;
  GameAnalytics::NewDesignEvent("MENU:settings");
  EXPECT_FALSE(std::filesystem::exists(path + ".1"));
  EXPECT_EQ(read(path), earlier + "design\t\tMENU:settings\n");
  // Past the megabyte the file is set aside as analytics.log.1 and the next event starts anew.
  GameAnalytics::NewDesignEvent("LC:Play");
  EXPECT_EQ(read(path), "design\t\tLC:Play\n");
  EXPECT_EQ(read(path + ".1"), earlier + "design\t\tMENU:settings\n");
  std::ofstream(path, std::ios::app) << std::string(1024 * 1024, 'y');
  GameAnalytics::NewDesignEvent("LC:Next");
  EXPECT_EQ(read(path), "design\t\tLC:Next\n");
  EXPECT_TRUE(read(path + ".1") == "design\t\tLC:Play\n" + std::string(1024 * 1024, 'y')) << "the one before is replaced";
  GameAnalytics::SetLogFile("");
  Log::SetEcho(true);
}

}  // namespace
