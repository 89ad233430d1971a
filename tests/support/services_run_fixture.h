#pragma once
// A real game process driven through the automation driver against the services server: past the
// start-up road (its menu ad closed) and straight into a run with the selections the test gives.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "services_server.h"
#include "support/game_process.h"

class ServicesRunTest : public ::testing::Test {
 protected:
  using json = nlohmann::json;

  // Starts the server and the game and opens GamePlay with these stored values.
  void StartRun(const std::vector<std::pair<const char*, int>>& prefs, bool pastInterstitialGap = false) {
    ASSERT_TRUE(server.Start());
    game = std::make_unique<GameProcess>(
        std::vector<std::string>{"--headless", "--automation", "--data-dir", data.path(), "--services", server.BaseURL()});
    // The start-up menu ad is closed as soon as it shows.
    ASSERT_TRUE(AdvanceUntil([&] {
      if (!Do({{"cmd", "ad"}})["showing"].is_null()) Do({{"cmd", "ad"}, {"action", "close"}});
      return Do({{"cmd", "scene"}})["scene"] == "Login";
    }));
    for (auto [key, value] : prefs) ASSERT_EQ(Do({{"cmd", "prefs.set"}, {"key", key}, {"int", value}})["ok"], true);
    // Interstitials keep their gap after the menu ad; a run that wants one waits it out first.
    if (pastInterstitialGap) ASSERT_EQ(Do({{"cmd", "advance"}, {"seconds", 121}})["ok"], true);
    ASSERT_EQ(Do({{"cmd", "load"}, {"scene", "GamePlay"}})["ok"], true);
  }
  void TearDown() override {
    if (!game) return;
    Do({{"cmd", "quit"}});
    EXPECT_EQ(game->Wait(), 0);
  }

  json Do(const json& request) { return game->Send(request); }
  json Get(const std::string& target) { return Do({{"cmd", "get"}, {"target", target}})["value"]; }
  // Runs frames until `done`, letting real time pass for the services server.
  template <class F> bool AdvanceUntil(F done, double seconds = 20) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Do({{"cmd", "frames"}, {"n", 5}});
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  // A slot holding a network's ad (ENGINEADS 1 to APPLOVIN 6).
  static bool Ready(const json& slot) { return slot.is_number() && slot.get<int>() >= 1 && slot.get<int>() <= 6; }

  ServicesServer server{{JEXARO_SOURCE_DIR "/tools/data", std::nullopt}};
  TempDir data;
  std::unique_ptr<GameProcess> game;
};
