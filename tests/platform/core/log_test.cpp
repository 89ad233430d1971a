// A long session's log and analytics record keep their last lines and events, not every one
// since start-up; numbering goes on, so a reader that asks from where it left off misses nothing.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/log.h"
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

}  // namespace
