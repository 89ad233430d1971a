// The real game executable in a window, under a virtual X display with Mesa's software
// renderer: it draws a scene worth looking at, saves screenshots, and a click on a drawn button
// reaches the button's action.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "platform/render/image_file.h"
#include "support/game_process.h"
#include "support/shell_script.h"

namespace {

class WindowedGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(OnPath("xvfb-run")) << "xvfb-run is missing: the windowed tests need a virtual X display (bash scripts/setup installs xvfb and xauth)";
    ASSERT_TRUE(OnPath("xauth")) << "xauth is missing (bash scripts/setup installs it)";
  }
  // A shell line that runs `inner` inside its own virtual display. Parallel test processes start
  // their search for a free display number at different places.
  std::string UnderXvfb(const std::string& inner) const {
    return "xvfb-run -a -n " + std::to_string(100 + getpid() % 400) + " -s '-screen 0 1920x1080x24 -nolisten tcp' sh -c '" + inner + "'";
  }
  // Mesa's driver keeps allocations to the end that the leak checker would count as ours.
  std::string Game(const std::string& args) const {
    return "LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=detect_leaks=0 " + std::string(JEXARO_BINARY) + " --data-dir " + dir.path() + " " + args;
  }
  std::string Log() const { return ReadFile(dir.path() + "/game.log"); }
  TempDir dir;
};

struct Picture {
  std::size_t colours = 0;
  double commonest = 0;  // share of the pixels in the most common colour
};

Picture Examine(const Pixels& px) {
  std::map<uint32_t, std::size_t> counts;
  for (std::size_t i = 0; i + 3 < px.rgba.size(); i += 4)
    ++counts[uint32_t(px.rgba[i]) << 16 | uint32_t(px.rgba[i + 1]) << 8 | px.rgba[i + 2]];
  std::size_t top = 0;
  for (auto& [_, n] : counts) top = std::max(top, n);
  return {counts.size(), double(top) / double(px.width * px.height)};
}

TEST_F(WindowedGameTest, ScreenshotShowsTheRenderedSceneAtEachSize) {
  // The player's choices that the front end stores before a run opens.
  {
    GameProcess setup({"--headless", "--automation", "--data-dir", dir.path(), "--scene", "RenderDemo"});
    for (const char* key : {"IsTutorialDone", "SelectedChar", "SelectedRamp", "TotalRampsUnlocked", "VehicleClassSelected",
                            "CharToInstPos"})
      ASSERT_EQ(setup.Send({{"cmd", "prefs.set"}, {"key", key}, {"int", 1}})["ok"], true);
    setup.Send({{"cmd", "quit"}});
    ASSERT_EQ(setup.Wait(), 0);
  }
  struct Case {
    const char* scene;
    const char* window;
    int width, height;
    double commonestBelow;  // the gameplay scene opens on a wide, evenly lit deck
    int frames;             // ... once its loading overlay has gone
  };
  for (const Case& c : {Case{"GamePlay", "1280x720", 1280, 720, 0.8, 120}, Case{"RenderDemo", "1280x720", 1280, 720, 0.6, 30},
                        Case{"RenderDemo", "854x480", 854, 480, 0.6, 30}}) {
    SCOPED_TRACE(std::string(c.scene) + " " + c.window);
    std::string shot = dir.path() + "/shot.png";
    std::string run = Game(std::string("--scene ") + c.scene + " --window " + c.window + " --frames " + std::to_string(c.frames) + " --screenshot " + shot) + " >" +
                      dir.path() + "/game.log 2>&1";
    ASSERT_EQ(RunScript(UnderXvfb(run), std::chrono::seconds(180)), 0) << Log();
    Pixels px;
    ASSERT_TRUE(ImageFile::Load(shot, px)) << Log();
    EXPECT_EQ(px.width, c.width);
    EXPECT_EQ(px.height, c.height);
    // Lit shapes, fog, text and widgets make hundreds of colours; no colour fills the picture.
    Picture p = Examine(px);
    EXPECT_GT(p.colours, 500u);
    EXPECT_LT(p.commonest, c.commonestBelow);
    std::remove(shot.c_str());
  }
}

TEST_F(WindowedGameTest, ClickOnADrawnButtonReachesItsAction) {
  ASSERT_TRUE(OnPath("xdotool")) << "xdotool is missing: it clicks in the virtual display (bash scripts/setup installs it)";
  // The demo's "QuitButton" is drawn 770 px from the left, 645 px from the top of a 1280x720
  // window; its action logs the press and quits. Clicks repeat until the window has drawn it.
  std::string inner = Game("--scene RenderDemo --frames 20000") + " >" + dir.path() +
                      "/game.log 2>&1 & pid=$!; "
                      "for i in $(seq 1 200); do "
                      "  kill -0 $pid 2>/dev/null || break; "
                      "  w=$(xdotool search --onlyvisible --name ^Jexaro$ 2>/dev/null | head -n 1); "
                      "  [ -n \"$w\" ] && xdotool mousemove --window $w 770 645 click 1 >/dev/null 2>&1; "
                      "  sleep 0.3; "
                      "done; wait $pid";
  ASSERT_EQ(RunScript(UnderXvfb(inner), std::chrono::seconds(180)), 0) << Log();
  std::string log = Log();
  EXPECT_NE(log.find("RenderDemo: QuitButton pressed"), std::string::npos) << log;
}

TEST_F(WindowedGameTest, APlayedWindowKeepsToTheDisplaysFrameRate) {
  // Two seconds of play on the lightest screen once it shows, then a stop signal; the game sums
  // up its run.
  const std::string log = dir.path() + "/game.log";
  std::string inner = Game("--scene Menu") + " >" + log + " 2>&1 & pid=$!; "
                      "for i in $(seq 1 600); do grep -q \"Scene loaded: Menu\" " + log + " && break; sleep 0.1; done; "
                      "sleep 2; kill -TERM $pid; wait $pid";
  ASSERT_EQ(RunScript(UnderXvfb(inner), std::chrono::seconds(120)), 0) << Log();
  std::string text = Log();
  int frames = 0;
  double seconds = 0;
  auto at = text.find("Window run: ");
  ASSERT_NE(at, std::string::npos) << text;
  ASSERT_EQ(std::sscanf(text.c_str() + at, "Window run: %d frames in %lf s", &frames, &seconds), 2) << text;
  ASSERT_GE(seconds, 1.9) << text;
  // The virtual display has no vsync; the game holds itself to 60 frames a second there.
  EXPECT_LE(frames / seconds, 63.0) << text;
  // It drew at all: a loaded machine with software GL may manage only a few frames a second.
  EXPECT_GT(frames, 2) << text;
}

TEST_F(WindowedGameTest, WithoutADisplayItSaysSoAndFails) {
  std::string run = "env -u DISPLAY -u WAYLAND_DISPLAY " + Game("--scene RenderDemo --frames 5") + " >" + dir.path() + "/game.log 2>&1";
  int status = RunScript(run, std::chrono::seconds(60));
  EXPECT_NE(status, 0);
  EXPECT_NE(status, -2) << "it hung";
  std::string log = Log();
  EXPECT_NE(log.find("--headless"), std::string::npos) << log;
  EXPECT_NE(log.find("xvfb-run"), std::string::npos) << log;
}

}  // namespace
