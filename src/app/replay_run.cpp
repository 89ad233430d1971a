#include "app/replay_run.h"

#include <cstdio>
#include <string>

#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/render/image_file.h"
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

  WindowRun run;
  run.width = o.windowWidth;
  run.height = o.windowHeight;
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
    run.onFrame = [&](const Pixels& frame) {
      // Only the frames of the replay itself: not the scene's first frame before it starts.
      if (!ReplayManager::inst || ReplayManager::inst->mode() != ReplayViewMode::Replay) return true;
      if (!opened && !(opened = clip.Open(o.video, frame.width, frame.height, o.fps, error))) {
        failed = true;
        return false;
      }
      if (!clip.AddFrame(frame, error)) failed = true;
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
