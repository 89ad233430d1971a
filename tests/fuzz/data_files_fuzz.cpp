// Files the game reads back from its folders, which anything on the machine can have changed:
// an analytics outbox (<data folder>/analytics/<sink>.jsonl, one event a line) and the Play Games
// accounts file ($XDG_CONFIG_HOME/jexaro/playgames_accounts.json). The first byte picks the file
// (bit 0); the rest is its content.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "platform/sdk/analytics_queue.h"
#include "platform/sdk/play_games/play_games_credential.h"
#include "platform/storage/data_folder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  setenv("XDG_CONFIG_HOME", (fuzz::ScratchDir() + "/config").c_str(), 1);
  std::filesystem::create_directories(fuzz::ScratchDir() + "/config/jexaro");
  std::filesystem::create_directories(fuzz::ScratchDir() + "/data/analytics");
  DataFolder::Set(fuzz::ScratchDir() + "/data");
  AnalyticsQueue::SetFolder(fuzz::ScratchDir() + "/data");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz::QuietLog();
  if (data[0] & 1) {
    const std::string path = PlayGamesCredential::FilePath();
    fuzz::WriteFile(path, data + 1, size - 1);
    // Whatever the file held, the account gets a secret to sign in with.
    if (PlayGamesCredential::SecretOf("player").empty()) __builtin_trap();
    std::filesystem::remove(path);
  } else {
    static const std::string path = fuzz::ScratchDir() + "/data/analytics/Facebook.jsonl";
    fuzz::WriteFile(path, data + 1, size - 1);
    AnalyticsQueue::ForgetAll();
    std::size_t pending = AnalyticsQueue::For("Facebook").Pending();
    if (pending > AnalyticsQueue::kMaxPending) __builtin_trap();
    // What it kept reads back the same from the file it left.
    AnalyticsQueue::ForgetAll();
    if (AnalyticsQueue::For("Facebook").Pending() != pending) __builtin_trap();
  }
  fuzz::QuietLog();
  return 0;
}
