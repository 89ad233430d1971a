// The window comes back as the player left it: full screen after F11 (at the desktop's size),
// a window again after Alt+Enter, at the size and place it had.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/core/log.h"
#include "platform/storage/prefs.h"
#include "platform/window/display_settings.h"
#include "support/game_process.h"
#include "support/log_watch.h"
#include "support/shell_script.h"

namespace {

// The runs share one data directory, so their order matters: the "leave" step stores the choice
// and the window's place, and the "back" step starts from them.
TEST(DisplayModeInAWindow, FullScreenAndTheWindowsSizeAndPlaceAreKeptBetweenRuns) {
  ASSERT_TRUE(OnPath("xvfb-run") && OnPath("xdotool")) << "bash scripts/setup installs xvfb and xdotool";
  TempDir dir;
  // The process id picks where the search for a free display number starts, from 100 to 499, so
  // parallel test processes seldom collide: pid 1234 starts at 134, and -a moves on if that is
  // taken.
  auto underXvfb = [&](const std::string& step) {
    return "xvfb-run -a -n " + std::to_string(100 + getpid() % 400) + " -s '-screen 0 1600x900x24 -nolisten tcp' sh " +
           JEXARO_SOURCE_DIR "/tests/platform/window/display_mode.sh " + JEXARO_BINARY + " " + dir.path() + " " + step;
  };
  // Reads a stored value through a fresh headless game on the same directory, so it sees what
  // outlived the windowed run. An answer without a value gives -1, which no check here expects.
  auto prefs = [&](const char* key) {
    GameProcess game({"--headless", "--automation", "--data-dir", dir.path(), "--scene", "Menu"});
    auto answer = game.Send({{"cmd", "prefs.get"}, {"key", key}});
    game.Send({{"cmd", "quit"}});
    game.Wait();
    return answer.value("value", -1);
  };

  ASSERT_EQ(RunScript(underXvfb("leave"), std::chrono::seconds(180)), 0) << ReadFile(dir.path() + "/game-leave.log");
  EXPECT_EQ(prefs("DisplayMode"), 1);
  EXPECT_EQ(prefs("WindowX"), 100);
  EXPECT_EQ(prefs("WindowY"), 80);
  EXPECT_EQ(prefs("WindowWidth"), 1000);
  EXPECT_EQ(prefs("WindowHeight"), 600);

  ASSERT_EQ(RunScript(underXvfb("back"), std::chrono::seconds(180)), 0) << ReadFile(dir.path() + "/game-back.log");
  std::string back = ReadFile(dir.path() + "/game-back.log");
  // 1600x900 is the virtual screen's size from underXvfb; the stored window is 1000x600, so this
  // line tells the two apart.
  EXPECT_NE(back.find("[info] Window 1600x900,"), std::string::npos) << "opened full screen, at the desktop's size\n" << back;
  EXPECT_EQ(prefs("DisplayMode"), 0) << "Alt+Enter chose the window";
  EXPECT_EQ(prefs("WindowWidth"), 1000) << "full screen left the window's size alone";
}

// Preferences are wiped before and after each test, so no test sees a choice or place left by
// another.
class DisplaySettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Prefs::DeleteAll();
    Log::SetEcho(false);
    logs.Start();
  }
  void TearDown() override {
    logs.Check();
    Prefs::DeleteAll();
  }
  LogWatch logs;
};

TEST_F(DisplaySettingsTest, TheChoiceTogglesAndCountsItsChangesAndNonsenseIsAWindow) {
  EXPECT_FALSE(DisplaySettings::FullScreen()) << "a first start opens a window";
  // Compared as a difference, so changes counted earlier in the process do not matter.
  int before = DisplaySettings::changes();
  DisplaySettings::ToggleFullScreen();
  EXPECT_TRUE(DisplaySettings::FullScreen());
  EXPECT_EQ(Prefs::GetInt("DisplayMode"), 1);
  DisplaySettings::ToggleFullScreen();
  EXPECT_EQ(Prefs::GetInt("DisplayMode"), 0);
  EXPECT_EQ(DisplaySettings::changes(), before + 2);
  Prefs::SetInt("DisplayMode", 7);
  EXPECT_FALSE(DisplaySettings::FullScreen());
}

TEST_F(DisplaySettingsTest, AStoredPlaceIsUsedOnlyWhenItIsAWindow) {
  EXPECT_FALSE(DisplaySettings::StoredPlace().known);
  // A negative x is a valid place and must come back unchanged.
  DisplaySettings::StorePlace(-20, 40, 900, 500);
  DisplaySettings::Place p = DisplaySettings::StoredPlace();
  ASSERT_TRUE(p.known);
  EXPECT_EQ(p.x, -20);
  EXPECT_EQ(p.y, 40);
  EXPECT_EQ(p.width, 900);
  EXPECT_EQ(p.height, 500);
  // Each case spoils one number: width 10, height 0, width 90000, x 50000. One is enough to reject
  // the whole place.
  struct Case {
    int x, y, w, h;
  } bad[] = {{0, 0, 10, 500}, {0, 0, 900, 0}, {0, 0, 90000, 500}, {50000, 0, 900, 500}};
  for (const Case& c : bad) {
    // Written key by key, past StorePlace, so the check made on reading is what gets tested.
    Prefs::SetInt("WindowX", c.x);
    Prefs::SetInt("WindowY", c.y);
    Prefs::SetInt("WindowWidth", c.w);
    Prefs::SetInt("WindowHeight", c.h);
    EXPECT_FALSE(DisplaySettings::StoredPlace().known) << c.w << "x" << c.h << " at " << c.x;
  }
}

}  // namespace
