/*
 * Checks how day-month-year#time texts become dates and how dates count in seconds. Each case goes
 * through StringToDateTime and is compared by its formatted text, or must give no value when its
 * expected text is null. The last test works on DateTime directly, and neither needs a running
 * engine or a server.
 */
#include <gtest/gtest.h>

#include "services/date_time.h"
#include "services/plugin_manager.h"

namespace {

struct TimeCase {
  const char* text;
  const char* parsed;  // nullptr: not a time
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TimeCase. Without it a failing case is shown as raw bytes.
void PrintTo(const TimeCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class StringToDateTimeTest : public ::testing::TestWithParam<TimeCase> {};

TEST_P(StringToDateTimeTest, ReadsDayMonthYearHashHoursMinutesSeconds) {
  auto value = PluginManager::StringToDateTime(GetParam().text);
  if (!GetParam().parsed) {
    // The streamed part is evaluated only when the check fails, which is when there is a value to
    // read.
    EXPECT_FALSE(value.has_value()) << value->ToString();
    return;
  }
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(value->ToString(), GetParam().parsed);
}

// Single digits are accepted and come out padded, and a trailing newline is tolerated. Dates that
// don't exist, hour 24, a sign, and missing or extra parts are refused.
INSTANTIATE_TEST_SUITE_P(Texts, StringToDateTimeTest,
                         ::testing::Values(TimeCase{"25-12-2023#09:05:03", "2023-12-25 09:05:03"},
                                           TimeCase{"5-3-2024#7:8:9", "2024-03-05 07:08:09"},
                                           TimeCase{"29-02-2024#23:59:59", "2024-02-29 23:59:59"},
                                           TimeCase{"01-01-2024#00:00:00\n", "2024-01-01 00:00:00"},
                                           TimeCase{"29-02-2023#10:00:00", nullptr},
                                           TimeCase{"12-13-2024#10:00:00", nullptr},
                                           TimeCase{"12-12-2024#24:00:00", nullptr},
                                           TimeCase{"12-12-2024 10:00:00", nullptr},
                                           TimeCase{"12-12-2024#10:00", nullptr},
                                           TimeCase{"12-12#10:00:00", nullptr},
                                           TimeCase{"12-12-2024#10:00:00#1", nullptr},
                                           TimeCase{"aa-12-2024#10:00:00", nullptr},
                                           TimeCase{"+1-12-2024#10:00:00", nullptr},
                                           TimeCase{"", nullptr}));

TEST(DateTimeTest, AddsSecondsAcrossDaysAndYears) {
  DateTime t = *DateTime::FromFields(2023, 12, 31, 23, 59, 58);
  // 58 s plus 2.4 s is 60.4 s, which carries into the new year; the text leaves out the remaining
  // 0.4 s.
  EXPECT_EQ(t.AddSeconds(2.4).ToString(), "2024-01-01 00:00:00");
  EXPECT_NEAR(t.AddSeconds(86400.5).SecondsSince(t), 86400.5, 1e-9);
  EXPECT_EQ(DateTime::Parse(t.ToString()), t);
}

}  // namespace
