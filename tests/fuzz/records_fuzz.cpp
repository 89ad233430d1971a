// The two readers of a record's answers: the game reading a ramp's list of records from the
// services server (JSON, then the rows it can show), and the server reading what the game's
// verifier printed and the status it exited with. The first byte picks the reader, and for the
// verifier the exit status.
#include <nlohmann/json.hpp>
#include <string>

#include "fuzz_support.h"
#include "platform/json/json.h"
#include "platform/sdk/play_games/play_games_platform.h"
#include "record_verifier.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz::QuietLog();
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] & 1) {
    Value answer;
    std::string error;
    if (Json::Parse(text, answer, error)) {
      auto records = PlayGamesPlatform::ReadRecords(answer);
      if (records.size() > 100) __builtin_trap();
    }
  } else {
    RecordVerifier verifier("jexaro", {});
    RecordVerifier::Verdict verdict = verifier.Read((data[0] >> 1) % 4, text);
    // The reason goes back to the submitter as JSON.
    (void)nlohmann::json{{"reason", verdict.reason}, {"answer", verdict.answer}}.dump();
  }
  fuzz::QuietLog();
  return 0;
}
