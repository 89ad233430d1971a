#pragma once
// A wall-clock date and time without a time zone, as the server-time endpoint and the device's
// clock give it, to the millisecond.
#include <chrono>
#include <compare>
#include <optional>
#include <string>

#include "platform/core/registry.h"

class DateTime {
 public:
  DateTime() = default;  // 0001-01-01 00:00:00
  // Nothing when a field is out of range (month 13, 30 February, hour 24, ...).
  static std::optional<DateTime> FromFields(int year, int month, int day, int hour, int minute, int second);
  static DateTime Now();  // the device's local time

  DateTime AddSeconds(double seconds) const;
  double SecondsSince(const DateTime& earlier) const;

  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const;
  int Minute() const;
  int Second() const;

  // "yyyy-MM-dd HH:mm:ss"; Parse reads the same form back.
  std::string ToString() const;
  static std::optional<DateTime> Parse(const std::string& text);

  auto operator<=>(const DateTime&) const = default;

 private:
  using Clock = std::chrono::local_time<std::chrono::milliseconds>;
  explicit DateTime(Clock t) : t_(t) {}
  Clock t_ = std::chrono::local_days{std::chrono::year{1} / 1 / 1};
};

// Tools see a date-time as its text.
template <> struct ValueTraits<DateTime> {
  static Value To(const DateTime& d) { return d.ToString(); }
  static bool From(const Value& v, DateTime& out) {
    auto d = v.IsString() ? DateTime::Parse(v.AsString()) : std::nullopt;
    if (d) out = *d;
    return d.has_value();
  }
};
