// What comes to the game from outside its own folders: files named on the command line that are
// folders, devices or replays that never end, a scene that is not opened by name, an empty scene
// name, and stop signals during a replay. Each gets a clear one-line answer, never a crash.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/replay/replay_file.h"
#include "support/game_process.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the game with `args` (no display unless `env` gives one); answers its exit status and
// leaves what it printed in `out`.
int Game(const TempDir& dir, const std::string& args, std::string& out, const std::string& env = "env -u DISPLAY -u WAYLAND_DISPLAY") {
  std::string log = dir.path() + "/game.log";
  int status = std::system((env + " ASAN_OPTIONS=detect_leaks=0 " + std::string(JEXARO_BINARY) + " --data-dir " + dir.path() +
                            "/data " + args + " >" + log + " 2>&1").c_str());
  out = ReadAll(log);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Ten minutes of a box sliding down ramp 1, saved at `path`.
void SaveLongReplay(const std::string& path) {
  ReplayRecording r;
  r.sampleCount = 30000;
  r.info = {{"ramp", "1"}};
  ReplayTrack car{"C1", true, 0, {}, {}, ""};
  car.look.push_back({MeshShape::Box, {0, 0.6f, 0}, Quaternion::identity(), Vector3::one(), {1.8f, 1.2f, 4}, {}, Color::red(), nullptr});
  for (int k = 0; k < r.sampleCount; ++k) car.samples.push_back({{681, 2358.6f - 0.001f * k, 470 + 0.01f * k}, Quaternion::identity(), true});
  r.tracks.push_back(car);
  std::string error;
  ASSERT_TRUE(ReplayFile::Save(path, r, error)) << error;
}

TEST(OutsideFiles, AFolderOrADeviceNamedOnTheCommandLineIsRefusedWithStatusTwo) {
  TempDir dir;
  struct Case {
    std::string args, says;
  } cases[] = {
      {"--headless --replay " + dir.path(), "jexaro: cannot play the replay: " + dir.path() + ": not a regular file"},
      {"--headless --replay /dev/zero", "jexaro: cannot play the replay: /dev/zero: not a regular file"},
      {"--headless --frames 1 --ramp /dev/zero", "jexaro: Ramp file /dev/zero: not a regular file"},
      {"--headless --frames 1 --ramp " + dir.path(), "jexaro: Ramp file " + dir.path() + ": not a regular file"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(Game(dir, c.args, out), 2) << c.args << "\n" << out;
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
    EXPECT_EQ(out.find("Scene loaded"), std::string::npos) << c.args;
  }
}

TEST(OutsideFiles, AnEmptySceneNameOrTheReplaySceneByNameIsRefused) {
  TempDir dir;
  std::string out;
  EXPECT_EQ(Game(dir, "--headless --frames 1 --scene ''", out), 2) << out;
  EXPECT_NE(out.find("--scene needs a scene name, got ''"), std::string::npos) << out;
  EXPECT_EQ(Game(dir, "--headless --frames 1 --scene ReplayViewer", out), 2) << out;
  EXPECT_NE(out.find("jexaro: the scene 'ReplayViewer' is not opened by name: it plays the replay given with --replay FILE"),
            std::string::npos) << out;

  // The driver refuses to load it and goes on.
  GameProcess game({"--headless", "--automation", "--data-dir", dir.path() + "/data"});
  nlohmann::json a = game.Send({{"cmd", "load"}, {"scene", "ReplayViewer"}});
  EXPECT_EQ(a["ok"], false) << a;
  EXPECT_NE(a.value("error", "").find("--replay FILE"), std::string::npos) << a;
  a = game.Send({{"cmd", "frames"}, {"n", 10}});
  EXPECT_EQ(a["ok"], true) << "the game goes on: " << a;
  EXPECT_EQ(game.UnexpectedErrors(), std::vector<std::string>{});
  EXPECT_EQ(game.Send({{"cmd", "quit"}})["ok"], true);
  EXPECT_EQ(game.Wait(), 0);
}

TEST(OutsideFiles, AReplayWithoutADisplaySaysItNeedsOneEvenWithHeadless) {
  TempDir dir;
  SaveLongReplay(dir.path() + "/run.jxr");
  std::string out;
  EXPECT_EQ(Game(dir, "--headless --frames 5 --replay " + dir.path() + "/run.jxr", out), 3) << out;
  EXPECT_NE(out.find("run it under a virtual display: xvfb-run -a jexaro"), std::string::npos) << out;
  EXPECT_EQ(out.find("run it with --headless"), std::string::npos) << "it was run with --headless: " << out;
}

TEST(OutsideFiles, AReplayStopsAtSigtermOrSigintAsTheGameDoes) {
  ASSERT_EQ(std::system("command -v xvfb-run >/dev/null"), 0) << "xvfb-run is needed (bash scripts/setup installs xvfb)";
  TempDir dir;
  SaveLongReplay(dir.path() + "/run.jxr");
  for (const char* signal : {"TERM", "INT"}) {
    // Inside the virtual display: start the replay, wait until its scene has loaded, signal it
    // and keep its exit status. A replay that ignored the signal would play its ten minutes.
    // A log of its own for each run, so the wait never reads the one before.
    std::string log = dir.path() + "/replay-" + signal + ".log", status = dir.path() + "/status-" + signal;
    std::string script = "LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=detect_leaks=0 " + std::string(JEXARO_BINARY) + " --data-dir " +
                         dir.path() + "/data --headless --replay " + dir.path() + "/run.jxr >" + log + " 2>&1 & p=$!; " +
                         "until grep -q \"Scene loaded: ReplayViewer\" " + log + " || ! kill -0 $p 2>/dev/null; do sleep 0.05; done; " +
                         "kill -" + signal + " $p; wait $p; echo $? >" + status;
    std::string line = "timeout 120 xvfb-run -a -n " + std::to_string(600 + getpid() % 300) +
                       " -s '-screen 0 1280x1024x24 -nolisten tcp' sh -c '" + script + "'";
    ASSERT_EQ(std::system(line.c_str()), 0) << signal << ": " << ReadAll(log);
    std::string out = ReadAll(log);
    EXPECT_EQ(ReadAll(status), "0\n") << signal << ": " << out;
    EXPECT_NE(out.find("Scene loaded: ReplayViewer"), std::string::npos) << out;
    EXPECT_NE(out.find("Stopped by a signal"), std::string::npos) << signal << ": " << out;
  }
}

}  // namespace
