// The background clip maker reports how its process ended, without the game waiting for it.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/replay/clip_job.h"

namespace {

// Polls every 10 ms until the job leaves Running. After 20 s it gives up and returns the current
// state, so a stuck process fails the test instead of hanging it.
ClipJob::State Finish(ClipJob& job) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (job.Poll() == ClipJob::State::Running && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return job.state();
}

TEST(ClipJobTest, AJobIsDoneWhenItsProcessSucceedsAndFailedOtherwise) {
  std::string error;
  ClipJob ok;
  // The program only has to exit with success, so neither file needs to exist.
  ASSERT_TRUE(ok.Start("a.jxr", "a.mp4", 320, 240, 30, error, "/bin/true")) << error;
  EXPECT_EQ(Finish(ok), ClipJob::State::Done);
  ClipJob bad;
  ASSERT_TRUE(bad.Start("a.jxr", "a.mp4", 320, 240, 30, error, "/bin/false")) << error;
  EXPECT_EQ(Finish(bad), ClipJob::State::Failed);
  ClipJob missing;
  EXPECT_FALSE(missing.Start("a.jxr", "a.mp4", 320, 240, 30, error, "/no/such/program"));
  // A program that cannot be started fails the job at once, without any Poll.
  EXPECT_EQ(missing.state(), ClipJob::State::Failed);
}

}  // namespace
