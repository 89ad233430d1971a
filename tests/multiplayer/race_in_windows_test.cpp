// The two-player race as players play it: two real games in windows on one virtual display, the
// real room server, the keyboard and the mouse through xdotool (race_in_windows.sh). Each game
// logs where its own car is and where it draws the other's; the other's drawn pose must be within
// a metre of where that car said it was at that moment, turned the same way.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "room_server.h"
#include "services/services_test_bed.h"
#include "support/game_process.h"
#include "support/shell_script.h"

namespace {

struct Pose {
  double x, y, z, heading, at;
};

struct Trace {
  std::vector<Pose> own, other;
};

// "[info] Race pose: own 677.00 2358.34 471.80 heading 0.0 at 81234.567"; a drawn pose past the
// newest state ("... ahead 0.120") is the game's guess, not where the car said it was, and is left out.
Trace PosesIn(const std::string& log) {
  Trace t;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    auto at = line.find("Race pose: ");
    if (at == std::string::npos || line.find(" ahead ") != std::string::npos) continue;
    char who[16] = {};
    Pose p{};
    if (std::sscanf(line.c_str() + at, "Race pose: %15s %lf %lf %lf heading %lf at %lf", who, &p.x, &p.y, &p.z, &p.heading,
                    &p.at) != 6)
      continue;
    (std::strcmp(who, "own") == 0 ? t.own : t.other).push_back(p);
  }
  return t;
}

double Distance(const Pose& a, const Pose& b) { return std::sqrt(std::pow(a.x - b.x, 2) + std::pow(a.y - b.y, 2) + std::pow(a.z - b.z, 2)); }

double HeadingGap(double a, double b) {
  double d = std::fmod(std::fabs(a - b), 360.0);
  return std::min(d, 360.0 - d);
}

// Where a car was at `time`, between the two of its own poses around it; false outside them, and
// where it went faster than `speed` between them (a straight line between poses a fifth of a
// second apart is then no longer where it really was, above all on a machine that stalls).
bool OwnPoseAt(const std::vector<Pose>& own, double time, double speed, Pose& out) {
  for (std::size_t i = 1; i < own.size(); ++i) {
    const Pose& a = own[i - 1];
    const Pose& b = own[i];
    if (time < a.at || time > b.at) continue;
    if (Distance(a, b) > speed * (b.at - a.at)) return false;
    double k = b.at > a.at ? (time - a.at) / (b.at - a.at) : 0;
    double turn = std::remainder(b.heading - a.heading, 360.0);
    out = {a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k, a.z + (b.z - a.z) * k, a.heading + turn * k, time};
    return true;
  }
  return false;
}

// The loudest sample of the 16-bit sound from byte `from` on.
int Loudest(const std::string& sound, std::size_t from) {
  int loudest = 0;
  for (std::size_t i = from & ~std::size_t(1); i + 1 < sound.size(); i += 2) {
    int16_t s = static_cast<int16_t>(uint16_t(uint8_t(sound[i])) | uint16_t(uint8_t(sound[i + 1])) << 8);
    loudest = std::max(loudest, std::abs(int(s)));
  }
  return loudest;
}

class RaceInWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"xvfb-run", "xauth", "xdotool"})
      if (!OnPath(tool)) GTEST_SKIP() << tool << " is missing: the race in windows needs a virtual X display and xdotool "
                                                 "(bash scripts/setup installs xvfb, xauth and xdotool)";
    RoomServer::Settings s;
    s.log = [](const std::string&) {};
    server = std::make_unique<RoomServer>(s);
    ASSERT_TRUE(server->Start("127.0.0.1", 0));
    // The choices a player has made in the front end before the race lobby opens.
    for (TempDir* dir : {&one, &two}) {
      GameProcess setup({"--headless", "--automation", "--data-dir", dir->path(), "--scene", "RenderDemo"});
      for (const char* key : {"IsTutorialDone", "IsPlayingMultiPlayerMode", "SelectedChar", "SelectedRamp", "TotalRampsUnlocked",
                              "VehicleClassSelected", "CharToInstPos"})
        ASSERT_EQ(setup.Send({{"cmd", "prefs.set"}, {"key", key}, {"int", 1}})["ok"], true);
      setup.Send({{"cmd", "quit"}});
      ASSERT_EQ(setup.Wait(), 0);
    }
  }
  std::string Log(const TempDir& dir) const { return ReadFile(dir.path() + "/game.log"); }
  std::unique_ptr<RoomServer> server;
  TempDir one, two;
};

TEST_F(RaceInWindows, BothCarsDriveOnTheKeysWithEngineSoundAndEachSeesTheOtherWhereItIs) {
  std::string script = std::string("sh ") + JEXARO_SOURCE_DIR + "/tests/multiplayer/race_in_windows.sh " + JEXARO_BINARY + " " +
                       std::to_string(server->port()) + " http://127.0.0.1:" + std::to_string(ClosedPort()) + " " + one.path() +
                       " " + two.path();
  // Both windows side by side; parallel test processes look for a free display from different places.
  std::string run = "xvfb-run -a -n " + std::to_string(100 + getpid() % 400) +
                    " -s '-screen 0 2560x720x24 -nolisten tcp' " + script + " >" + one.path() + "/script.log 2>&1";
  int status = RunScript(run, std::chrono::seconds(270));
  ASSERT_EQ(status, 0) << ReadFile(one.path() + "/script.log") << "\n--- first game:\n"
                       << Log(one) << "\n--- second game:\n"
                       << Log(two);

  const Trace first = PosesIn(Log(one)), second = PosesIn(Log(two));
  struct Side {
    const char* name;
    const Trace& seer;
    const Trace& driver;  // the other game, which says where its car is
  };
  for (const Side& side : {Side{"the first game", first, second}, Side{"the second game", second, first}}) {
    SCOPED_TRACE(side.name);
    ASSERT_GE(side.seer.own.size(), 2u);
    double went = 0;
    for (const Pose& p : side.seer.own) went = std::max(went, Distance(p, side.seer.own.front()));
    EXPECT_GT(went, 4.0) << "its car did not move";

    // Every drawn pose of the other car that falls within that car's own record, up to 15 m/s.
    int compared = 0, onTheMove = 0;
    double worst = 0;
    for (const Pose& drawn : side.seer.other) {
      Pose truth;
      if (!OwnPoseAt(side.driver.own, drawn.at, 15.0, truth)) continue;
      ++compared;
      if (Distance(truth, side.driver.own.front()) > 1) ++onTheMove;
      worst = std::max(worst, Distance(drawn, truth));
      EXPECT_LT(Distance(drawn, truth), 1.0) << "drawn at " << drawn.x << " " << drawn.y << " " << drawn.z << ", there at " << truth.x
                                            << " " << truth.y << " " << truth.z << " (time " << drawn.at << ")";
      EXPECT_LT(HeadingGap(drawn.heading, truth.heading), 5.0) << "drawn heading " << drawn.heading << ", true " << truth.heading;
    }
    std::printf("%s: %d drawn poses compared, %d on the move, %.2f m apart at most\n", side.name, compared, onTheMove, worst);
    EXPECT_GE(compared, 3);
    EXPECT_GE(onTheMove, 1) << "the other car was never seen on the move";
  }

  // The engine sounds from the start of the race on (a silent race writes zeros).
  for (const TempDir* dir : {&one, &two}) {
    std::size_t from = std::stoul("0" + ReadFile(dir->path() + "/race-audio-from"));
    std::string sound = ReadFile(dir->path() + "/audio.raw");
    ASSERT_GT(sound.size(), from) << dir->path();
    EXPECT_GT(Loudest(sound, from), 300) << "silence in " << dir->path();
  }
  // Nothing went wrong on the way.
  for (const TempDir* dir : {&one, &two}) {
    std::istringstream in(Log(*dir));
    for (std::string line; std::getline(in, line);) EXPECT_EQ(line.rfind("[error]", 0), std::string::npos) << line;
  }
}

}  // namespace
