// The run's replay in the gameplay scene: the hand-over from the level-complete page (a loading
// page for exactly one second), playing without a recording, the recording that follows the
// drive to the run's end, the files kept of each ramp's runs, and the level-complete page that
// comes back when the replay is over.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "front_end/language/language_handler.h"
#include "platform/render/quality_settings.h"
#include "platform/replay/replay_file.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "platform/ui/toast.h"
#include "platform/replay/replay_manager.h"
#include "platform/storage/data_folder.h"
#include "replay/run_replays.h"
#include "replay/share_clip.h"
#include "replay/show_replay.h"
#include "results/new_lc_manager.h"
#include "results/new_lf_manager.h"
#include "run/gameplay_fixture.h"
#include "support/game_process.h"
#include "support/shell_script.h"

namespace {

// Each test runs with its own temporary data folder, so the replay files whose presence or absence
// it checks can only come from its own runs.
class ShowReplayTest : public GameplayTest {
 protected:
  void SetUp() override {
    GameplayTest::SetUp();
    // The old path has to be read before Set replaces it, or TearDown would restore the temporary
    // folder. The switch comes before Load, so the scene already starts with the temporary folder.
    previousFolder = DataFolder::Path();
    DataFolder::Set(folder.path());
    Load();
    ASSERT_TRUE(showReplay::obj);
    replay = showReplay::obj.get();
    recorder = ReplayManager::inst.get();
    ASSERT_NE(recorder, nullptr);
  }
  void TearDown() override {
    // The scene goes down while the temporary folder is still in place; the old path returns last.
    GameplayTest::TearDown();
    DataFolder::Set(previousFolder);
  }
  // These pages are shown and hidden by their scale, not by the active flag. A null page fails
  // both this and Hidden, so neither check can stand for the negation of the other.
  static bool Scaled(const Ref<GameObject>& page) { return page && page->transform.localScale == Vector3::one(); }
  static bool Hidden(const Ref<GameObject>& page) { return page && page->transform.localScale == Vector3::zero(); }
  // The final page open, as after "levelClearNoThanks".
  void OpenFinalPage() {
    NewLcManager::inst->ShowLC();
    NewLcManager::inst->ShowFinalLc();
    Engine::Get().Step(1);
  }

  TempDir folder;
  std::string previousFolder;
  // Borrowed pointers into the loaded scene, fetched anew by SetUp after Load; the scene keeps
  // ownership.
  showReplay* replay = nullptr;
  ReplayManager* recorder = nullptr;
};

TEST_F(ShowReplayTest, WithoutARecordingTheLoadingPageShowsForExactlyOneSecondThenTheEmptyReplayEndsAndThePageReturns) {
  EXPECT_TRUE(Hidden(replay->loadingPage)) << "hidden when the scene starts";
  EXPECT_EQ(replay->LCPage.get(), NewLcManager::inst->lcObj.get());
  OpenFinalPage();
  // The mark is taken once the page is open, so only messages logged by the replay request count.
  std::size_t since = Log::Count();

  replay->ShowReplay();
  EXPECT_TRUE(Scaled(replay->loadingPage));
  EXPECT_TRUE(Hidden(replay->LCPage));
  Engine::Get().Step(59);  // 59 frames at 60 a second: just short of a second
  EXPECT_TRUE(Scaled(replay->loadingPage)) << "still loading before the second is up";
  EXPECT_EQ(recorder->mode(), ReplayViewMode::Live);
  EXPECT_FALSE(Log::Contains("nothing was recorded", since));
  Engine::Get().Step(1);
  EXPECT_TRUE(Hidden(replay->loadingPage)) << "gone once the second is up";
  EXPECT_TRUE(Log::Contains("nothing was recorded", since)) << "the component was asked to play the empty recording";

  Engine::Get().Step(2);
  EXPECT_EQ(recorder->mode(), ReplayViewMode::Live);
  EXPECT_TRUE(Scaled(replay->LCPage)) << "the level-complete page comes back after the replay";
}

TEST_F(ShowReplayTest, TheDriveStartsTheRecordingTheClearStopsItAndTheReplayRunsBeforeThePageReturns) {
  replay->StartRecording();
  ASSERT_TRUE(recorder->isRecording());
  Seconds(2);
  NewLcManager::inst->ShowLC();
  Engine::Get().Step(1);
  EXPECT_FALSE(recorder->isRecording()) << "the level-clear popup ends the run";
  // Read now because the wait for the end of the replay further down is computed from it.
  double seconds = recorder->recording().duration();
  EXPECT_NEAR(seconds, 2.0, 0.1);
  // Ramp 1 has no earlier files here, so a single clear has to write both the last run and the
  // best.
  EXPECT_TRUE(std::filesystem::exists(RunReplays::LastPath(1)));
  EXPECT_TRUE(std::filesystem::exists(RunReplays::BestPath(1)));

  NewLcManager::inst->ShowFinalLc();
  Engine::Get().Step(1);
  replay->ShowReplay();
  // One second of loading page plus 0.05 s, which leaves the replay barely begun and its copy of
  // the vehicle present.
  Seconds(1.05);
  ASSERT_EQ(recorder->mode(), ReplayViewMode::Replay);
  EXPECT_TRUE(Hidden(replay->LCPage));
  EXPECT_NE(recorder->CopyOf(0), nullptr);
  // About 0.05 s has already played, so waiting the full length plus 0.1 s ends shortly after the
  // last sample.
  Seconds(seconds + 0.1);
  EXPECT_EQ(recorder->mode(), ReplayViewMode::Live);
  EXPECT_TRUE(Scaled(replay->LCPage));
}

TEST_F(ShowReplayTest, AFallStopsTheRecordingAndKeepsOnlyTheLastRun) {
  replay->StartRecording();
  Seconds(1);
  NewLfManager::inst->ShowLF();
  Engine::Get().Step(1);
  EXPECT_FALSE(recorder->isRecording());
  ReplayRecording kept;
  std::string error;
  ASSERT_TRUE(ReplayFile::Load(RunReplays::LastPath(1), kept, error)) << error;
  EXPECT_EQ(kept.info["outcome"], "failed");
  EXPECT_FALSE(std::filesystem::exists(RunReplays::BestPath(1)));
}

// A recording of `seconds` with one still object.
ReplayRecording Lasting(double seconds) {
  ReplayRecording r;
  r.sampleCount = int(seconds * 50) + 1;
  r.tracks.push_back({"C1", true, 0, {}, std::vector<ReplaySample>(r.sampleCount), ""});
  return r;
}

TEST_F(ShowReplayTest, TheBestReplayOfARampIsItsFastestClear) {
  struct Run { double seconds; bool cleared; const char* last; const char* best; };
  const Run runs[] = {{10, true, "10.00", "10.00"},
                      {5, false, "5.00", "10.00"},   // a fall is never the best
                      {12, true, "12.00", "10.00"},  // slower
                      {8, true, "8.00", "8.00"}};
  // The rows share ramp 4 and its files, so their order matters: 10 s sets the best, the 5 s fall
  // and the 12 s clear leave it alone, and 8 s replaces it.
  for (const Run& run : runs) {
    RunReplays::Keep(Lasting(run.seconds), 4, run.cleared);
    ReplayRecording last, best;
    std::string error;
    ASSERT_TRUE(ReplayFile::Load(RunReplays::LastPath(4), last, error)) << error;
    ASSERT_TRUE(ReplayFile::Load(RunReplays::BestPath(4), best, error)) << error;
    EXPECT_EQ(last.info["seconds"], run.last);
    EXPECT_EQ(best.info["seconds"], run.best);
    EXPECT_EQ(best.info["ramp"], "4");
  }
  // A damaged best gives way to the next clear.
  std::ofstream(RunReplays::BestPath(4), std::ios::trunc) << "JXRP";
  // 30 s is slower than the 8 s best of the loop, so it can only win because the truncated file no
  // longer loads as a recording.
  RunReplays::Keep(Lasting(30), 4, true);
  ReplayRecording best;
  std::string error;
  ASSERT_TRUE(ReplayFile::Load(RunReplays::BestPath(4), best, error)) << error;
  EXPECT_EQ(best.info["seconds"], "30.00");
}

TEST_F(ShowReplayTest, TheClipButtonSaysSoWhenTheRampHasNoReplayYet) {
  OpenFinalPage();
  // Toasts are counted from here, so the comparison below also proves that the press raised
  // exactly one.
  std::size_t since = Toast::Count();
  ASSERT_TRUE(Obj("Canvas/NewLcManager/LC/ShareClip")->GetComponent<Button>()->Press());
  EXPECT_EQ(Toast::Since(since), std::vector<std::string>{"No replay to make a clip of"});
}

// While CLIP's clip is being made in the background, the replay on screen plays at its own
// speed (two seconds of game time move it two seconds on), and the clip is drawn at the graphics
// quality the player chose. The clip maker here writes down what it was asked and waits to be
// let go, so the replay runs while it is busy.
TEST_F(ShowReplayTest, AClipInTheMakingLeavesTheReplayOnScreenAtItsSpeedAndIsDrawnAtThePlayersQuality) {
  QualitySettings::SetQualityLevel(4);
  replay->StartRecording();
  Seconds(3);
  NewLcManager::inst->ShowLC();
  Engine::Get().Step(1);
  OpenFinalPage();
  ASSERT_TRUE(std::filesystem::exists(RunReplays::LastPath(1)));
  const std::string asked = folder.path() + "/asked.txt", release = folder.path() + "/release";
  ASSERT_TRUE(ShareClip::inst);
  ShareClip::inst->program = folder.path() + "/clip_maker.sh";
  std::ofstream(ShareClip::inst->program) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > " + asked + ".part\nmv " +
                                                 asked + ".part " + asked + "\nwhile [ ! -e " + release +
                                                 " ]; do sleep 0.02; done\n";
  chmod(ShareClip::inst->program.c_str(), 0755);

  std::size_t toasts = Toast::Count();
  ASSERT_TRUE(Obj("Canvas/NewLcManager/LC/ShareClip")->GetComponent<Button>()->Press());
  EXPECT_EQ(Toast::Since(toasts), std::vector<std::string>{"Making your clip..."});
  for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
       !std::filesystem::exists(asked) && std::chrono::steady_clock::now() < deadline;)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(std::filesystem::exists(asked)) << "the clip maker started";

  replay->ShowReplay();
  Engine::Get().Step(60);  // the one-second hand-over
  ASSERT_EQ(recorder->mode(), ReplayViewMode::Replay);
  double start = recorder->playhead();
  Engine::Get().Step(120);  // two seconds at 60 frames a second
  EXPECT_NEAR(recorder->playhead() - start, 2.0, 1e-4) << "the replay on screen keeps its speed";
  EXPECT_EQ(Toast::Since(toasts).size(), 1u) << "the clip is still being made";

  std::ofstream(release) << "";
  bool saved = false;
  for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
       !saved && std::chrono::steady_clock::now() < deadline;) {
    Engine::Get().Step(1);
    for (const std::string& toast : Toast::Since(toasts)) saved |= toast.rfind("Clip saved:", 0) == 0;
    if (!saved) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(saved) << "the clip's toast comes once the maker is done";
  std::string args = ReadFile(asked);
  EXPECT_NE(args.find("--replay\n" + RunReplays::LastPath(1) + "\n"), std::string::npos) << args;
  EXPECT_NE(args.find("--quality\n4\n"), std::string::npos) << args;
  QualitySettings::Reset();
}

// The replay's own bar speaks the player's language, its worded buttons too.
TEST_F(ShowReplayTest, TheReplayBarSpeaksTheLanguageOfTheGame) {
  LanguageHandler::sessionLanguage = "German";
  LanguageHandler::Install();
  replay->StartRecording();
  Seconds(1);
  NewLcManager::inst->ShowLC();
  NewLcManager::inst->ShowFinalLc();
  Engine::Get().Step(1);
  replay->ShowReplay();
  Seconds(1.05);
  ASSERT_EQ(recorder->mode(), ReplayViewMode::Replay);
  ASSERT_NE(recorder->controls(), nullptr);
  auto caption = [&](const std::string& button) {
    Transform* t = recorder->controls()->transform.Find("ReplayBar/" + button);
    Text* text = t ? t->gameObject()->GetComponentInChildren<Text>(true) : nullptr;
    return text ? text->text : std::string("(none)");
  };
  EXPECT_EQ(caption("ReplayBackwards"), "RÜCK");
  EXPECT_EQ(caption("ReplayLeave"), "VERLASSEN");
  EXPECT_EQ(caption("ReplayPause"), "II");
  LanguageHandler::sessionLanguage.clear();
}

}  // namespace
