// A replay read back from a file draws the vehicles and people the game draws, not the boxes
// the file keeps of their built meshes.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/mesh/person_model.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/replay/replay_file.h"
#include "platform/replay/replay_manager.h"
#include "replay/replay_marks.h"
#include "replay/replay_models.h"
#include "run/vehicle_templates.h"

namespace {

// Records a marked vehicle and a marked person in a small scene, sends the recording through the
// replay file format in memory, and plays back what was read. The tests then count built meshes on
// the playback copies: with a model key on the track the game's own model must appear, without one
// the shapes kept in the file must. Both run in the same order, since the copies are looked up
// only after Record, Stop, SetRecording and Play.
class ReplayModelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Get().Reset();
    Log::SetEcho(false);
    // Marked before the scene loads, so a warning logged while it is being built fails the test
    // too.
    logMark = Log::Count();
    SceneManager::Register("Test", 0, [](Scene&) {
      GameObject::Create("Camera")->AddComponent<Camera>();
      GameObject::Create("Replay")->AddComponent<ReplayManager>();
      // A vehicle as the drive start spawns it, and a walking driver.
      GameObject* car = GameObject::Create("C5");
      VehicleTemplates::BuildLook(*car, VehicleTemplates::LoadSpecs()[4]);
      // Marked before the driver: the tests expect the vehicle as track 0 and the driver as track
      // 1.
      MarkForReplay(car, true, ReplayModels::Vehicle("C5"));
      GameObject* driver = GameObject::Create("Char3");
      driver->AddComponent<MeshRenderer>();
      MarkForReplay(driver, false, ReplayModels::Person(3));
    });
    SceneManager::LoadScene("Test");
    Engine::Get().Step(1);
  }
  void TearDown() override {
    for (const LogLine& line : Log::Since(logMark))
      if (line.level >= LogLevel::Warning) ADD_FAILURE() << "unexpected log line: " << line.text;
    Engine::Get().Reset();
  }
  static int Meshes(const GameObject& copy) {
    int built = 0;
    // Adds 1 for a renderer that has both the Mesh shape and a mesh set, so a plain box adds 0.
    for (MeshRenderer* r : copy.GetComponentsInChildren<MeshRenderer>(true)) built += r->shape == MeshShape::Mesh && r->mesh;
    return built;
  }
  std::size_t logMark = 0;
};

TEST_F(ReplayModelsTest, AReplayFromAFileIsDrawnWithTheGamesModels) {
  ReplayManager* recorder = ReplayManager::inst.get();
  recorder->Record();
  Engine::Get().Step(10);
  recorder->Stop();
  // A copy, so the edits below leave the recorder's own recording as it was.
  ReplayRecording recorded = recorder->recording();
  recorded.info["ramp"] = "4";
  ASSERT_EQ(recorded.tracks.size(), 2u);

  ReplayRecording read;
  std::string error;
  ASSERT_TRUE(ReplayFile::Decode(ReplayFile::Encode(recorded), read, error)) << error;
  EXPECT_EQ(read.tracks[0].model, "vehicle:C5");
  EXPECT_EQ(read.tracks[1].model, "person:3");
  EXPECT_EQ(read.info, (std::map<std::string, std::string>{{"ramp", "4"}})) << "the models travel apart from the run's notes";
  // With no mesh among the shapes read back, the five counted on the copy below must come from its
  // model key.
  for (const ReplayShape& s : read.tracks[0].look) EXPECT_NE(s.shape, MeshShape::Mesh) << "the file keeps plain shapes";

  recorder->SetRecording(read);
  recorder->Play(0, false, false, false);
  // Body and four tyres, as the game builds the vehicle; the driver as the run dresses them.
  EXPECT_EQ(Meshes(*recorder->CopyOf(0)), 5);
  GameObject* dressed = GameObject::Create("Dressed");
  PersonModel::Dress(*dressed, PersonModel::OutfitOf(3));
  EXPECT_EQ(Meshes(*recorder->CopyOf(1)), Meshes(*dressed));
  // Without this, the comparison above would also pass at 0 against 0, with nobody dressed.
  EXPECT_GT(Meshes(*dressed), 0);
}

TEST_F(ReplayModelsTest, AnOlderFileWithoutModelsKeepsItsShapes) {
  ReplayManager* recorder = ReplayManager::inst.get();
  recorder->Record();
  Engine::Get().Step(5);
  recorder->Stop();
  ReplayRecording recorded = recorder->recording();
  for (ReplayTrack& t : recorded.tracks) t.model.clear();  // as a file of an earlier build reads
  ReplayRecording read;
  std::string error;
  ASSERT_TRUE(ReplayFile::Decode(ReplayFile::Encode(recorded), read, error)) << error;
  EXPECT_EQ(read.tracks[0].model, "");
  recorder->SetRecording(read);
  recorder->Play(0, false, false, false);
  GameObject* copy = recorder->CopyOf(0);
  EXPECT_EQ(Meshes(*copy), 0);
  // One renderer for each kept shape; zero meshes alone would also fit a copy that draws nothing.
  EXPECT_EQ(copy->GetComponentsInChildren<MeshRenderer>(true).size(), read.tracks[0].look.size());
}

}  // namespace
