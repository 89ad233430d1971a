// The main menu, its daily bonus and its settings page, built by the real menu builder.
#include "platform/audio/audio_source.h"
#include "scenes/char_selection_scene.h"
#include "scenes/select_ramp_scene.h"
#include <chrono>
#include <string>

#include "front_end/daily_bonus_manager.h"
#include "front_end/menu.h"
#include "front_end/front_end_data.h"
#include "front_end_fixture.h"
#include "platform/core/scene.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "scenes/menu_scene.h"
#include "services/date_time.h"

namespace front_end_test {
namespace {

// Prefs stands in for what earlier sessions left behind. A test seeds it, opens the menu through
// the real builder, presses buttons by name and reads the outcome from Prefs, visible objects,
// cash, toasts and the active scene. Seeding mostly comes before OpenMenu, because quality,
// welcome and bonus are decided while the menu opens; flags read at the press may follow it. The
// bonus tests hang on the gap between the stored CurrentTime and the wall clock, so they shift one
// or the other and must put the clock back.
class MenuTest : public FrontEndFixture {
 protected:
  static void OpenMenu() { Open("MenuScreen", BuildMenuScene); }
  // A returning player whose bonus opened `secondsAgo` seconds before now.
  static void LastBonusOpened(double secondsAgo, int day) {
    // Without this flag the welcome popup would come first and hold the bonus back until its OK is
    // pressed.
    Prefs::SetInt("isWelcomeShown", 1);
    Prefs::SetInt("CurrentDay", day);
    // The time is stored as text that DateTime::Parse can read back. A negative `secondsAgo` gives
    // a time in the future: -86400 stores this hour tomorrow, which is how a clock set back looks
    // to the menu.
    Prefs::SetString("CurrentTime", DateTime::Now().AddSeconds(-secondsAgo).ToString());
  }
};

TEST_F(MenuTest, AFreshInstallCreatesTheLevelsAndAppliesQualityTwoAndFullSound) {
  // Both start values differ from the expected 2 and 1.0, so the checks pass only if opening the
  // menu really applied the defaults.
  QualitySettings::SetQualityLevel(5);
  AudioListener::volume = 0.3f;
  OpenMenu();
  EXPECT_EQ(Prefs::GetInt("CurrentQualityLevel"), 2);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("CurrentSoundLevel"), 1.0f);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
  EXPECT_FLOAT_EQ(AudioListener::volume, 1.0f);
  // The fallback of -1 tells a missing key from a 0 the menu wrote.
  EXPECT_EQ(Prefs::GetInt("IsPlayingMultiPlayerMode", -1), 0);
}

TEST_F(MenuTest, AStoredQualityTheGameNeverWritesLeavesTheRendererAlone) {
  Prefs::SetInt("CurrentQualityLevel", 1);
  // The three candidates are kept apart: 1 is stored, 2 is the fresh-install default and 5 is what
  // the renderer has. Only leaving the renderer untouched ends at 5.
  QualitySettings::SetQualityLevel(5);
  OpenMenu();
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 5);
  EXPECT_EQ(Prefs::GetInt("CurrentQualityLevel"), 1);
}

TEST_F(MenuTest, TheCashGiftPaysOnceAndStaysAwayOnLaterVisits) {
  OpenMenu();
  ASSERT_TRUE(Visible("PopCoins"));
  Press("popcoinsclose");
  EXPECT_EQ(Cash(), 1000);
  EXPECT_FALSE(Visible("PopCoins"));
  // Prefs are not cleared between the two visits, so this one sees the gift as already paid.
  OpenMenu();
  EXPECT_FALSE(Visible("PopCoins"));
  EXPECT_EQ(Cash(), 1000);
}

TEST_F(MenuTest, MultiplayerBeforeTheTutorialOnlyShowsTheToast) {
  AddServices();
  OpenMenu();
  // Set after the menu is open, so the refusal shows that the flag is read when the button is
  // pressed and not when the menu is built.
  Prefs::SetInt("IsTutorialDone", 0);
  Press("MultiPlayer");
  // Comparing the whole list also proves that exactly one toast was shown.
  EXPECT_EQ(Toast::Since(0), std::vector<std::string>{"Complete Tutorial to unlock MultiPlayer"});
  EXPECT_EQ(Prefs::GetInt("IsPlayingMultiPlayerMode"), 0);
  EXPECT_EQ(SceneAfterFrames(), "MenuScreen");
  EXPECT_FALSE(Visible("Loading"));
}

TEST_F(MenuTest, MultiplayerAfterTheTutorialMarksTheRaceBeforeTheLobbyLoads) {
  OpenMenu();
  Prefs::SetInt("IsTutorialDone", 1);
  // -1 means the lobby never loaded. The callback copies the flag at the moment of loading, so a
  // flag written too late would be caught as the 0 that opening the menu left.
  int seenFlag = -1;
  SceneManager::AddSceneLoaded([&](Scene& s) {
    if (s.name() == "LaunchMultiplayer") seenFlag = Prefs::GetInt("IsPlayingMultiPlayerMode");
  });
  Press("MultiPlayer");
  EXPECT_EQ(SceneAfterFrames(), "LaunchMultiplayer");
  EXPECT_EQ(seenFlag, 1);
  EXPECT_EQ(DesignEvents(), std::vector<std::string>{"MULTIPLAYER:clikcedMultiplayer"});
}

TEST_F(MenuTest, PlayCoversTheMenuAndOpensTheCharacterScreenAfterATenthOfASecond) {
  OpenMenu();
  Press("OnPlayClick");
  EXPECT_TRUE(Visible("Loading"));
  EXPECT_FALSE(Visible("MainPage"));
  // Two frames are too short for the delay, so the loading cover gets drawn before the scene
  // changes; the 0.12 s that follow carry it past the tenth of a second.
  EXPECT_EQ(SceneAfterFrames(2), "MenuScreen");
  Engine::Get().Advance(0.12);
  EXPECT_EQ(SceneManager::ActiveSceneName(), "CharSelection");
}

TEST_F(MenuTest, TheFirstVisitWaitsForTheWelcomeWhoseOkPaysAThousandAndOpensDayOne) {
  AddServices();
  OpenMenu();
  EXPECT_TRUE(Visible("WelcomePopup"));
  EXPECT_FALSE(Visible("DailyBonusPopup"));
  // The count of days must not begin behind the welcome; day and time are written when its OK
  // opens the bonus.
  EXPECT_FALSE(Prefs::HasKey("CurrentDay"));
  Press("WelcomeOk");
  EXPECT_FALSE(Visible("WelcomePopup"));
  EXPECT_TRUE(Visible("DailyBonusPopup"));
  EXPECT_EQ(Cash(), 1000);
  EXPECT_EQ(Prefs::GetInt("CurrentDay"), 1);
  EXPECT_TRUE(DateTime::Parse(Prefs::GetString("CurrentTime")).has_value());
  // The day buttons do not accept a press as soon as the popup shows. Tests that press one advance
  // 0.55 s first.
  EXPECT_FALSE(Pressable("Day1"));
  Engine::Get().Advance(0.55);
  EXPECT_TRUE(Pressable("Day1"));
  EXPECT_FALSE(Pressable("Day2"));
  Press("Day1");
  // The table counts from 0, so day 1 is entry 0: 1000 from the welcome plus 200 makes 1200.
  EXPECT_EQ(Cash(), 1000 + FrontEndData::DailyCoins()[0]);
  EXPECT_EQ(Toast::Since(0).back(), std::to_string(FrontEndData::DailyCoins()[0]) + " Cash Added Successfully");
  EXPECT_FALSE(Visible("DailyBonusPopup"));
  // The next visit on the same day opens nothing and pays nothing.
  OpenMenu();
  EXPECT_FALSE(Visible("WelcomePopup"));
  EXPECT_FALSE(Visible("DailyBonusPopup"));
}

TEST_F(MenuTest, TheBonusOpensOnlyAfterAFullDayAndNeverForAClockSetBack) {
  // The limit is 86400 s. 23 h 59 min is 86340 s, one minute short. For the clock set back, the
  // stored time lies ahead and the elapsed time is about -86400 s, which must not count as a day
  // gone by.
  struct Case {
    const char* what;
    double secondsAgo;
    bool opens;
  } cases[] = {{"23 h 59 min", 23 * 3600 + 59 * 60, false},
               {"24 h", 24 * 3600, true},
               {"three days", 3 * 86400, true},
               {"clock set back a day", -86400, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts clean; otherwise the day and time written by a bonus that opened would leak
    // into the next case.
    Prefs::DeleteAll();
    LastBonusOpened(c.secondsAgo, 3);
    OpenMenu();
    EXPECT_EQ(Visible("DailyBonusPopup"), c.opens);
    // A visit advances the day by one however long the absence: three days away still lead from
    // day 3 to day 4, not to 6.
    EXPECT_EQ(Prefs::GetInt("CurrentDay"), c.opens ? 4 : 3);
    EXPECT_TRUE(Visible("MainPage"));
  }
}

TEST_F(MenuTest, MovingTheWallClockADayOnOpensTheNextDay) {
  LastBonusOpened(60, 1);
  OpenMenu();
  EXPECT_FALSE(Visible("DailyBonusPopup"));
  // The stored time is now about 86460 s old, 60 from the seed and 86400 from the offset. Opening
  // the bonus stores the shifted time, so once the offset is gone that time lies a day ahead and
  // the bonus stays closed.
  WallClock::SetOffset(86400);
  OpenMenu();
  EXPECT_TRUE(Visible("DailyBonusPopup"));
  EXPECT_EQ(Prefs::GetInt("CurrentDay"), 2);
  // Back to the real date: the bonus just paid does not open again.
  WallClock::SetOffset(0);
  OpenMenu();
  EXPECT_FALSE(Visible("DailyBonusPopup"));
}

TEST_F(MenuTest, DayNineOffersTheSeventhButtonAndPaysTheSeventhAmount) {
  AddServices();
  // Twenty-five hours is safely past the limit, so stored day 8 becomes day 9. The day keeps
  // counting, while the button and the amount stop at the seventh.
  LastBonusOpened(25 * 3600, 8);
  OpenMenu();
  Engine::Get().Advance(0.55);
  EXPECT_EQ(Prefs::GetInt("CurrentDay"), 9);
  EXPECT_TRUE(Pressable("Day7"));
  EXPECT_FALSE(Pressable("Day1"));
  Press("Day7");
  EXPECT_EQ(Cash(), FrontEndData::DailyCoins()[6]);
}

// The seven amounts of the bonus, day by day; from day 7 on the seventh amount.
TEST_F(MenuTest, EachDayOffersItsOwnButtonAndPaysItsAmount) {
  AddServices();
  // The amounts are written out here and not taken from FrontEndData, so a changed table makes the
  // test fail.
  const struct {
    int day, button, amount;
  } days[] = {{1, 1, 200}, {2, 2, 400}, {3, 3, 600}, {4, 4, 800}, {5, 5, 1000},
              {6, 6, 1500}, {7, 7, 2500}, {8, 7, 2500}, {12, 7, 2500}};
  for (const auto& d : days) {
    SCOPED_TRACE("day " + std::to_string(d.day));
    Prefs::DeleteAll();
    // The day before is stored and the visit moves it on by one: the first row stores day 0 and
    // opens day 1, the last stores 11 and opens day 12.
    LastBonusOpened(25 * 3600, d.day - 1);
    OpenMenu();
    Engine::Get().Advance(0.55);
    EXPECT_EQ(Prefs::GetInt("CurrentDay"), d.day);
    // Of the seven buttons only the one for the day may be pressed, so an earlier or later amount
    // cannot be collected.
    for (int b = 1; b <= 7; ++b) EXPECT_EQ(Pressable("Day" + std::to_string(b)), b == d.button) << "Day" << b;
    Press("Day" + std::to_string(d.button));
    // The balance equals this row's amount alone because DeleteAll also dropped the cash paid by
    // the row before.
    EXPECT_EQ(Cash(), d.amount);
    EXPECT_EQ(Toast::Since(0).back(), std::to_string(d.amount) + " Cash Added Successfully");
  }
}

// A day is 86400 whole seconds: the bonus opens at the stroke of the 24th hour, not a second
// later, and stays closed a second before it.
TEST_F(MenuTest, TheBonusOpensAtExactlyTwentyFourHours) {
  const struct {
    int secondsAgo;
    bool opens;
  } cases[] = {{86399, false}, {86400, true}, {86401, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.secondsAgo);
    bool checked = false;
    for (int attempt = 0; attempt < 3 && !checked; ++attempt) {
      // The clock moved to a twentieth of a second past a whole second, so the check below
      // runs within that second.
      WallClock::SetOffset(0);
      auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(WallClock::Now().time_since_epoch()).count() % 1000;
      // With the clock at 730 ms past the second the offset is (50 - 730) / 1000 = -0.68 s, which
      // lands at 50 ms and leaves about 950 ms for opening the menu.
      WallClock::SetOffset((50 - static_cast<double>(ms)) / 1000.0);
      const std::string second = DateTime::Now().ToString();
      Prefs::DeleteAll();
      LastBonusOpened(0, 3);
      // This replaces the time LastBonusOpened just wrote. Counting back from the captured
      // `second`, not from a new reading of the clock, makes the gap exactly `secondsAgo` as long
      // as that second lasts.
      Prefs::SetString("CurrentTime", DateTime::Parse(second)->AddSeconds(-c.secondsAgo).ToString());
      OpenMenu();
      if (DateTime::Now().ToString() != second) continue;  // the second went by meanwhile: again
      checked = true;
      EXPECT_EQ(Visible("DailyBonusPopup"), c.opens);
      EXPECT_EQ(Prefs::GetInt("CurrentDay"), c.opens ? 4 : 3);
    }
    // If all three attempts were skipped, no expectation would have run and the case would pass
    // without testing anything.
    EXPECT_TRUE(checked) << "no attempt ran within one second";
  }
  WallClock::SetOffset(0);
}

TEST_F(MenuTest, AnUnreadableStoredTimeCountsAsNoneAndOpensTheBonus) {
  Prefs::SetInt("isWelcomeShown", 1);
  // DateTime::Parse does not accept this form. The menu then treats the player as having no
  // earlier bonus, starts at day 1 and overwrites the text with one it can read.
  Prefs::SetString("CurrentTime", "12/24/2026 3:00:00 PM");
  OpenMenu();
  EXPECT_TRUE(Visible("DailyBonusPopup"));
  EXPECT_EQ(Prefs::GetInt("CurrentDay"), 1);
  EXPECT_TRUE(DateTime::Parse(Prefs::GetString("CurrentTime")).has_value());
}

TEST_F(MenuTest, SettingsOpenOnTheStoredQualityAndSwitchTheRendererAtOnce) {
  Prefs::SetInt("CurrentQualityLevel", 3);
  Prefs::SetInt("isWelcomeShown", 1);
  OpenMenu();
  Press("OnSettingsClick");
  // A quality has two objects, plain and "Selected", and shows one of them. Stored 3 is medium and
  // 4 is high.
  EXPECT_TRUE(Visible("mediumSelected"));
  EXPECT_FALSE(Visible("medium"));
  EXPECT_TRUE(Visible("low"));
  EXPECT_TRUE(Visible("high"));
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 3);
  Press("HighQuality");
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 4);
  EXPECT_EQ(Prefs::GetInt("CurrentQualityLevel"), 4);
  EXPECT_TRUE(Visible("highSelected"));
  EXPECT_TRUE(Visible("medium"));
  Press("about");
  EXPECT_TRUE(Visible("AboutObj"));
  EXPECT_FALSE(Visible("OptionsObj"));
  EXPECT_EQ(DesignEvents(), std::vector<std::string>{"MENU:settings"});
}

TEST_F(MenuTest, TheSoundSliderReachesTheMasterVolumeOneFrameLater) {
  Prefs::SetInt("isWelcomeShown", 1);
  OpenMenu();
  Press("OnSettingsClick");
  Engine::Get().Step(1);
  auto* slider = Obj("SoundSlider")->GetComponent<Slider>();
  slider->SetValue(0.25f);
  Engine::Get().Step(1);
  // The first frame after the move stores the new level but the listener still has the old volume;
  // the second frame applies it.
  EXPECT_FLOAT_EQ(AudioListener::volume, 1.0f);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("CurrentSoundLevel"), 0.25f);
  Engine::Get().Step(1);
  EXPECT_FLOAT_EQ(AudioListener::volume, 0.25f);
}

// The main menu has no back of its own: past an open page the back key is the services layer's
// (its exit page or dialog), and the menu never quits by itself.
TEST_F(MenuTest, TheBackKeyClosesAnOpenPageAndNeverQuitsTheMenu) {
  Prefs::SetInt("isWelcomeShown", 1);
  OpenMenu();
  Press("OnHelpClick");
  Input::SetKey("Escape", true);
  Engine::Get().Step(1);
  // The key is released for a frame so that the second press below counts as a new one and not as
  // the first still held.
  Input::SetKey("Escape", false);
  Engine::Get().Step(1);
  EXPECT_FALSE(Visible("HelpPage"));
  EXPECT_TRUE(Visible("MainPage"));
  EXPECT_FALSE(Engine::Get().quitRequested());
  Input::SetKey("Escape", true);
  Engine::Get().Step(1);
  Input::SetKey("Escape", false);
  Engine::Get().Step(1);
  EXPECT_FALSE(Engine::Get().quitRequested());
  EXPECT_TRUE(Visible("MainPage"));
}

}  // namespace
}  // namespace front_end_test

namespace front_end_test {
namespace {

// The screens between the menu and a run carry the menu's music.
TEST_F(MenuTest, TheDriverAndRampScreensPlayMusic) {
  const struct {
    const char* name;
    SceneBuilder build;
  } screens[] = {{"CharacterScreen", BuildCharSelectionScene}, {"RampScreen", BuildSelectRampScene}};
  for (const auto& s : screens) {
    SCOPED_TRACE(s.name);
    Open(s.name, s.build);
    GameObject* music = Obj("Music");
    // A missing object ends the test here, before the pointer is used.
    ASSERT_NE(music, nullptr);
    AudioSource* source = music->GetComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_TRUE(source->loop);
  }
}

// The help page shows the controls of the keyboard and of a pad, from the input code's own table.
TEST_F(MenuTest, TheHelpPageListsTheControlsOfTheKeyboardAndThePad) {
  Prefs::SetInt("isWelcomeShown", 1);
  OpenMenu();
  Press("OnHelpClick");
  ASSERT_TRUE(Visible("HelpPage"));
  struct Row {
    std::string action, caption, keys, pad;
  } rows[] = {
      {"Steer", "STEER", "Left / Right / A / D", "Left stick"},
      {"Throttle", "DRIVE", "Up / W", "RT / Left stick"},
      {"Brake", "BRAKE", "Down / S", "LT"},
      {"Enter", "GET IN / OUT", "F", "A"},
      {"View", "VIEW", "C", "Y"},
      {"Pause", "PAUSE", "Esc", "Start"},
      {"Back", "BACK", "Esc", "B"},
      {"FullScreen", "FULL SCREEN", "F11 / Alt+Enter", "-"},
  };
  // A missing object or text gives a string such as "<no KeysSteer>", so the comparison fails with
  // the name in the message instead of crashing on a null pointer.
  auto text = [](const std::string& name) {
    GameObject* g = Obj(name);
    Text* t = g ? g->GetComponent<Text>() : nullptr;
    return t ? t->text : "<no " + name + ">";
  };
  for (const Row& r : rows) {
    EXPECT_EQ(text("Control" + r.action), r.caption);
    EXPECT_EQ(text("Keys" + r.action), r.keys) << r.action;
    EXPECT_EQ(text("Pad" + r.action), r.pad) << r.action;
  }
}

TEST_F(MenuTest, TheSettingsPageKeepsTheDisplayChoice) {
  Prefs::SetInt("isWelcomeShown", 1);
  // 1 is full screen and 0 is the window.
  Prefs::SetInt("DisplayMode", 1);
  OpenMenu();
  Press("OnSettingsClick");
  EXPECT_TRUE(Visible("fullScreenModeSelected")) << "the kept choice shows chosen";
  EXPECT_TRUE(Visible("windowMode"));
  Press("WindowMode");
  EXPECT_EQ(Prefs::GetInt("DisplayMode"), 0);
  EXPECT_TRUE(Visible("windowModeSelected"));
  EXPECT_TRUE(Visible("fullScreenMode"));
  Press("FullScreenMode");
  EXPECT_EQ(Prefs::GetInt("DisplayMode"), 1);
}

// Slow motion on the longest jumps is on until the player switches it off, and the page shows
// the kept choice each time it opens.
TEST_F(MenuTest, TheSettingsPageSwitchesSlowMotionAndKeepsTheChoice) {
  Prefs::SetInt("isWelcomeShown", 1);
  OpenMenu();
  Press("OnSettingsClick");
  // Showing the default must not store it; the key appears only once the player chooses.
  EXPECT_FALSE(Prefs::HasKey("SlowMotion"));
  EXPECT_TRUE(Visible("slowMotionOnSelected")) << "on by default";
  EXPECT_TRUE(Visible("slowMotionOff"));
  EXPECT_FALSE(Visible("slowMotionOffSelected"));
  Press("SlowMotionOff");
  EXPECT_EQ(Prefs::GetInt("SlowMotion", -1), 0);
  EXPECT_TRUE(Visible("slowMotionOffSelected"));
  EXPECT_TRUE(Visible("slowMotionOn"));
  // A second visit builds the page anew, so what it shows can come only from the stored choice.
  OpenMenu();
  Press("OnSettingsClick");
  EXPECT_TRUE(Visible("slowMotionOffSelected")) << "the kept choice shows chosen";
  Press("SlowMotionOn");
  EXPECT_EQ(Prefs::GetInt("SlowMotion", -1), 1);
  EXPECT_TRUE(Visible("slowMotionOnSelected"));
}

TEST_F(MenuTest, TheSettingsPageSwitchesTheGhostOfTheRuns) {
  Prefs::SetInt("isWelcomeShown", 1);
  OpenMenu();
  Press("OnSettingsClick");
  ASSERT_TRUE(Visible("GhostSwitch"));
  Text* caption = GameObject::Find("GhostSwitch")->GetComponentInChildren<Text>(true);
  EXPECT_EQ(caption->text, "GHOST ON") << "on until the player switches it off";
  GameObject::Find("GhostSwitch")->GetComponent<Button>()->Press();
  // The fallback is the opposite of the expected value, here and after the second press, so a key
  // that was never written fails the check.
  EXPECT_EQ(Prefs::GetInt("GhostOn", 1), 0);
  EXPECT_EQ(caption->text, "GHOST OFF");
  GameObject::Find("GhostSwitch")->GetComponent<Button>()->Press();
  EXPECT_EQ(Prefs::GetInt("GhostOn", 0), 1);
}

}  // namespace
}  // namespace front_end_test
