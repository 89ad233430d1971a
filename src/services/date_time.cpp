/*
 * Turns calendar fields, text and the device clock into a millisecond count on the local-time
 * scale, and back. Parse and Now both build their value through FromFields, so one set of range
 * checks covers them. The getters split the count again on each call, and ToString is put together
 * from the getters.
 */
#include "services/date_time.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/core/wall_clock.h"

using namespace std::chrono;

namespace {
struct Fields {
  year_month_day ymd;
  hh_mm_ss<milliseconds> hms;
};
template <class T>
Fields Split(T t) {
  // Rounding down keeps times before 1970 right: one second before it splits into 31 December 1969
  // and 23:59:59, where rounding towards zero would give 1 January 1970.
  auto days = floor<std::chrono::days>(t);
  return {year_month_day{days}, hh_mm_ss<milliseconds>{duration_cast<milliseconds>(t - days)}};
}
}  // namespace

std::optional<DateTime> DateTime::FromFields(int y, int mo, int d, int h, int mi, int s) {
  // These ranges are checked before the casts because chrono's month and day types can't hold
  // negative or large numbers.
  if (y < 1 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > 31) return std::nullopt;
  year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
  if (!ymd.ok() || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) return std::nullopt;
  return DateTime(local_days{ymd} + hours{h} + minutes{mi} + seconds{s});
}

DateTime DateTime::Now() {
  auto now = WallClock::Now();
  std::time_t tt = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&tt, &local);
  auto ms = duration_cast<milliseconds>(now.time_since_epoch()) % 1000;
  // The system may report second 60 for a leap second; FromFields would refuse it and Now would
  // fall back to year 1, so it is held at 59.
  auto d = FromFields(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                      std::min(local.tm_sec, 59));
  return d ? d->AddSeconds(static_cast<double>(ms.count()) / 1000.0) : DateTime();
}

DateTime DateTime::AddSeconds(double s) const {
  // Rounds to the nearest millisecond, so 1.0006 adds 1001 ms, and the fraction that Now passes
  // comes back as the exact millisecond count.
  return DateTime(t_ + milliseconds{static_cast<long long>(std::llround(s * 1000.0))});
}

double DateTime::SecondsSince(const DateTime& earlier) const {
  return duration<double>(t_ - earlier.t_).count();
}

int DateTime::Year() const { return static_cast<int>(Split(t_).ymd.year()); }
int DateTime::Month() const { return static_cast<int>(static_cast<unsigned>(Split(t_).ymd.month())); }
int DateTime::Day() const { return static_cast<int>(static_cast<unsigned>(Split(t_).ymd.day())); }
int DateTime::Hour() const { return static_cast<int>(Split(t_).hms.hours().count()); }
int DateTime::Minute() const { return static_cast<int>(Split(t_).hms.minutes().count()); }
int DateTime::Second() const { return static_cast<int>(Split(t_).hms.seconds().count()); }

std::string DateTime::ToString() const {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", Year(), Month(), Day(), Hour(), Minute(), Second());
  return buf;
}

std::optional<DateTime> DateTime::Parse(const std::string& text) {
  int y, mo, d, h, mi, s;
  char tail;
  // The extra character catches trailing text: "2024-01-02 03:04:05x" fills seven values and is
  // refused, as is a text that fills fewer than six.
  if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6) return std::nullopt;
  return FromFields(y, mo, d, h, mi, s);
}
