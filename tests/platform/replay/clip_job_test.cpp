// The background clip maker reports how its process ended, without the game waiting for it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/replay/clip_job.h"
#include "support/game_process.h"
#include "support/shell_script.h"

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

// The clip's run is told the replay, the clip, the size, the frame rate and the graphics quality
// the player chose, one argument each; without a quality it keeps the replay run's own.
TEST(ClipJobTest, TheClipsRunGetsTheReplayTheSizeTheRateAndThePlayersQuality) {
  TempDir dir;
  const std::string program = dir.path() + "/game.sh", args = dir.path() + "/args.txt";
  std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > " + args + "\n";
  chmod(program.c_str(), 0755);
  struct Case {
    int quality;
    const char* expected;
  };
  const Case cases[] = {
      {2, "--replay\nrun 1.jxr\n--video\nclip 1.mp4\n--fps\n30\n--window\n1280x720\n--quality\n2\n"},
      {-1, "--replay\nrun 1.jxr\n--video\nclip 1.mp4\n--fps\n30\n--window\n1280x720\n"},
  };
  for (const Case& c : cases) {
    std::string error;
    ClipJob job;
    ASSERT_TRUE(job.Start("run 1.jxr", "clip 1.mp4", 1280, 720, 30, error, program, c.quality)) << error;
    ASSERT_EQ(Finish(job), ClipJob::State::Done);
    EXPECT_EQ(ReadFile(args), c.expected) << "quality " << c.quality;
  }
}

}  // namespace
