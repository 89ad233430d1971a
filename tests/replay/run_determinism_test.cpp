// A run is a function of its ramp, vehicle, seed, fixed step and inputs: every ramp, driven once
// by the autopilot, is played back twice from its recorded inputs, and every sample of every
// recorded object (the character and each vehicle driven) is the same in all three. One test per
// ramp, so they run side by side.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "recorded_run_fixture.h"
#include "replay/run_verifier.h"

namespace {

class RunDeterminismTest : public RecordedRunTest, public ::testing::WithParamInterface<int> {};

// Where `b` parts from `a`: for each recorded object, its first sample that lies elsewhere (the
// position to the bit), shows differently or is turned otherwise, or "" when all agree. A file
// keeps rotations to 16 bits a component, so a file's run and a playback in memory are allowed
// `quantum` of difference in each component; two playbacks none.
std::string Differences(const ReplayRecording& a, const ReplayRecording& b, float quantum) {
  if (a.tracks.size() != b.tracks.size()) return "tracks " + std::to_string(a.tracks.size()) + " vs " + std::to_string(b.tracks.size());
  std::string out;
  for (std::size_t k = 0; k < a.tracks.size(); ++k) {
    const ReplayTrack &x = a.tracks[k], &y = b.tracks[k];
    if (x.name != y.name || x.firstSample != y.firstSample || x.samples.size() != y.samples.size()) {
      out += "track " + x.name + " starts or ends elsewhere; ";
      continue;
    }
    for (std::size_t j = 0; j < x.samples.size(); ++j) {
      const ReplaySample &p = x.samples[j], &q = y.samples[j];
      bool turned = std::fabs(p.rotation.x - q.rotation.x) > quantum || std::fabs(p.rotation.y - q.rotation.y) > quantum ||
                    std::fabs(p.rotation.z - q.rotation.z) > quantum || std::fabs(p.rotation.w - q.rotation.w) > quantum;
      if (!(p.position == q.position) || p.visible != q.visible || turned) {
        char text[200];
        std::snprintf(text, sizeof text, "track %s sample %zu of %zu: (%.6f %.6f %.6f) vs (%.6f %.6f %.6f)%s%s; ", x.name.c_str(), j,
                      x.samples.size(), p.position.x, p.position.y, p.position.z, q.position.x, q.position.y, q.position.z,
                      p.visible ? "" : " hidden", turned ? " turned" : "");
        out += text;
        break;
      }
    }
  }
  return out;
}

}  // namespace

TEST_P(RunDeterminismTest, TwoPlaybacksOfTheRecordedInputsMatchTheRunSampleForSample) {
  int ramp = GetParam();
  std::string ending;
  ReplayRecording original = Drive(ramp, "C1", &ending);
  ASSERT_TRUE(original.run.has_value());
  ASSERT_FALSE(original.run->ending.empty()) << "ramp " << ramp << " ended by " << ending;
  ASSERT_GT(original.sampleCount, 100);

  ReplayRecording reruns[2];
  for (ReplayRecording& rerun : reruns) {
    Fresh();
    RunInputs seen;
    std::string error;
    ASSERT_TRUE(RunVerifier::Replay(original, "", rerun, seen, error)) << error;
    EXPECT_EQ(seen.ending, original.run->ending);
    EXPECT_EQ(seen.endStep, original.run->endStep);
    EXPECT_EQ(seen.driveStep, original.run->driveStep);
    EXPECT_EQ(rerun.firstSampleStep, original.run->sampleStep);
  }
  EXPECT_EQ(Differences(original, reruns[0], 1.5f / 32767), "") << "ramp " << ramp << ": the first playback parts from the run";
  EXPECT_EQ(Differences(reruns[0], reruns[1], 0.0f), "") << "ramp " << ramp << ": the two playbacks part";
}

INSTANTIATE_TEST_SUITE_P(EveryRamp, RunDeterminismTest, ::testing::Range(1, 19),
                         [](const ::testing::TestParamInfo<int>& info) { return "Ramp" + std::to_string(info.param); });
