// The ghost of a ramp's best run: it drives its run's path beside the player from the drive's
// start, see-through and untouchable, with the time to beat and the split at each kicker; the
// settings page and the pause menu switch it off and on; a chosen file races only on its ramp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>

#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "recorded_run_fixture.h"
#include "replay/ghost_car.h"
#include "replay/ghost_splits.h"
#include "replay/run_recorder.h"
#include "results/level_complete.h"
#include "run/autopilot.h"
#include "run/pause_g_handler.h"

namespace {

class GhostTest : public RecordedRunTest {
 protected:
  // Ramp 1 set up as the front end leaves it, the autopilot about to walk to C1.
  void Start(int ramp = 1) {
    Random::Seed(1);
    for (auto [key, value] : {std::pair<const char*, int>{"IsTutorialDone", 1}, {"SelectedRamp", ramp}, {"SelectedChar", 1},
                              {"TotalRampsUnlocked", 18}, {"VehicleClassSelected", 1}, {"isPlayingTempLevel", 0}})
      Prefs::SetInt(key, value);
    SceneManager::LoadScene("GamePlay");
    Engine::Get().Step(2);
    ASSERT_TRUE(Autopilot::inst);
    Autopilot::inst->vehicle = "C1";
    Autopilot::inst->SetOn(true);
  }
};

// A run down a slope whose kicker curves it up to leave the lip at sample 50 at 2 m/s upwards;
// it flies for a second before landing.
ReplayRecording Jump() {
  ReplayRecording r;
  r.interval = 0.02f;
  ReplayTrack car{"C1", true, 0, {}, {}, ""};
  const float kickerUp = 2.5f / 0.4f;  // from 0.5 m/s down to 2 m/s up over the kicker's 0.4 s
  float y = 100, vy = -0.5f;
  for (int k = 0; k < 150; ++k) {
    car.samples.push_back({{0, y, 30 * k * 0.02f}, Quaternion::identity(), true});
    float a = k >= 30 && k < 50 ? kickerUp : k >= 50 && k < 100 ? -9.81f : 0.0f;
    if (k == 100) vy = 0;
    vy += a * 0.02f;
    y += vy * 0.02f;
  }
  r.sampleCount = 150;
  r.tracks = {car};
  return r;
}

}  // namespace

TEST(GhostSplitsText, ShowsTenthsWithTheirSign) {
  const std::pair<double, const char*> cases[] = {{-0.8, "-0.8 s"}, {1.24, "+1.2 s"}, {0.04, "0.0 s"}, {-0.04, "0.0 s"}, {-12.36, "-12.4 s"}};
  for (auto [seconds, text] : cases) EXPECT_EQ(GhostSplits::SplitText(seconds), text) << seconds;
  EXPECT_EQ(GhostSplits::TimeText(42.356), "42.36 s");
}

TEST(GhostSplitsKickers, AKickerIsWhereTheRunLeftTheGround) {
  ReplayRecording jump = Jump();
  std::vector<GhostSplits::Kicker> kickers = GhostSplits::Kickers(jump, 0, 0.02);
  ASSERT_EQ(kickers.size(), 1u);
  EXPECT_NEAR(kickers[0].position.z, 30 * 50 * 0.02f, 1.9f);  // within three samples of the take-off
  EXPECT_NEAR(kickers[0].ghostTime, 0.02 + 50 * 0.02, 0.061);
  EXPECT_NEAR(kickers[0].position.y, jump.tracks[0].samples[50].position.y, 0.2f);
  // Falling away over a drop is no kicker: a road going down at 6 m/s ends, and the same second of
  // fall follows.
  ReplayRecording drop = jump;
  float y = 100, vy = -6;
  for (int k = 0; k < 150; ++k) {
    drop.tracks[0].samples[k].position.y = y;
    vy += (k >= 50 && k < 100 ? -9.81f : 0.0f) * 0.02f;
    if (k == 100) vy = 0;
    y += vy * 0.02f;
  }
  EXPECT_TRUE(GhostSplits::Kickers(drop, 0, 0).empty());
  EXPECT_NEAR(kickers[0].heading.z, 1.0f, 1e-4f);
  // A hop shorter than a jump is no kicker.
  ReplayRecording hop = jump;
  hop.tracks[0].samples.resize(60);
  hop.tracks[0].samples.resize(150, hop.tracks[0].samples.back());
  EXPECT_TRUE(GhostSplits::Kickers(hop, 0, 0).empty());
}

TEST_F(GhostTest, TheGhostFollowsItsRunWithinATenthOfAMetreAtEverySample) {
  ReplayRecording best = Drive(1, "C1");
  ASSERT_TRUE(best.run.has_value());
  Fresh();
  Engine::Get().frameTime = 0.02;  // one physics step a frame: every frame lands on a sample
  Prefs::SetInt("SlowMotion", 0);  // slowed frames would fall between the samples
  Start();
  GhostCar* ghost = GhostCar::inst.get();
  ASSERT_TRUE(ghost && ghost->racing()) << "the kept best run of ramp 1 is raced";
  ASSERT_TRUE(ghost->body());
  // Drawn only: see-through, nothing to collide with.
  EXPECT_TRUE(ghost->body()->GetComponentsInChildren<Collider>(true).empty());
  auto renderers = ghost->body()->GetComponentsInChildren<MeshRenderer>(true);
  ASSERT_FALSE(renderers.empty());
  for (MeshRenderer* r : renderers) EXPECT_LE(r->material.color.a, GhostCar::kAlpha);

  const ReplayTrack& track = ghost->run()->tracks[ghost->track()];
  std::vector<bool> seen(track.samples.size(), false);
  float worst = 0;
  bool shownBeforeTheDrive = false;
  for (int frame = 0; frame < 150 * 50; ++frame) {
    Engine::Get().Step(1);
    double t = ghost->raceTime();
    if (t < 0) {
      shownBeforeTheDrive = shownBeforeTheDrive || ghost->body()->activeSelf();
      continue;
    }
    double at = ghost->PlayheadAt(t) / ghost->run()->interval - track.firstSample;
    long j = std::lround(at);
    if (j >= long(track.samples.size())) break;
    if (j < 0 || std::fabs(at - j) > 0.01) continue;
    ASSERT_TRUE(ghost->body()->activeSelf()) << "sample " << j;
    worst = std::max(worst, Vector3::Distance(ghost->body()->transform.position(), track.samples[j].position));
    seen[j] = true;
  }
  EXPECT_FALSE(shownBeforeTheDrive);
  EXPECT_LT(worst, 0.1f);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), false), 0) << "every sample was passed";
}

TEST_F(GhostTest, TheSplitAtTheKickerAndTheTimeToBeatShowOnTheRunsScreen) {
  ReplayRecording best = Drive(1, "C1");
  Fresh();
  Start();
  auto* hud = GameObject::Find("GhostSplits");
  ASSERT_TRUE(hud);
  GhostSplits* splits = hud->GetComponent<GhostSplits>();
  ASSERT_TRUE(splits && splits->toBeatText && splits->splitText);
  for (int i = 0; i < 60 * 60 && splits->passed() == 0; ++i) Engine::Get().Step(1);
  ASSERT_EQ(splits->passed(), 1) << "ramp 1 has one kicker";
  char toBeat[64];
  std::snprintf(toBeat, sizeof toBeat, "TO BEAT %.2f s", best.run->time());
  EXPECT_EQ(splits->toBeatText->text, toBeat);
  EXPECT_TRUE(splits->toBeatText->gameObject->activeInHierarchy());
  // The same autopilot on the same ramp: the player reaches the kicker as the ghost did.
  EXPECT_LT(std::fabs(splits->lastSplit()), 0.5);
  EXPECT_TRUE(std::regex_match(splits->splitText->text, std::regex(R"((\+|-)?\d+\.\d s)"))) << splits->splitText->text;
  EXPECT_TRUE(splits->splitText->gameObject->activeInHierarchy());
}

TEST_F(GhostTest, ThePauseMenuAndTheSettingSwitchTheGhost) {
  Drive(1, "C1");
  Fresh();
  Start();
  GhostCar* ghost = GhostCar::inst.get();
  ASSERT_TRUE(ghost && ghost->racing());
  for (int i = 0; i < 60 * 8 && !(ghost->body() && ghost->body()->activeSelf()); ++i) Engine::Get().Step(1);
  ASSERT_TRUE(ghost->body()->activeSelf());

  ASSERT_TRUE(LevelComplete::obj);
  auto* menu = LevelComplete::obj->GetComponent<PauseGHandler>();
  ASSERT_TRUE(menu);
  menu->ButtonActions("Pause");
  Engine::Get().Step(1);
  GameObject* toggle = GameObject::Find("GhostToggle");
  ASSERT_TRUE(toggle);
  Text* caption = toggle->GetComponentInChildren<Text>(true);
  EXPECT_EQ(caption->text, "GHOST ON");
  ASSERT_TRUE(toggle->GetComponent<Button>()->Press());
  EXPECT_EQ(Prefs::GetInt("GhostOn", 1), 0);
  EXPECT_EQ(caption->text, "GHOST OFF");
  menu->ButtonActions("resume");
  Engine::Get().Step(2);
  EXPECT_FALSE(ghost->body()->activeSelf());
  EXPECT_FALSE(GameObject::Find("GhostToBeat"));

  // The stored setting is the settings page's too: on again, the ghost is back.
  Ghosts::SetEnabled(true);
  Engine::Get().Step(2);
  EXPECT_TRUE(ghost->body()->activeSelf());
}

TEST_F(GhostTest, AChosenRunRacesOnlyOnItsRamp) {
  ReplayRecording ramp1 = Drive(1, "C1");
  std::string file = folder.path() + "/record.jxr", junk = folder.path() + "/junk.jxr";
  std::string error;
  ASSERT_TRUE(ReplayFile::Save(file, ramp1, error)) << error;
  std::ofstream(junk) << "junk";
  Fresh();
  std::filesystem::remove(RunReplays::BestPath(1));
  ExpectLogged("Ghost not raced");
  EXPECT_FALSE(Ghosts::RaceFile(junk));
  EXPECT_TRUE(Ghosts::RaceFile(file));
  EXPECT_EQ(Prefs::GetString("GhostFile", ""), file);
  std::string digest1 = RunRecorder::RampDigest(1), digest2 = RunRecorder::RampDigest(2);
  EXPECT_TRUE(Ghosts::For(1, digest1, 1).has_value());
  EXPECT_FALSE(Ghosts::For(2, digest2, 2).has_value());
  // The ramp's file changed since: its path is another, the run races no more.
  EXPECT_FALSE(Ghosts::For(1, digest2, 1).has_value());
  Ghosts::ForgetFile();
  EXPECT_FALSE(Ghosts::For(1, digest1, 1).has_value());
}
