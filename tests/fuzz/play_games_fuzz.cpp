// The services server's Play Games answers as the game reads them. The first byte picks the
// answer (bits 0-1: sign-in, achievements, leaderboards, the cloud copy of a saved game) and
// whether the transfer failed (bit 2); the rest is the body.
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/sdk/play_games/play_games_platform.h"
#include "platform/sdk/sdk_requests.h"
#include "services/game_data_handler.h"
#include "services/social/google_play_games_handler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz::QuietLog();
  const bool failed = data[0] & 4;
  std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
  SdkAnswer answer = SdkRequests::Read(failed ? 500 : 200, failed, body, "transfer failed");
  if (failed && answer.error.empty()) __builtin_trap();  // a failure always says why
  switch (data[0] & 3) {
    case 0: PlayGamesPlatform::ReadSignIn(answer.json); break;
    case 1: PlayGamesPlatform::ReadAchievements(answer.json); break;
    case 2: PlayGamesPlatform::ReadLeaderboards(answer.json); break;
    case 3: {
      // A cloud copy the game takes is a record it can write back and read again.
      std::string text = GooglePlayGamesHandler::CloudText(std::vector<uint8_t>(body.begin(), body.end()));
      if (!text.empty()) {
        auto record = GameDataHandler::FromJson(text);
        if (!record || !GameDataHandler::FromJson(GameDataHandler::ToJson(*record))) __builtin_trap();
      }
      break;
    }
  }
  fuzz::QuietLog();
  return 0;
}
