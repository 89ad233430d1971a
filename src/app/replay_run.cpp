#include "app/replay_run.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/render/image_file.h"
#include "platform/render/quality_settings.h"
#include "platform/replay/replay_file.h"
#include "platform/replay/replay_manager.h"
#include "platform/replay/video_encoder.h"
#include "platform/window/window_runner.h"
#include "scenes/replay_viewer_scene.h"

int RunReplay(const Options& o, const std::atomic<bool>* stop) {
  ReplayRecording recording;
  std::string error;
  if (!ReplayFile::Load(o.replay, recording, error)) {
    Log::Error("Replay refused: " + error);
    std::fprintf(stderr, "jexaro: cannot play the replay: %s\n", error.c_str());
    return 2;
  }
  SetViewerReplay(std::move(recording), o.video.empty());
  if (o.quality >= 0) QualitySettings::SetQualityLevel(o.quality);

  WindowRun run;
  run.width = o.windowWidth;
  run.height = o.windowHeight;
  // A quality that draws the world smaller than the window and stretches it: the clip's window is
  // that smaller size, drawn whole, and the encoder stretches each frame on its own thread.
  if (QualityProfile q = QualitySettings::Current(); !o.video.empty() && q.renderScale < 1) {
    run.width = std::max(64, int(std::lround(o.windowWidth * q.renderScale)));
    run.height = std::max(64, int(std::lround(o.windowHeight * q.renderScale)));
    q.renderScale = 1;
    QualitySettings::Override(q);
  }
  run.frames = o.frames;
  run.screenshot = o.screenshot;
  run.hidden = o.headless || !o.video.empty();
  run.stop = stop;
  // Even off-screen a replay is drawn, which takes a display.
  if (o.headless || !o.video.empty())
    run.withoutDisplay = "a replay is drawn even when it is not shown; run it under a virtual display: xvfb-run -a jexaro";

  VideoEncoder clip;
  bool opened = false, failed = false;
  if (!o.video.empty()) {
    // Only the frames of the replay itself: not the scene's first frame before it starts.
    run.keepFrame = [] { return ReplayManager::inst && ReplayManager::inst->mode() == ReplayViewMode::Replay; };
    run.onFrame = [&](Pixels& frame) {
      if (!opened && !(opened = clip.Open(o.video, o.windowWidth, o.windowHeight, o.fps, error, frame.width, frame.height))) {
        failed = true;
        return false;
      }
      // The encoder takes the frame and turns it upright on its own thread.
      if (!clip.AddFrame(frame, true, error)) failed = true;
      return !failed;
    };
  }
  int code = RunInWindow(run, [] { SceneManager::LoadScene("ReplayViewer"); });
  if (stop && *stop) Log::Info("Stopped by a signal");
  if (o.video.empty()) return code;
  if (opened && !clip.Close(error)) failed = true;
  if (failed || !opened) {
    if (!opened && !failed) error = "the replay showed no frame";
    std::fprintf(stderr, "jexaro: the clip was not written: %s\n", error.c_str());
    return code != 0 ? code : 4;
  }
  Log::Info("Clip written: " + o.video + " (" + std::to_string(clip.framesWritten()) + " frames at " +
            std::to_string(o.fps) + " fps)");
  return code;
}
