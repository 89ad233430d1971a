// Every ramp can be cleared: the autopilot walks to the vehicle named for the ramp, drives it
// down and lands in the goal. Only the goal clears a ramp: a car that comes to rest short of it
// opens the classic page, which is no clear. One test per case, so they run side by side; each
// is one run of the ramp, a few seconds under the sanitizers.
#include <chrono>
#include <fstream>
#include <string>

#include "gameplay_fixture.h"
#include "platform/storage/data_folder.h"
#include "run/ramp_layout.h"
#include "run/ramp_trial.h"
#include "support/game_process.h"

namespace {

struct RampCase {
  int ramp;
  const char* vehicle;
};

void PrintTo(const RampCase& c, std::ostream* os) { *os << "Ramp" << c.ramp << " with " << c.vehicle; }

// The run keeps its replay in the data folder: a folder of the test's own.
class RampTrialTest : public GameplayTest {
 protected:
  void SetUp() override {
    previous = DataFolder::Path();
    DataFolder::Set(folder.path());
    GameplayTest::SetUp();
  }
  void TearDown() override {
    RampLayout::PlayFile("");
    GameplayTest::TearDown();
    DataFolder::Set(previous);
  }
  TempDir folder;
  std::string previous;
};

class RampClearTest : public RampTrialTest, public ::testing::WithParamInterface<RampCase> {};

TEST_P(RampClearTest, TheAutopilotLandsInTheGoal) {
  const RampCase& c = GetParam();
  auto t0 = std::chrono::steady_clock::now();
  RampTrialResult r = RampTrial::Run(c.ramp, c.vehicle);
  double cpu = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_EQ(r.ending, "goal") << "Ramp" << c.ramp << " was not cleared with " << c.vehicle << ": ended by " << r.ending
                              << " after " << r.seconds << " s at height " << r.lastY;
  EXPECT_TRUE(r.cleared);
  RecordProperty("vehicle", c.vehicle);
  RecordProperty("game_seconds", std::to_string(r.seconds));
  RecordProperty("wall_seconds", std::to_string(cpu));
}

// Every ramp with the starter, the slowest of all; the vehicle class page parks all 33 vehicles
// (ramp 2 hands them out at its last stop), and the bench's table drives every one of them.
const RampCase kEveryRamp[] = {{1, "C1"},  {2, "C1"},  {3, "C1"},  {4, "C1"},  {5, "C1"},  {6, "C1"},
                               {7, "C1"},  {8, "C1"},  {9, "C1"},  {10, "C1"}, {11, "C1"}, {12, "C1"},
                               {13, "C1"}, {14, "C1"}, {15, "C1"}, {16, "C1"}, {17, "C1"}, {18, "C1"}};

INSTANTIATE_TEST_SUITE_P(AllRamps, RampClearTest, ::testing::ValuesIn(kEveryRamp),
                         [](const ::testing::TestParamInfo<RampCase>& info) { return "Ramp" + std::to_string(info.param.ramp); });

// The hardest ramps with a spread of the dearer vehicles: none of them does worse than the
// starter. On ramp 18 C11, C22 and C33 used to fall; C3 is a saloon, C14 a buggy, C25 a monster
// truck on big wheels, C30 the fastest and C33 the heavy monster.
const RampCase kHardest[] = {{16, "C14"}, {16, "C30"}, {17, "C3"},  {17, "C25"}, {17, "C33"},
                             {18, "C3"},  {18, "C11"}, {18, "C22"}, {18, "C33"}};

INSTANTIATE_TEST_SUITE_P(HardestRamps, RampClearTest, ::testing::ValuesIn(kHardest), [](const ::testing::TestParamInfo<RampCase>& info) {
  return "Ramp" + std::to_string(info.param.ramp) + "With" + info.param.vehicle;
});

// A ramp whose goal lies off to the side, out of reach, beside a long flat: the autopilot brakes
// where the line passes nearest the goal and the car comes to rest on the road, the stunt
// started. That opens the classic page; the ramp is not cleared.
TEST_F(RampTrialTest, ACarAtRestShortOfTheGoalHasNotClearedTheRamp) {
  std::string file = folder.path() + "/short_ramp.json";
  std::ofstream(file) << R"({
    "name": "ShortRamp", "width": 16, "thickness": 4,
    "tracks": [{"name": "Descent", "start": [681, 2358, 450], "heading": 0, "pace": 20,
                "segments": [[30, 0], [5, 4], [5, 8], [80, 10], [5, 5], [5, 2], [200, 0]]}],
    "zones": [
      {"name": "StartStunts", "kind": "EnterStartStunts", "at": {"track": "Descent", "along": 60, "up": 0}, "size": [16, 12, 8]},
      {"name": "Goal", "kind": "CompleteTriggerChecker", "position": [981, 2200, 620], "size": [12, 8, 30], "delay": 2},
      {"name": "CatchVolume", "kind": "CatchVolume"}
    ],
    "parked": []
  })";
  std::string error;
  ASSERT_FALSE(RampLayout::LoadFile(file, error).IsNull()) << error;
  RampLayout::PlayFile(file);
  RampTrialResult r = RampTrial::Run(1, "C1", 90);
  EXPECT_EQ(r.ending, "rest") << "after " << r.seconds << " s at height " << r.lastY << ", top speed " << r.topSpeed;
  EXPECT_FALSE(r.cleared);
}

}  // namespace
