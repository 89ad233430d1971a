// The replay recorder and player: what it records of the marked objects, where the copies stand
// at every sample, smooth playback between samples, the speed steps, backwards, pausing, the
// empty recording and the replay view's own controls.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/replay/replay_file.h"
#include "platform/replay/replay_manager.h"
#include "platform/replay/replay_object.h"
#include "platform/ui/button.h"
#include "platform/ui/slider.h"

namespace {

// Moves its object along x = 10 m/s * time since start, turning 90 degrees a second about y.
class Glide : public Component {
 public:
  // Kept as a double and cast only when the pose is set, so that many small steps add up with
  // little rounding error.
  double t = 0;
  void FixedUpdate() override {
    t += Time::fixedDeltaTime;
    // The pose is computed from the total time and not from the previous pose, so x grows by 0.2
    // with each 0.02 s step. The tests turn playhead times into expected positions with this
    // straight line.
    transform().localPosition = {float(10 * t), 5, 0};
    transform().localRotation = Quaternion::Euler(0, float(90 * t), 0);
  }
};

// Notes the object's pose whenever the recorder samples (every physics step here).
class Witness : public Component {
 public:
  // Off until the recorder runs, so that entry k of seen belongs to sample k of the recording.
  bool watching = false;
  std::vector<ReplaySample> seen;
  void FixedUpdate() override {
    if (watching) seen.push_back({transform().position(), transform().rotation(), gameObject->activeInHierarchy()});
  }
};

// Each test gets a fresh engine with one scene: a camera, the recorder and a marked glider that
// moves on its own. The tests advance time themselves through Frames.
class ReplayManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Get().Reset();
    Log::SetEcho(false);
    Physics::gravity = Physics::defaultGravity();
    // The callback refers to this fixture and fills in glider, so it is valid only while the test
    // object lives.
    SceneManager::Register("Test", 0, [this](Scene&) { Build(); });
    SceneManager::LoadScene("Test");
    Engine::Get().Step(1);
    // Read only after the scene is loaded and a frame has run, because the recorder is a component
    // that Build creates.
    recorder = ReplayManager::inst.get();
    ASSERT_NE(recorder, nullptr);
  }
  void TearDown() override { Engine::Get().Reset(); }

  void Build() {
    GameObject::Create("Camera")->AddComponent<Camera>();
    GameObject::Create("Replay")->AddComponent<ReplayManager>();
    glider = GameObject::Create("Glider");
    // The renderer sits on a child half a metre up while the ReplayObject is on the parent, so the
    // copy has to take in the meshes of children too.
    auto* body = GameObject::Create("Body", glider);
    body->transform.localPosition = {0, 0.5f, 0};
    body->AddComponent<MeshRenderer>()->material.color = Color::red();
    glider->AddComponent<ReplayObject>()->follow = true;
    glider->AddComponent<Glide>();
  }

  // Track 0 is the glider in the tests that use this. The result is null outside the replay view.
  GameObject* Copy() const { return recorder->CopyOf(0); }
  // A frame lasts 1/60 s and a physics step 1/50 s, so six frames hold five physics steps.
  static void Frames(int n) { Engine::Get().Step(n); }

  ReplayManager* recorder = nullptr;
  GameObject* glider = nullptr;
};

TEST_F(ReplayManagerTest, AFallingBodyIsReplayedWhereItWasAtEverySampleAlsoAfterAFileRoundTrip) {
  GameObject* box = GameObject::Create("Crate");
  box->transform.SetPosition({0, 20, 0});
  box->transform.SetEulerAngles({10, 20, 30});
  box->AddComponent<MeshRenderer>();
  box->AddComponent<BoxCollider>();
  box->AddComponent<Rigidbody>()->mass = 5;
  box->AddComponent<ReplayObject>();
  auto* witness = box->AddComponent<Witness>();
  GameObject* ground = GameObject::Create("Ground");
  ground->transform.SetPosition({0, -1, 0});
  // Centred at y = -1 and 2 high, the box has its top face at y = 0. The crate starts 20 above
  // that, which leaves room for the drop of more than 15 checked below.
  ground->AddComponent<BoxCollider>()->size = {100, 2, 100};
  Frames(2);

  recorder->Record();
  witness->watching = true;
  Frames(150);      // 2.5 s: the crate falls, lands and tumbles
  recorder->Stop();

  ReplayRecording decoded;
  std::string error;
  ASSERT_TRUE(ReplayFile::Decode(ReplayFile::Encode(recorder->recording()), decoded, error)) << error;
  // Playback uses the decoded recording instead of the one in memory, so the comparison also
  // covers what the file format does to the poses.
  recorder->SetRecording(decoded);
  int track = -1;
  for (std::size_t i = 0; i < decoded.tracks.size(); ++i)
    if (decoded.tracks[i].name == "Crate") track = int(i);
  ASSERT_GE(track, 0);
  // The loop below pairs both lists by index, so one sample more or less would shift the pairs.
  ASSERT_EQ(decoded.tracks[track].samples.size(), witness->seen.size());
  EXPECT_GT(witness->seen.front().position.y - witness->seen.back().position.y, 15.0f) << "the crate fell";

  // The arguments are the speed step, whether to start running, whether to go backwards, and
  // whether to leave the replay view at the end. Started paused, the playhead moves only through
  // Scrub.
  recorder->Play(0, false, false, false);
  for (std::size_t k = 0; k < witness->seen.size(); ++k) {
    // Sample k lies at k * 0.02 s, so sample 50 is reached at 1.0 s.
    recorder->Scrub(k * 0.02);
    GameObject* copy = recorder->CopyOf(track);
    ASSERT_NE(copy, nullptr);
    EXPECT_LT(Vector3::Distance(copy->transform.position(), witness->seen[k].position), 1e-3f) << "sample " << k;
    EXPECT_LT(Quaternion::Angle(copy->transform.rotation(), witness->seen[k].rotation), 0.1f) << "sample " << k;
  }
}

TEST_F(ReplayManagerTest, PlaybackAtSixtyFramesASecondIsSmoothBetweenFiftyHertzSamples) {
  recorder->Record();
  Frames(120);
  recorder->Stop();
  // The glider has been moving since the scene was loaded, so x at the first sample is not 0 and
  // has to be added to the expected position.
  float start = recorder->recording().tracks[0].samples.front().position.x;
  recorder->Play(0, true, false, true);
  // 100 frames are about 1.67 s of a recording of about 2 s, so the replay cannot end inside the
  // loop.
  for (int f = 0; f < 100; ++f) {
    Frames(1);
    ASSERT_EQ(recorder->mode(), ReplayViewMode::Replay);
    // Between samples the copy moves on at the glider's 10 m/s instead of waiting for the next one.
    EXPECT_NEAR(Copy()->transform.position().x, start + 10 * recorder->playhead(), 1e-3) << "frame " << f;
  }
}

TEST_F(ReplayManagerTest, SpeedStepsFromMinusThreeToThreeSetThePlaybackRate) {
  recorder->Record();
  Frames(300);  // 5 s
  recorder->Stop();
  // A step s of 0 or more plays at 1 + s times the normal rate, a negative one at 1 / (1 + |s|):
  // step -2 gives 1/3. The last two rows lie outside the range and must act like 3 and -3.
  const std::pair<int, double> steps[] = {{-3, 0.25}, {-2, 1.0 / 3}, {-1, 0.5}, {0, 1}, {1, 2}, {2, 3}, {3, 4}, {7, 4}, {-9, 0.25}};
  for (auto [step, rate] : steps) {
    recorder->Play(step, true, false, true);
    // 60 frames are one second, so the playhead equals the rate. The fastest step reaches 4 s,
    // still inside the 5 s recorded.
    Frames(60);
    EXPECT_NEAR(recorder->playhead(), rate, 1e-3) << "step " << step;
  }
  recorder->Play(0, true, false, true);
  recorder->Faster();
  recorder->Faster();
  EXPECT_EQ(recorder->speedStep(), 2);
  // Nine steps down from 2 would end at -7, so the result shows that Slower stops at the lower
  // limit.
  for (int i = 0; i < 9; ++i) recorder->Slower();
  EXPECT_EQ(recorder->speedStep(), -3);
}

TEST_F(ReplayManagerTest, BackwardsPlaysFromTheEndToTheStartAndThenLeavesReplayView) {
  recorder->Record();
  Frames(60);  // about a second
  recorder->Stop();
  const ReplayTrack& track = recorder->recording().tracks[0];
  double end = recorder->recording().duration();
  recorder->Play(0, true, true, true);
  EXPECT_NEAR(recorder->playhead(), end, 1e-9);
  EXPECT_NEAR(Copy()->transform.position().x, track.samples.back().position.x, 1e-4);
  Frames(30);
  EXPECT_NEAR(recorder->playhead(), end - 0.5, 1e-3);
  EXPECT_NEAR(Copy()->transform.position().x, track.samples.back().position.x - 5, 1e-3) << "half a second back at 10 m/s";
  // About half a second is left and 45 frames take 0.75 s, so playback passes the start.
  Frames(45);
  EXPECT_EQ(recorder->mode(), ReplayViewMode::Live) << "the start is the end of a backwards replay";
  EXPECT_EQ(Copy(), nullptr);
}

TEST_F(ReplayManagerTest, PausedStartsAndFinishedEndsWaitWhenAskedTo) {
  recorder->Record();
  Frames(30);
  recorder->Stop();
  recorder->Play(0, false, false, false);
  // A paused replay must not creep, which is why the playhead is compared with exactly 0 after
  // these frames.
  Frames(20);
  EXPECT_TRUE(recorder->isPaused());
  EXPECT_EQ(recorder->playhead(), 0);
  recorder->TogglePause();
  // Twice the length recorded. The playhead must stop at the duration and pause there, because the
  // last argument of Play was false.
  Frames(60);
  EXPECT_EQ(recorder->mode(), ReplayViewMode::Replay) << "not leaving when finished";
  EXPECT_TRUE(recorder->isPaused());
  EXPECT_NEAR(recorder->playhead(), recorder->recording().duration(), 1e-9);
  recorder->Leave();
  EXPECT_EQ(recorder->mode(), ReplayViewMode::Live);
}

TEST_F(ReplayManagerTest, LiveObjectsHideDuringTheReplayUnlessTheSettingKeepsThem) {
  auto* body = glider->transform.Find("Body")->gameObject()->GetComponent<MeshRenderer>();
  recorder->Record();
  Frames(30);
  int viewsLeft = 0;
  recorder->onLiveView = [&] { ++viewsLeft; };
  // There is no Stop before this call: Play has to end the running recording itself.
  recorder->Play(0, true, false, true);
  EXPECT_FALSE(recorder->isRecording()) << "playing stops the recording";
  EXPECT_FALSE(body->enabled());
  ASSERT_NE(Copy(), nullptr);
  EXPECT_EQ(Copy()->GetComponentsInChildren<MeshRenderer>().size(), 1u);
  EXPECT_EQ(Camera::main()->gameObject->name, "ReplayCamera");
  // Ten frames more than were recorded, so the replay finishes and leaves by itself, which must
  // bring back the renderer and the scene's camera and call onLiveView once.
  Frames(40);
  EXPECT_EQ(recorder->mode(), ReplayViewMode::Live);
  EXPECT_TRUE(body->enabled());
  EXPECT_EQ(viewsLeft, 1);
  EXPECT_EQ(Camera::main()->gameObject->name, "Camera");

  recorder->hideLiveObjects = false;
  recorder->Play(0, true, false, true);
  EXPECT_TRUE(body->enabled());
}

TEST_F(ReplayManagerTest, AnEmptyRecordingEntersReplayViewAndLeavesItAtOnce) {
  // Remembers where the log stands, so that the search below skips lines from the setup.
  std::size_t since = Log::Count();
  int viewsLeft = 0;
  recorder->onLiveView = [&] { ++viewsLeft; };
  recorder->Play(0, true, false, true);
  // Even with nothing to show the view is entered first and left on the next frame, so a caller
  // gets the same onLiveView call as after a normal replay.
  EXPECT_EQ(recorder->mode(), ReplayViewMode::Replay);
  EXPECT_TRUE(Log::Contains("nothing was recorded", since));
  Frames(1);
  EXPECT_EQ(recorder->mode(), ReplayViewMode::Live);
  EXPECT_EQ(viewsLeft, 1);
}

TEST_F(ReplayManagerTest, AnObjectThatAppearsMidRecordingHasNoCopyBeforeItCame) {
  recorder->Record();
  Frames(25);  // 0.5 s after the start (25 steps at 60 fps = 20 physics steps + 1 sample at start)
  GameObject* late = GameObject::Create("Late");
  late->transform.SetPosition({3, 0, 0});
  late->AddComponent<MeshRenderer>();
  late->AddComponent<ReplayObject>();
  Frames(30);
  recorder->Stop();
  ASSERT_EQ(recorder->recording().tracks.size(), 2u);
  const ReplayTrack& track = recorder->recording().tracks[1];
  // A loose bound, because the exact sample depends on how frames and physics steps fall together.
  // It only has to lie well after the sample scrubbed to below.
  EXPECT_GT(track.firstSample, 15);
  recorder->Play(0, false, false, false);
  // 0.1 s is sample 5, before the late object's first sample. Its copy exists already but must be
  // inactive.
  recorder->Scrub(0.1);
  EXPECT_FALSE(recorder->CopyOf(1)->activeSelf());
  recorder->Scrub(recorder->recording().duration());
  EXPECT_TRUE(recorder->CopyOf(1)->activeSelf());
  EXPECT_NEAR(recorder->CopyOf(1)->transform.position().x, 3, 1e-5);
}

TEST_F(ReplayManagerTest, TheReplayViewsControlsPauseChangeSpeedTurnAroundAndLeave) {
  recorder->Record();
  Frames(120);
  recorder->Play(0, true, false, true);
  // An ASSERT that fails in here leaves only the lambda, not the test. Asking for exactly one
  // match also catches controls left over from an earlier replay.
  auto press = [](const std::string& name) {
    auto all = GameObject::FindAllByName(name);
    ASSERT_EQ(all.size(), 1u) << name;
    ASSERT_TRUE(all[0]->GetComponent<Button>()->Press()) << name;
  };
  press("ReplayPause");
  EXPECT_TRUE(recorder->isPaused());
  press("ReplayPause");
  EXPECT_FALSE(recorder->isPaused());
  press("ReplayFaster");
  EXPECT_EQ(recorder->speedStep(), 1);
  press("ReplaySlower");
  press("ReplaySlower");
  EXPECT_EQ(recorder->speedStep(), -1);
  press("ReplayBackwards");
  EXPECT_TRUE(recorder->isBackwards());
  auto sliders = GameObject::FindAllByName("ReplayScrub");
  ASSERT_EQ(sliders.size(), 1u);
  // The slider's value is the time in seconds. The playhead is read with no frame in between, so
  // the scrub has to take effect within SetValue.
  sliders[0]->GetComponent<Slider>()->SetValue(1.5f);
  EXPECT_NEAR(recorder->playhead(), 1.5, 1e-6) << "dragging the bar scrubs";
  press("ReplayLeave");
  Frames(1);
  EXPECT_EQ(recorder->mode(), ReplayViewMode::Live);
  EXPECT_TRUE(GameObject::FindAllByName("ReplayControls").empty()) << "the controls go with the replay view";
}

}  // namespace
