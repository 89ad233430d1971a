/*
 * Plays one stored recording in a scene of its own. SetViewerReplay leaves the recording and the
 * controls flag in state shared by this file, and BuildReplayViewerScene reads them, so it has to
 * be called first. The builder sets up light, camera, scenery and a ReplayManager, while playback
 * itself waits for ReplayViewer::Start.
 */
#include "scenes/replay_viewer_scene.h"

#include <string>

#include "front_end/language/language_handler.h"
#include "platform/mesh/world_look.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/replay/replay_manager.h"
#include "run/ramp_layout.h"
#include "scenes/look_copy.h"

namespace {

ReplayRecording& Pending() {
  static ReplayRecording recording;
  return recording;
}
bool pendingControls = true;

// Starts the replay once the scene is awake and quits the game when it is over.
class ReplayViewer : public Component {
 public:
  void Start() override {
    ReplayManager* player = ReplayManager::inst.get();
    if (!player) return;
    // Set before Play, so the way out is in place whenever playback calls it.
    player->onLiveView = [] { Engine::Get().RequestQuit(0); };
    player->Play(0, true, false, true);
    if (GameObject* bar = player->controls()) LanguageHandler::ObserveTexts(*bar);
  }
};

}  // namespace

void SetViewerReplay(ReplayRecording recording, bool showControls) {
  Pending() = std::move(recording);
  pendingControls = showControls;
}

void BuildReplayViewerScene(Scene&) {
  GameObject* sun = GameObject::Create("ShadowLight");
  sun->transform.SetEulerAngles({50, -30, 0});
  sun->AddComponent<Light>();
  GameObject* camera = GameObject::Create("Main Camera");
  camera->tag = "MainCamera";
  camera->AddComponent<Camera>();

  const ReplayRecording& recording = Pending();
  int ramp = 0;
  // A recording without a "ramp" entry keeps 0, and atoi also gives 0 for text that is no number.
  // Either falls outside 1 to 18, so the scenery is left out and the replay still plays.
  if (auto it = recording.info.find("ramp"); it != recording.info.end()) ramp = std::atoi(it->second.c_str());
  if (ramp >= 1 && ramp <= 18) {
    GameObject* source = GameObject::Create("RampSource");
    // The ramp is built under an inactive parent as a source only: it is dressed, its look is
    // copied to "Scenery", and then it is destroyed.
    source->SetActive(false);
    GameObject* built = RampLayout::Build(ramp, RampLayout::Load(ramp), source, [](GameObject&, const std::string&) {});
    if (built) {
      WorldLook::DressRamp(*built);
      CopyLook(*built, GameObject::Create("Scenery"));
    }
    GameObject::Destroy(source);
  }
  // Where the first tracked object starts, so the view opens on the run.
  for (const ReplayTrack& track : recording.tracks)
    if (!track.samples.empty()) {
      // Four units up and ten back along z: a start at (0, 100, 50) puts the camera at (0, 104,
      // 40). LookAt comes second because the direction depends on that position.
      camera->transform.SetPosition(track.samples.front().position + Vector3{0, 4, -10});
      camera->transform.LookAt(track.samples.front().position);
      break;
    }

  auto* player = GameObject::Create("ReplayManager")->AddComponent<ReplayManager>();
  player->SetRecording(recording);
  player->showControls = pendingControls;
  GameObject::Create("ReplayViewer")->AddComponent<ReplayViewer>();
  Log::Info("Replay: " + std::to_string(recording.tracks.size()) + " objects, " + std::to_string(recording.duration()) + " s");
}
