#pragma once
// The game's layer over the replay recorder: recording starts with the drive and stops when
// the run ends (the level-clear popup or the level-failed page opens), and the level-complete
// page's "Replay" button runs a short hand-over to the playback: a loading page for one
// second, then the run plays once, forwards at normal speed. When it has played, the
// level-complete page comes back. Every finished run is kept as a file (see RunReplays).
//
// Pages are shown and hidden by their local scale: (1, 1, 1) shows, (0, 0, 0) hides.
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

class GameObject;

class showReplay : public Component {
 public:
  static inline Ref<showReplay> obj;

  Ref<GameObject> loadingPage;
  Ref<GameObject> LCPage;
  // The pages that mark the end of the run: a clear and a fall.
  Ref<GameObject> clearedPage;
  Ref<GameObject> failedPage;

  void Start() override;
  void Update() override;
  void LateUpdate() override;

  void StartRecording();
  void StopRecording();
  void ShowReplay();

  bool isHandingOver() const { return handingOver_; }

 private:
  Routine ReplayWithDelay();
  void EndRun(bool cleared);

  int ramp_ = 0;
  bool handingOver_ = false;
  bool replaying_ = false;
};
