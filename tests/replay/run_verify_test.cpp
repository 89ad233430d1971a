// A recorded run is verified by playing it again: a real run agrees, with its ending and time; a
// run whose inputs, time or ramp were changed afterwards is refused, naming the step where the
// re-run parts from it and why.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/bounded_file.h"

#include "platform/core/sha256.h"
#include "platform/replay/shared_ramp_file.h"
#include "recorded_run_fixture.h"
#include "replay/run_recorder.h"
#include "replay/run_verifier.h"

namespace {

class RunVerifyTest : public RecordedRunTest {
 protected:
  // One autopilot clear of ramp 1 with the starter, recorded once for the whole suite.
  const ReplayRecording& Ramp1() {
    static ReplayRecording run = [this] { return Drive(1, "C1"); }();
    return run;
  }
};

}  // namespace

TEST_F(RunVerifyTest, ARealRunAgreesAndEndsAsItDid) {
  ReplayRecording run = Ramp1();
  ASSERT_TRUE(run.run.has_value());
  EXPECT_EQ(run.run->ending, "complete");
  EXPECT_EQ(run.run->ramp, 1);
  EXPECT_EQ(run.run->vehicle, "C1");
  EXPECT_GT(run.run->time(), 10.0);
  Fresh();
  RunVerdict v = RunVerifier::Verify(run);
  EXPECT_EQ(v.status, 0) << v.Json();
  EXPECT_TRUE(v.verified);
  EXPECT_EQ(v.ending, "complete");
  EXPECT_EQ(v.vehicle, "C1");
  EXPECT_NEAR(v.time, run.run->time(), run.run->fixedStep);
  EXPECT_EQ(v.digest, run.run->digest);
  // The one line the command prints.
  EXPECT_EQ(v.Json().find("{\"digest\":\"" + run.run->digest + "\",\"ending\":\"complete\",\"ramp\":1,"), 0u) << v.Json();
}

TEST_F(RunVerifyTest, AnEditedRunIsRefusedWithTheStepItPartsAt) {
  const ReplayRecording& real = Ramp1();
  ASSERT_TRUE(real.run.has_value());
  const uint32_t edited = real.run->driveStep + 150;  // three seconds into the drive
  ASSERT_LT(edited, real.run->steps.size());
  struct Case {
    const char* what;
    void (*edit)(RunInputs&, uint32_t);
    int step;  // -1: the recorded ending's step
    std::string reason;
  };
  const Case cases[] = {
      {"full brake for one step", [](RunInputs& r, uint32_t k) { r.steps[k].throttle = 0, r.steps[k].brake = 1; }, int(edited),
       "position differs at step " + std::to_string(edited)},
      {"a faster time", [](RunInputs& r, uint32_t) { r.endStep -= 50; }, int(real.run->endStep) - 50, "time differs"},
      {"a fall instead of a clear", [](RunInputs& r, uint32_t) { r.ending = "fail"; }, int(real.run->endStep), "ending differs"},
      {"another ramp's digest",
       [](RunInputs& r, uint32_t) { r.digest = RunRecorder::RampDigest(2); }, 0, "ramp digest does not match ramp 1"},
  };
  for (const Case& c : cases) {
    ReplayRecording run = real;
    c.edit(*run.run, edited);
    // Through the file, as a doctored record would come.
    std::string error;
    ReplayRecording read;
    ASSERT_TRUE(ReplayFile::Decode(ReplayFile::Encode(run), read, error)) << c.what << ": " << error;
    Fresh();
    RunVerdict v = RunVerifier::Verify(read);
    EXPECT_EQ(v.status, 1) << c.what << ": " << v.Json();
    EXPECT_FALSE(v.verified) << c.what;
    EXPECT_EQ(v.step, c.step) << c.what << ": " << v.Json();
    EXPECT_EQ(v.reason, c.reason) << c.what;
    EXPECT_EQ(v.Json(), "{\"reason\":\"" + c.reason + "\",\"step\":" + std::to_string(c.step) + ",\"verified\":false}");
  }
}

TEST_F(RunVerifyTest, AReplayWithoutInputsOrEndingCannotBeVerified) {
  ReplayRecording run = Ramp1();
  run.run.reset();
  RunVerdict v = RunVerifier::Verify(run);
  EXPECT_EQ(v.status, 2);
  EXPECT_NE(v.reason.find("without its inputs"), std::string::npos) << v.reason;
  run = Ramp1();
  run.run->ending = "";
  v = RunVerifier::Verify(run);
  EXPECT_EQ(v.status, 2);
  EXPECT_EQ(v.reason, "the run has no ending");
}

TEST_F(RunVerifyTest, TheCommandPrintsOneLineAndItsStatus) {
  const ReplayRecording& real = Ramp1();
  std::string good = folder.path() + "/good.jxr", bad = folder.path() + "/bad.jxr", junk = folder.path() + "/junk.jxr";
  std::string error;
  ASSERT_TRUE(ReplayFile::Save(good, real, error)) << error;
  ReplayRecording doctored = real;
  doctored.run->endStep -= 100;
  ASSERT_TRUE(ReplayFile::Save(bad, doctored, error)) << error;
  std::ofstream(junk) << "not a run";
  struct Case {
    std::string file;
    int status;
    std::string starts;
  };
  for (const Case& c : {Case{good, 0, "{\"digest\":\""}, Case{bad, 1, "{\"reason\":\"time differs\",\"step\":"},
                        Case{junk, 2, "{\"reason\":\"" + junk + ": not a replay file\",\"verified\":false}"}}) {
    TempDir data;
    GameProcess game({"--headless", "--verify", c.file, "--data-dir", data.path()}, {}, folder.path() + "/err.txt");
    std::string line = game.ReadLine();
    EXPECT_EQ(game.Wait(), c.status) << c.file << ": " << line;
    EXPECT_EQ(line.rfind(c.starts, 0), 0u) << line;
  }
}

TEST_F(RunVerifyTest, ARunOnARampOfThePlayersOwnIsKeptWithItsRampAndVerifiedFromIt) {
  std::string mine = folder.path() + "/my_ramp.json";
  std::filesystem::copy_file(std::string(JEXARO_SOURCE_DIR) + "/assets/ramps/ramp_3.json", mine);
  RampLayout::PlayFile(mine);
  ASSERT_EQ(RampTrial::Run(1, "C1").ending, "goal");
  Engine::Get().Advance(4.0);  // the results page opens, and the run is kept
  std::vector<uint8_t> rampBytes, runBytes;
  std::string error;
  std::vector<uint8_t> file;
  ASSERT_TRUE(BoundedFile::Read(mine, 1 << 22, file, error)) << error;
  std::string digest = Sha256Hex(file);
  // Kept apart from ramp 1's own runs, as one file with the ramp.
  EXPECT_FALSE(std::filesystem::exists(RunReplays::BestPath(1)));
  ASSERT_TRUE(SharedRampFile::Load(RunReplays::CustomBestPath(digest), rampBytes, runBytes, error)) << error;
  EXPECT_EQ(rampBytes, file);
  ReplayRecording run;
  ASSERT_TRUE(ReplayFile::Decode(runBytes, run, error)) << error;
  ASSERT_TRUE(run.run.has_value());
  EXPECT_EQ(run.run->ramp, 0);
  EXPECT_EQ(run.run->digest, digest);

  // Someone else's copy of the ramp, from the shared file.
  std::string theirs = folder.path() + "/theirs.json";
  std::ofstream(theirs, std::ios::binary).write(reinterpret_cast<const char*>(rampBytes.data()), std::streamsize(rampBytes.size()));
  Fresh();
  RunVerdict v = RunVerifier::Verify(run, theirs);
  EXPECT_EQ(v.status, 0) << v.Json();
  EXPECT_EQ(v.ramp, 0);
  // The same run on a ramp file changed by one space is not this ramp's run.
  std::ofstream(theirs, std::ios::binary | std::ios::app) << " ";
  Fresh();
  v = RunVerifier::Verify(run, theirs);
  EXPECT_EQ(v.status, 1);
  EXPECT_EQ(v.reason, "ramp digest does not match ramp 0");
  // Without its ramp it cannot be verified at all.
  EXPECT_EQ(RunVerifier::Verify(run).status, 2);
}
