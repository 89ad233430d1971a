// A kept replay played by the game executable on its own: off-screen frames with --headless
// and --screenshot, an H.264 clip with --video that ffprobe reads at the window size and the
// replay's length, and a damaged file refused with its reason.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/render/image_file.h"
#include "platform/replay/replay_file.h"
#include "support/game_process.h"

namespace {

// A file that cannot be opened gives an empty string, which then fails the caller's search.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Writes a small replay for each test and runs the game on it in a separate process under a
// virtual display.
class ReplayClipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so a missing tool is reported
    // once and clearly.
    ASSERT_EQ(std::system("command -v xvfb-run >/dev/null && command -v ffprobe >/dev/null"), 0)
        << "xvfb-run and ffprobe are needed (bash scripts/setup installs xvfb and ffmpeg)";
    // Two seconds of a red box driving down ramp 1's first stretch.
    ReplayRecording r;
    // 101 samples have 100 steps between them, so two seconds means 50 steps a second. Over those
    // steps the box moves 100 * 0.25 = 25 along z and sinks 100 * 0.04 = 4.
    r.sampleCount = 101;
    r.info = {{"ramp", "1"}, {"outcome", "cleared"}};
    ReplayTrack car{"C1", true, 0, {}, {}};
    car.look.push_back({MeshShape::Box, {0, 0.6f, 0}, Quaternion::identity(), Vector3::one(), {1.8f, 1.2f, 4}, {}, Color::red()});
    for (int k = 0; k < r.sampleCount; ++k) car.samples.push_back({{681, 2358.6f - 0.04f * k, 470 + 0.25f * k}, Quaternion::identity(), true});
    r.tracks.push_back(car);
    std::string error;
    ASSERT_TRUE(ReplayFile::Save(replay, r, error)) << error;
  }
  // Runs the game with `args` inside a virtual display; answers its exit status.
  int Game(const std::string& args) const {
    // The whole command is placed between single quotes below, so args and the folder path must
    // not contain one.
    std::string inner = "LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=detect_leaks=0 " + std::string(JEXARO_BINARY) + " --data-dir " +
                        dir.path() + " " + args + " >" + dir.path() + "/game.log 2>&1";
    // The display number depends on the process id, which keeps tests running side by side apart:
    // id 1234 gives 500 + 34 = 534, and the range is 500 to 899.
    std::string line = "timeout 240 xvfb-run -a -n " + std::to_string(500 + getpid() % 400) +
                       " -s '-screen 0 1280x1024x24 -nolisten tcp' sh -c '" + inner + "'";
    int status = std::system(line.c_str());
    // A shell that did not exit normally gives -1, which no expected status equals. If the 240
    // seconds run out, timeout itself exits with 124.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Probe(const std::string& clip) const {
    std::string out = dir.path() + "/probe.txt";
    std::system(("ffprobe -v error -select_streams v:0 -show_entries stream=codec_name,width,height,avg_frame_rate "
                 "-show_entries format=duration -of default=noprint_wrappers=1 " + clip + " >" + out + " 2>&1").c_str());
    return ReadAll(out);
  }
  TempDir dir;
  // Declared after dir because its initializer uses the folder's path; members are initialized in
  // this order.
  std::string replay = dir.path() + "/run.jxr";
};

// At the default quality the world is drawn at the window's size; at a lower one (the game's
// default, "Simple") it is drawn smaller and the clip is stretched back to the window's size.
TEST_F(ReplayClipTest, VideoWritesAnH264ClipOfTheReplayAtTheWindowSize) {
  for (const std::string quality : {"", " --quality 2"}) {
    std::string clip = dir.path() + "/clip.mp4";
    ASSERT_EQ(Game("--replay " + replay + " --video " + clip + " --fps 30 --window 320x240" + quality), 0)
        << quality << ReadAll(dir.path() + "/game.log");
    std::string probe = Probe(clip);
    EXPECT_NE(probe.find("codec_name=h264"), std::string::npos) << quality << probe;
    EXPECT_NE(probe.find("width=320"), std::string::npos) << quality << probe;
    EXPECT_NE(probe.find("height=240"), std::string::npos) << quality << probe;
    EXPECT_NE(probe.find("avg_frame_rate=30/1"), std::string::npos) << quality << probe;
    double duration = 0;
    auto at = probe.find("duration=");
    ASSERT_NE(at, std::string::npos) << probe;
    duration = std::stod(probe.substr(at + 9));
    EXPECT_NEAR(duration, 2.0, 0.1) << quality << ": the clip lasts as long as the replay";
    // Every frame the replay shows, each once and none of the live view around it: the 2 s at
    // 30 frames a second up to the last before the end, whose frame is the live view again. The
    // frames are read back one behind the drawing, so the last ones come after the run is over.
    std::string count = dir.path() + "/count.txt";
    std::system(("ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 " + clip +
                 " >" + count + " 2>&1").c_str());
    EXPECT_EQ(std::atoi(ReadAll(count).c_str()), 59) << quality << ReadAll(count);

    // The red box is in the clip's last picture, upright: above the picture's bottom edge.
    std::string shot = dir.path() + "/last.png";
    std::system(("ffmpeg -nostdin -v error -y -sseof -0.2 -i " + clip + " -frames:v 1 " + shot).c_str());
    Pixels px;
    ASSERT_TRUE(ImageFile::Load(shot, px)) << quality;
    long red = 0;
    for (std::size_t i = 0; i + 3 < px.rgba.size(); i += 4)
      red += px.rgba[i] > 150 && px.rgba[i + 1] < 80 && px.rgba[i + 2] < 80;
    EXPECT_GT(red, 200) << quality << ": the replayed red box is in the clip";
  }
}

TEST_F(ReplayClipTest, HeadlessScreenshotsShowTheReplayAndBadFilesAreRefused) {
  std::string shot = dir.path() + "/shot.png";
  ASSERT_EQ(Game("--replay " + replay + " --headless --frames 30 --screenshot " + shot + " --window 320x240"), 0)
      << ReadAll(dir.path() + "/game.log");
  Pixels px;
  ASSERT_TRUE(ImageFile::Load(shot, px));
  EXPECT_EQ(px.width, 320);
  // Counts clearly red pixels, four bytes each. The picture has 320 * 240 = 76800 pixels, so 200
  // asks for a small visible patch and leaves room for shading.
  long red = 0;
  for (std::size_t i = 0; i + 3 < px.rgba.size(); i += 4)
    red += px.rgba[i] > 150 && px.rgba[i + 1] < 80 && px.rgba[i + 2] < 80;
  EXPECT_GT(red, 200) << "the replayed red box is in the picture";

  // Keeps the first 40 bytes of the good replay, so the file begins correctly and ends too early.
  std::ofstream(dir.path() + "/cut.jxr") << ReadAll(replay).substr(0, 40);
  EXPECT_EQ(Game("--replay " + dir.path() + "/cut.jxr --headless --frames 5"), 2);
  EXPECT_NE(ReadAll(dir.path() + "/game.log").find("cannot play the replay: " + dir.path() + "/cut.jxr: the file is cut short"),
            std::string::npos)
      << ReadAll(dir.path() + "/game.log");
}

}  // namespace
