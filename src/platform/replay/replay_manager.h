#pragma once
// The replay recorder and player. In live view it records, at every recording interval, the
// world pose of each object marked with ReplayObject; in replay view it shows copies of those
// objects driven by the recording (the live ones hidden when `hideLiveObjects` is set), a
// camera that chases the followed copy, and its own controls: pause, slower, faster,
// backwards, a scrub bar and leave.
//
// Speed steps run from -3 to 3 with 0 in the middle: step s plays at 1 + s times real time
// above 0 and at 1 / (1 - s) below it (4x down to a quarter).
#include <functional>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/replay/replay_recording.h"

class GameObject;
class MeshRenderer;
class ReplayObject;
class Slider;
class Text;

enum class ReplayViewMode { Live, Replay };

class ReplayManager : public Component {
 public:
  static inline Ref<ReplayManager> inst;
  static constexpr int MinSpeedStep = -3;
  static constexpr int MaxSpeedStep = 3;
  static float SpeedFactor(int speedStep);

  // Settings of the scene.
  float recordInterval = 0.02f;   // seconds between samples (one per physics step)
  float maxRecordSeconds = 600;   // a longer run keeps its first ten minutes
  bool hideLiveObjects = true;
  bool showControls = true;
  // Builds the model named by a track (its `model`) into `copy`; false leaves the recorded
  // shapes. The game installs it; a replay read from a file is drawn with it.
  static inline std::function<bool(GameObject& copy, const std::string& model)> buildModel;
  // The shapes `track` recorded of its object, built as parts of `copy`.
  static void BuildShapes(GameObject& copy, const ReplayTrack& track);

  void Awake() override;
  void FixedUpdate() override;
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;

  // Starts a new recording of every marked object (the old one is dropped).
  void Record();
  void Stop();
  // Enters replay view at the start (or, backwards, the end) of the recording. Without
  // `playAtOnce` it waits paused; with `leaveWhenFinished` it returns to live view by itself
  // when it reaches the other end, else it stays there paused.
  void Play(int speedStep, bool playAtOnce, bool backwards, bool leaveWhenFinished);
  void Leave();  // back to live view

  // The replay view's controls.
  void TogglePause();
  void Slower();
  void Faster();
  void ToggleBackwards();
  void SetSpeedStep(int speedStep);
  void Scrub(double seconds);  // moves the playhead there (clamped to the recording)

  bool isRecording() const { return recording_; }
  ReplayViewMode mode() const { return mode_; }
  bool isPaused() const { return paused_; }
  bool isBackwards() const { return backwards_; }
  int speedStep() const { return speedStep_; }
  double playhead() const { return playhead_; }
  const ReplayRecording& recording() const { return data_; }
  void SetRecording(ReplayRecording recording);
  // The copy shown for track `index` in replay view, or null.
  GameObject* CopyOf(int index) const;

  // The replay view's controls while they are on screen, or null.
  GameObject* controls() const { return controls_.get(); }

  // Called once each time the replay view returns to live view.
  std::function<void()> onLiveView;

 private:
  struct Live {
    Ref<ReplayObject> marker;
    int track = -1;
  };
  void Sample();
  int TrackFor(ReplayObject& marker);
  void BuildCopies();
  void ShowCopies();
  void HideLive(bool hide);
  void BuildControls();
  void RefreshControls();
  void ChaseFollowedCopy();

  ReplayRecording data_;
  std::vector<Live> live_;
  bool recording_ = false;
  double sinceSample_ = 0;
  ReplayViewMode mode_ = ReplayViewMode::Live;
  bool paused_ = false;
  bool backwards_ = false;
  bool leaveWhenFinished_ = true;
  int speedStep_ = 0;
  double playhead_ = 0;
  Ref<GameObject> copies_;
  std::vector<Ref<GameObject>> copyOf_;
  std::vector<Ref<MeshRenderer>> hidden_;
  Ref<GameObject> camera_;
  Ref<GameObject> controls_;
  Ref<Slider> scrub_;
  Ref<Text> speedLabel_;
  bool settingScrub_ = false;
  bool chaseStarted_ = false;
};
