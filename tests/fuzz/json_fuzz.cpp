// The JSON reader: a document's text to a Value, and a JsonReader pulling typed fields out of it,
// as every configuration, level and save reader does.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/json/json.h"
#include "platform/json/json_reader.h"

namespace {
void ReadFields(const Value& record, int depth) {
  if (!record.IsRecord() || depth > 4) return;
  JsonReader r(record, "Fuzz");
  for (const auto& entry : record.AsRecord()) {
    const std::string& key = entry.first;
    const Value& value = entry.second;
    bool b;
    int32_t i;
    float f;
    std::string s;
    std::vector<int32_t> ints;
    std::vector<std::string> strings;
    r.Read(key, b);
    r.Read(key, i);
    r.Read(key, f);
    r.Read(key, s);
    r.Read(key, ints);
    r.Read(key, strings);
    r.Object(key, [&](const JsonReader&) { ReadFields(value, depth + 1); });
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  std::string text(reinterpret_cast<const char*>(data), size);
  Value doc;
  std::string error;
  if (Json::Parse(text, doc, error)) {
    ReadFields(doc, 0);
    // What the game writes back must read again as the same document.
    std::string dumped = Json::Dump(doc);
    Value again;
    if (!Json::Parse(dumped, again, error) || Json::Dump(again) != dumped) {
      std::fprintf(stderr, "a dumped document does not read back: %s\n", error.c_str());
      std::abort();
    }
  } else if (error.empty()) {
    std::fprintf(stderr, "a refused document came without a reason\n");
    std::abort();
  }
  fuzz::QuietLog();
  return 0;
}
