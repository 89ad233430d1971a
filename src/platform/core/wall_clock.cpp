/*
 * Adds a process-wide offset to the system clock and registers a "clock" command that sets or
 * reports it. The command is registered during static initialization, through the initializer of a
 * constant.
 */
#include "platform/core/wall_clock.h"

#include <cmath>

#include "platform/automation/automation.h"

namespace {
double offsetSeconds = 0;
}  // namespace

std::chrono::system_clock::time_point WallClock::Now() {
  // Rounds to whole milliseconds: 0.0006 seconds becomes 1 ms.
  auto shift = std::chrono::milliseconds(static_cast<long long>(std::llround(offsetSeconds * 1000.0)));
  return std::chrono::system_clock::now() + std::chrono::duration_cast<std::chrono::system_clock::duration>(shift);
}

void WallClock::SetOffset(double seconds) { offsetSeconds = std::isfinite(seconds) ? seconds : 0; }

double WallClock::Offset() { return offsetSeconds; }

static const bool registered = [] {
  Automation::AddCommand("clock", [](const Value& request, Value::Record& answer, std::string& error) {
    const Value& offset = request["offset_seconds"];
    // Leaving the field out only reads the current offset; a non-finite number is an error here,
    // whereas SetOffset turns it into 0.
    if (!offset.IsNull()) {
      if (!offset.IsNumber() || !std::isfinite(offset.AsDouble())) {
        error = "clock needs 'offset_seconds': a number";
        return false;
      }
      WallClock::SetOffset(offset.AsDouble());
    }
    answer["offset_seconds"] = WallClock::Offset();
    return true;
  });
  return true;
}();
