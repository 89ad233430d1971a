// The run's pause menu on the classic page: both variants, every road out, and results screens
// opening over it.
#include <gtest/gtest.h>

#include "platform/core/input.h"
#include "results_fixture.h"
#include "run/pause_g_handler.h"

namespace results_test {
namespace {

// `PauseGHandler` sits on the same object as `LevelComplete`. It has a driving and an on-foot
// variant that share one page but hide different controls and show different resume buttons.
class PauseMenuTest : public ResultsFixture {
 protected:
  // The base `SetUp` must run first, because it loads the scene that holds the menu and both
  // control objects. The controls are then wired by hand.
  void SetUp() override {
    ResultsFixture::SetUp();
    menu = LevelComplete::obj->GetComponent<PauseGHandler>();
    ASSERT_NE(menu, nullptr);
    menu->control = Obj("MobileControls");
    menu->CharControl = Obj("CharacterControls");
  }
  // Belongs to the loaded scene, so it must be fetched again after a reload.
  PauseGHandler* menu = nullptr;
};

// The driving variant sets the time scale to 0 and hides `control`. Its resume button must undo
// both and hide itself again.
TEST_F(PauseMenuTest, DrivingPauseStopsTimeAndResumeRestoresTheControls) {
  EXPECT_FALSE(Visible(menu->Controlresume));
  EXPECT_FALSE(Visible(menu->CharControlResume));
  menu->ButtonActions("Pause");
  EXPECT_TRUE(Visible(menu->pauseObj));
  EXPECT_FALSE(Visible(menu->control));
  EXPECT_TRUE(Visible(menu->Controlresume));
  EXPECT_FALSE(Visible(menu->CharControlResume));
  EXPECT_EQ(Time::timeScale, 0);
  Press("PauseResume");  // the driving variant's resume button
  EXPECT_FALSE(Visible(menu->pauseObj));
  EXPECT_TRUE(Visible(menu->control));
  EXPECT_FALSE(Visible(menu->Controlresume));
  EXPECT_EQ(Time::timeScale, 1);
}

TEST_F(PauseMenuTest, OnFootPauseOnlyCoversTheScreen) {
  // 0.5 is neither the paused 0 nor the normal 1, so a variant that wrote either value would be
  // noticed.
  Time::timeScale = 0.5f;  // whatever it was, the on-foot variant leaves it
  menu->ButtonActions("CharPause");
  EXPECT_TRUE(Visible(menu->pauseObj));
  EXPECT_FALSE(Visible(menu->CharControl));
  EXPECT_TRUE(Visible(menu->CharControlResume));
  EXPECT_FALSE(Visible(menu->Controlresume));
  EXPECT_EQ(Time::timeScale, 0.5f);
  Press("Charresume");
  EXPECT_FALSE(Visible(menu->pauseObj));
  EXPECT_TRUE(Visible(menu->CharControl));
  EXPECT_FALSE(Visible(menu->CharControlResume));
  EXPECT_EQ(Time::timeScale, 0.5f);
  // Nothing in the on-foot road restores the scale, so the test puts back the normal one itself.
  Time::timeScale = 1;
}

TEST_F(PauseMenuTest, MoreGamesRunsTimeAgainUnderTheOpenPage) {
  menu->ButtonActions("Pause");
  menu->ButtonActions("moregames");
  EXPECT_EQ(Time::timeScale, 1);
  EXPECT_TRUE(Visible(menu->pauseObj));
}

TEST_F(PauseMenuTest, EveryWayOutRunsTimeBeforeTheSceneLoads) {
  const struct {
    const char* button;
    const char* scene;
  } cases[] = {{"restart", "GamePlay"}, {"home", "Menu"}, {"homemultiplayer", "Menu"}};
  for (auto c : cases) {
    SCOPED_TRACE(c.button);
    // Each road leaves for another scene, so the results scene is loaded again, and `menu` is
    // looked up anew because the old pointer belonged to the scene before.
    SceneManager::LoadScene(kScene);
    Engine::Get().Step(2);
    menu = LevelComplete::obj->GetComponent<PauseGHandler>();
    Prefs::SetInt("IsPlayingMultiPlayerMode", 1);
    menu->ButtonActions("Pause");
    ASSERT_EQ(Time::timeScale, 0);
    menu->ButtonActions(c.button);
    // Checked before the frame that switches scenes: the way out itself has to restart time, or
    // the next scene would begin frozen.
    EXPECT_EQ(Time::timeScale, 1);
    EXPECT_EQ(SceneAfterFrame(), c.scene);
    // Only `homemultiplayer` clears the mode flag; `restart` and `home` leave it at 1.
    EXPECT_EQ(Prefs::GetInt("IsPlayingMultiPlayerMode"), std::string(c.button) == "homemultiplayer" ? 0 : 1);
  }
}

// Closing the menu this way is not an ordinary resume: time runs again, but `control` stays hidden
// under the results page.
TEST_F(PauseMenuTest, AResultsScreenOverThePausedRunClosesTheMenuAndRunsTime) {
  menu->ButtonActions("Pause");
  NewLfManager::inst->ShowLF();
  EXPECT_FALSE(Visible(menu->pauseObj));
  EXPECT_FALSE(Visible(menu->Controlresume));
  EXPECT_EQ(Time::timeScale, 1);
  EXPECT_FALSE(Visible(menu->control)) << "the results screen keeps the driving controls away";
}

TEST_F(PauseMenuTest, TheBackKeyClosesTheOnFootVariantWithItsOwnResume) {
  menu->ButtonActions("CharPause");
  // The key is held for one frame and released for the next, so that the menu sees a single press.
  Input::SetKey("Escape", true);
  Engine::Get().Step(1);
  Input::SetKey("Escape", false);
  Engine::Get().Step(1);
  EXPECT_FALSE(Visible(menu->pauseObj));
  // The driving resume would bring back `control` instead, so the visible on-foot controls show
  // which variant was closed.
  EXPECT_TRUE(Visible(menu->CharControl));
}

}  // namespace
}  // namespace results_test
