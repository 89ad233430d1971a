/*
 * Drives the page that ends a run: opening it pays the run's stunt cash into the stored balance,
 * shows the figures and counts the opening, and its buttons then replay the scene or leave it. The
 * fixture supplies the scene and presses buttons by name. The page, the store and some static
 * flags share state, so tests write a value first, act, and read it back. A button asks for a
 * scene and the load follows on an engine step, so scene checks come after a frame, while flags
 * and cash are checked at once.
 */
#include "results/level_complete.h"

#include <gtest/gtest.h>

#include <string>

#include "game_state/game_manager.h"
#include "platform/core/registry.h"
#include "results_fixture.h"

namespace results_test {
namespace {

class LevelCompleteTest : public ResultsFixture {
 protected:
  // Looked up on every call, since a reload or a fixture restart replaces the page and a kept
  // reference would outlive it.
  LevelComplete& page() { return *LevelComplete::obj; }
};

TEST_F(LevelCompleteTest, StartsHiddenAndLiftsTheLoadingCoverAfterASecond) {
  EXPECT_FALSE(Visible(page().LCPage));
  EXPECT_TRUE(Visible(page().loading));
  EXPECT_EQ(page().bgmusic.get(), Obj("BGMusic"));
  EXPECT_EQ(page().playcanvas.get(), Obj("Kerrow_Canvas"));
  Engine::Get().Advance(1.0);
  EXPECT_FALSE(Visible(page().loading));
}

// Paid once per opening, not once per run: the three cases open the same page again, and the last
// one makes 35 + 150 = 185.
TEST_F(LevelCompleteTest, OpeningThePagePaysTheStuntCashOnce) {
  const struct {
    int stuntCash;
    int balanceBefore;
  } cases[] = {{800, 0}, {200, 1000}, {150, 35}};
  for (const auto& c : cases) {
    Prefs::SetInt("VudozUdopAvailCash", c.balanceBefore);
    page().earnedStuntCash = c.stuntCash;
    page().ShowLCPage();
    EXPECT_EQ(Cash(), c.balanceBefore + c.stuntCash);
    EXPECT_EQ(page().bonuscash->text, std::to_string(c.stuntCash));
    EXPECT_EQ(page().availablecash->text, std::to_string(c.balanceBefore + c.stuntCash));
    EXPECT_TRUE(Visible(page().LCPage));
  }
}

TEST_F(LevelCompleteTest, TheRunStartsWithEightHundredStuntCash) {
  EXPECT_EQ(page().earnedStuntCash, 800);
}

TEST_F(LevelCompleteTest, OpeningThePageSilencesTheRun) {
  GameObject* carSounds = GameObject::Create("All Audio Sources");
  LevelComplete::playercarsounds = carSounds;
  page().ShowLCPage();
  EXPECT_FALSE(Visible("BGMusic"));
  EXPECT_FALSE(carSounds->activeSelf());
  EXPECT_FALSE(Visible("MobileControls"));

  LevelComplete::playercarsounds = nullptr;  // no vehicle handed over: nothing to silence
  page().ShowLCPage();
  EXPECT_FALSE(Log::Contains("Error", logMark));
}

TEST_F(LevelCompleteTest, EveryPageOpenedIsCounted) {
  EXPECT_FALSE(Prefs::HasKey("StuntUltraCOunt"));
  EXPECT_EQ(page().GetLCCount(), 0);
  EXPECT_TRUE(Prefs::HasKey("StuntUltraCOunt")) << "the first read creates the key";
  for (int opened = 1; opened <= 3; ++opened) {
    page().ShowLCPage();
    EXPECT_EQ(Prefs::GetInt("StuntUltraCOunt"), opened);
  }
}

TEST_F(LevelCompleteTest, NextAndRetryReplayTheSceneWithoutPaying) {
  for (const char* button : {"Next", "Retry"}) {
    // Each button gets a fresh scene, because the previous one has already caused a reload.
    TearDown();
    SetUp();
    page().ShowLCPage();
    GameManager::replay = true;
    EnterStartStunts::startedstunts = true;
    int cash = Cash();
    // The replay loads the scene that is already active, so its name alone proves nothing; one
    // more history entry does. The cash is read after ShowLCPage has paid, so the comparison
    // covers the button alone.
    std::size_t loads = SceneManager::History().size();
    Press(button);
    EXPECT_FALSE(GameManager::replay) << button;
    EXPECT_FALSE(EnterStartStunts::startedstunts) << button << ": the next run arms the standstill check anew";
    Engine::Get().Step(1);
    EXPECT_EQ(SceneManager::History().size(), loads + 1) << button;
    EXPECT_EQ(SceneManager::ActiveSceneName(), kScene) << button;
    EXPECT_EQ(Cash(), cash) << button;
  }
}

TEST_F(LevelCompleteTest, ThePromptsCloseAndReplayTheScene) {
  for (const char* button : {"ShareOnPopup", "ShareClose", "RateOnPopup", "RateClose"}) {
    TearDown();
    SetUp();
    // Both prompts are open before each press, which shows that any of the four buttons closes
    // both.
    page().sharepopup->SetActive(true);
    page().ratepopup->SetActive(true);
    std::size_t loads = SceneManager::History().size();
    Press(button);
    EXPECT_FALSE(Visible(page().sharepopup)) << button;
    EXPECT_FALSE(Visible(page().ratepopup)) << button;
    Engine::Get().Step(1);
    EXPECT_EQ(SceneManager::History().size(), loads + 1) << button;
  }
}

TEST_F(LevelCompleteTest, PauseTogglesTheClock) {
  EXPECT_FALSE(Visible(page().pausebtn)) << "the run shows it when the player gets in";
  page().pausebtn->SetActive(true);
  Press("PauseBtn");
  EXPECT_TRUE(Visible(page().pausePage));
  EXPECT_EQ(Time::timeScale, 0);
  // The pause handler is a toggle: a second call closes the page and puts the time scale back to
  // 1.
  page().OnPauseClick();
  EXPECT_FALSE(Visible(page().pausePage));
  EXPECT_EQ(Time::timeScale, 1);

  Press("PauseBtn");
  Press("PauseResume");
  EXPECT_FALSE(Visible(page().pausePage));
  EXPECT_EQ(Time::timeScale, 1);
}

// The time scale is global and outlives the scene, so leaving with 0 would freeze the menu.
TEST_F(LevelCompleteTest, HomeFromThePausedGameResumesTimeBeforeLeaving) {
  page().pausebtn->SetActive(true);
  EnterStartStunts::startedstunts = true;
  Press("PauseBtn");
  Press("PauseHome");
  EXPECT_EQ(Time::timeScale, 1);
  EXPECT_FALSE(EnterStartStunts::startedstunts);
  EXPECT_FALSE(Visible("MobileControls"));
  EXPECT_FALSE(Visible(page().pausePage));
  EXPECT_TRUE(Visible(page().loading));
  EXPECT_EQ(SceneAfterFrame(), "Menu");
}

TEST_F(LevelCompleteTest, RetryFromThePausePageRestartsTheRunningScene) {
  page().pausebtn->SetActive(true);
  Press("PauseBtn");
  std::size_t loads = SceneManager::History().size();
  Press("PauseRetry");
  EXPECT_EQ(Time::timeScale, 1);
  EXPECT_EQ(SceneAfterFrame(), kScene);
  EXPECT_EQ(SceneManager::History().size(), loads + 1);
}

TEST_F(LevelCompleteTest, TheRampButtonLeavesForTheRampScreen) {
  page().ShowLCPage();
  Press("RampSelect");
  EXPECT_EQ(SceneAfterFrame(), "SelectRamp");
}

// The press sets _isplayeed; when focus returns, the button then stays off and the label catches
// up with the store within 0.6 s. Opening the page ends that state, so the same focus event leaves
// the button usable.
TEST_F(LevelCompleteTest, AUsedDoubleRewardStaysOffAfterTheVideo) {
  Prefs::SetInt("VudozUdopAvailCash", 100);
  page().ShowLCPage();
  Press("DoubleRewardBtn");
  EXPECT_TRUE(page()._isplayeed);
  Engine::Get().SendApplicationFocus(false);
  Prefs::SetInt("VudozUdopAvailCash", 5000);  // paid while the video ran
  Engine::Get().SendApplicationFocus(true);
  EXPECT_FALSE(page().doublereward->interactable);
  Engine::Get().Advance(0.6);
  EXPECT_EQ(page().availablecash->text, "5000");

  page().ShowLCPage();  // a new page makes it available again
  Engine::Get().SendApplicationFocus(true);
  EXPECT_TRUE(page().doublereward->interactable);
}

// At 0.9 s the count has not begun; at 1.9 s it has reached 7, padded to two digits.
TEST_F(LevelCompleteTest, TheDamageCountsUpToItsPercentage) {
  page()._damagepercentage = 7;
  page().ShowLCPage();
  Engine::Get().Advance(0.9);
  EXPECT_EQ(page().damage->text, "00%") << "the count starts a second after the page opens";
  Engine::Get().Advance(1.0);
  EXPECT_EQ(page().damage->text, "07%");
}

// The page pays the stunt cash alone; its staged reveal shows that figure again and the
// balance, never a bonus the page did not pay.
TEST_F(LevelCompleteTest, TheStagedRevealShowsOnlyWhatThePagePaid) {
  // ShowLCPage pays 321 + 640 = 961. The reveal must leave the balance there; paying again would
  // show 1601.
  page().earnedStuntCash = 640;
  Prefs::SetInt("VudozUdopAvailCash", 321);
  page().ShowLCPage();
  // The width starts at 0 so that the final check proves the reveal has brought the buttons to
  // full size.
  page().nxtbtns->transform.localScale = {0, 1, 1};
  ASSERT_TRUE(Registry::Call("LevelComplete.ShowLCButtons", {}).ok);
  Engine::Get().Advance(1.05);
  EXPECT_EQ(page().bonuscash->text, "640");
  EXPECT_EQ(page().availablecash->text, "961");
  EXPECT_FALSE(page().damagecash) << "no damage cash is paid, so none is shown";
  EXPECT_FALSE(page().totalcash);
  Engine::Get().Advance(1.7);
  EXPECT_FLOAT_EQ(page().nxtbtns->transform.localScale.x, 1);
}

TEST_F(LevelCompleteTest, AScreenshotShowsInItsSlot) {
  page().SetScreenShot("screenshot.jpg");
  EXPECT_EQ(page().screenshot->sprite, "screenshot.jpg");
}

TEST_F(LevelCompleteTest, ToolsReachThePageByName) {
  // Names resolve to the live page, so the figure set by name is the one the page pays: 640 on an
  // empty balance.
  ASSERT_TRUE(Registry::Set("LevelComplete.earnedStuntCash", Value(640)).ok);
  ASSERT_TRUE(Registry::Call("LevelComplete.ShowLCPage", {}).ok);
  EXPECT_EQ(Cash(), 640);
  EXPECT_EQ(Registry::Call("LevelComplete.GetLCCount", {}).value.AsInt(), 1);
  EXPECT_FALSE(Registry::Get("LevelComplete.obj").value.IsNull());
}

}  // namespace
}  // namespace results_test
