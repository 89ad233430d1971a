#pragma once
// A kept replay played on its own (jexaro --replay FILE): the scenery of the run's ramp, the
// recorded objects' copies with the replay camera and controls. The game quits when the replay
// has played to its end or the player leaves it.
#include "platform/replay/replay_recording.h"

class Scene;

// The recording the next "ReplayViewer" scene plays; a clip goes without the player's controls.
void SetViewerReplay(ReplayRecording recording, bool showControls = true);
void BuildReplayViewerScene(Scene& scene);
