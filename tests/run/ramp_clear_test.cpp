// Every ramp can be cleared: the autopilot walks to the vehicle named for the ramp, drives it
// down and lands in the goal. One test per ramp, so they run side by side.
#include <chrono>
#include <string>

#include "gameplay_fixture.h"
#include "platform/storage/data_folder.h"
#include "run/ramp_trial.h"
#include "support/game_process.h"

namespace {

struct RampCase {
  int ramp;
  const char* vehicle;  // the slowest vehicle that clears it
};

void PrintTo(const RampCase& c, std::ostream* os) { *os << "Ramp" << c.ramp << " with " << c.vehicle; }

// The run keeps its replay in the data folder: a folder of the test's own.
class RampClearTest : public GameplayTest, public ::testing::WithParamInterface<RampCase> {
 protected:
  void SetUp() override {
    previous = DataFolder::Path();
    DataFolder::Set(folder.path());
    GameplayTest::SetUp();
  }
  void TearDown() override {
    GameplayTest::TearDown();
    DataFolder::Set(previous);
  }
  TempDir folder;
  std::string previous;
};

TEST_P(RampClearTest, TheAutopilotLandsInTheGoal) {
  const RampCase& c = GetParam();
  auto t0 = std::chrono::steady_clock::now();
  RampTrialResult r = RampTrial::Run(c.ramp, c.vehicle);
  double cpu = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_EQ(r.ending, "goal") << "Ramp" << c.ramp << " was not cleared with " << c.vehicle << ": ended by " << r.ending
                         << " after " << r.seconds << " s at height " << r.lastY;
  RecordProperty("vehicle", c.vehicle);
  RecordProperty("game_seconds", std::to_string(r.seconds));
  RecordProperty("wall_seconds", std::to_string(cpu));
}

const RampCase kCases[] = {{1, "C1"},  {2, "C1"},  {3, "C1"},  {4, "C1"},  {5, "C1"},  {6, "C1"},
                           {7, "C1"},  {8, "C1"},  {9, "C1"},  {10, "C1"}, {11, "C1"}, {12, "C1"},
                           {13, "C1"}, {14, "C1"}, {15, "C1"}, {16, "C1"}, {17, "C2"}, {18, "C5"}};

INSTANTIATE_TEST_SUITE_P(AllRamps, RampClearTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RampCase>& info) { return "Ramp" + std::to_string(info.param.ramp); });

}  // namespace
