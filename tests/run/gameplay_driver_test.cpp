// The run played through the real game and its automation driver, as a QA script would.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "support/game_process.h"

using json = nlohmann::json;

namespace {

json Find(GameProcess& game, const std::string& name) { return game.Send({{"cmd", "find"}, {"name", name}})["objects"]; }

// The object of that name at the scene root (the driven copy), or null.
json RootObject(GameProcess& game, const std::string& name) {
  for (auto& o : Find(game, name))
    if (o["path"] == name) return o;
  return nullptr;
}

bool Active(GameProcess& game, const std::string& path) {
  std::string name = path.substr(path.rfind('/') + 1);
  for (auto& o : Find(game, name))
    if (o["path"] == path) return o["activeInHierarchy"].get<bool>();
  return false;
}

double Distance(const json& p, double x, double y, double z) {
  return std::sqrt(std::pow(p[0].get<double>() - x, 2) + std::pow(p[1].get<double>() - y, 2) + std::pow(p[2].get<double>() - z, 2));
}

TEST(GameplayDriver, APlayerWalksToAParkedVehicleDrivesItFromTheRampTopAndReachesTheBottom) {
  TempDir dir;
  GameProcess game({"--headless", "--automation", "--data-dir", dir.path(), "--scene", "GamePlay", "--seed", "1"});
  for (auto [key, value] : {std::pair{"IsTutorialDone", 1}, {"SelectedRamp", 1}, {"SelectedChar", 1}, {"TotalRampsUnlocked", 1}})
    ASSERT_EQ(game.Send({{"cmd", "prefs.set"}, {"key", key}, {"int", value}})["ok"], true);
  ASSERT_EQ(game.Send({{"cmd", "load"}, {"scene", "GamePlay"}})["scene"], "GamePlay");
  ASSERT_TRUE(Active(game, "Characters/Char1"));
  EXPECT_FALSE(Active(game, "Canvas/LockPanel"));

  ASSERT_EQ(game.Send({{"cmd", "autopilot"}, {"on", true}})["ok"], true);
  // Walking: the lock panel opens on the vehicle ahead and offers it to drive (C1 is never locked).
  bool offered = false;
  for (int i = 0; i < 100 && !offered; ++i) {
    game.Send({{"cmd", "advance"}, {"seconds", 0.1}});
    offered = Active(game, "Canvas/LockPanel/DriveBtn");
  }
  ASSERT_TRUE(offered) << "the walk never reached a vehicle";
  EXPECT_EQ(game.Send({{"cmd", "get"}, {"target", "PurchaseChecr.vname"}})["value"], "C1");
  EXPECT_FALSE(Active(game, "Canvas/LockPanel/LockGroup"));

  // The autopilot presses drive: a copy of C1 at the start point with the player inside.
  json copy;
  for (int i = 0; i < 20 && copy.is_null(); ++i) {
    game.Send({{"cmd", "advance"}, {"seconds", 0.1}});
    copy = RootObject(game, "C1");
  }
  ASSERT_FALSE(copy.is_null()) << "drive was never pressed";
  EXPECT_LT(Distance(copy["position"], 681, 2358.38, 471.8), 0.5);
  EXPECT_FALSE(Active(game, "VehicleClass1/Parked C1"));
  json driven = game.Send({{"cmd", "get"}, {"target", "Kerrow_EnterExitCar.obj"}})["value"];
  EXPECT_EQ(driven["name"], "C1");
  EXPECT_LT(Distance(driven["position"], 681, 2358.38, 471.8), 0.5) << "the driven vehicle is the copy";
  json rider = Find(game, "Char1");
  ASSERT_EQ(rider.size(), 1u);
  EXPECT_EQ(rider[0]["path"], "C1/Char1");

  // Down the ramp, over the kicker, stopped on the runout at the bottom of ramp 1.
  game.Send({{"cmd", "advance"}, {"seconds", 45}});
  json at = RootObject(game, "C1")["position"];
  EXPECT_NEAR(at[0].get<double>(), 681, 6) << at;
  EXPECT_NEAR(at[1].get<double>(), 2218, 2) << at;
  EXPECT_GT(at[2].get<double>(), 1090) << at;
  EXPECT_LT(at[2].get<double>(), 1170) << at;
  EXPECT_EQ(game.Send({{"cmd", "get"}, {"target", "Autopilot.phase"}})["value"], "stopped");

  // Handing control back stops the autopilot.
  EXPECT_EQ(game.Send({{"cmd", "autopilot"}, {"on", false}})["on"], false);
  EXPECT_EQ(game.Send({{"cmd", "autopilot"}, {"on", "yes"}})["ok"], false);
  game.Send({{"cmd", "quit"}});
  EXPECT_EQ(game.Wait(), 0);
}

}  // namespace
