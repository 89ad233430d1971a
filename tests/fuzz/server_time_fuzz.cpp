// Dates from outside: the server-time answer ("dd-MM-yyyy#HH:mm:ss") and the dates the game
// keeps in its preferences ("yyyy-MM-dd HH:mm:ss"). The first byte picks the form (bit 0).
// A date that reads writes out as text that reads back as the same date.
#include <string>

#include "fuzz_support.h"
#include "services/date_time.h"
#include "services/plugin_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz::QuietLog();
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::optional<DateTime> date = (data[0] & 1) ? DateTime::Parse(text) : PluginManager::StringToDateTime(text);
  if (date) {
    auto again = DateTime::Parse(date->ToString());
    if (!again || *again != *date) __builtin_trap();
    date->AddSeconds(86400).SecondsSince(*date);
  }
  fuzz::QuietLog();
  return 0;
}
