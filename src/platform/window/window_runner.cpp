#include "platform/window/window_runner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include <SDL.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/native/native_functionalities.h"
#include "platform/window/game_window.h"

namespace {

// Gives onFrame the oldest frame read back; false when it cannot be read or onFrame says stop.
bool HandOn(GameWindow& window, const WindowRun& run, Pixels& frame) {
  if (!window.TakeRead(frame)) {
    Log::Error("A drawn frame couldn't be read back");
    return false;
  }
  return run.onFrame(frame);
}

}  // namespace

int RunInWindow(const WindowRun& run, const std::function<void()>& start) {
  GameWindow window;
  WindowSettings settings;
  settings.width = run.width;
  settings.height = run.height;
  settings.vsync = run.frames < 0 && !run.hidden;
  settings.hidden = run.hidden;
  settings.audio = !run.hidden;
  // A played window comes back as the player left it; a counted run (a picture, a test) keeps
  // the size it was given but follows the display choice.
  settings.keepDisplay = !run.hidden;
  settings.keepPlace = run.frames < 0 && !run.hidden;
  std::string error;
  if (!window.Open(settings, error)) {
    std::fprintf(stderr, "jexaro: %s; %s\n", error.c_str(), run.withoutDisplay.c_str());
    return 3;
  }
  Engine& engine = Engine::Get();
  // A player's window opens web links in the desktop's browser; picture and hidden runs don't.
  if (run.frames < 0 && !run.hidden)
    NativeFunctionalities::browser = [](const std::string& url) {
      if (SDL_OpenURL(url.c_str()) != 0) Log::Warning("Could not open " + url + ": " + SDL_GetError());
    };
  start();
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  // A played run keeps to the display's rate. Vsync does that where the display has it; where it
  // has not (a virtual display), frames would otherwise come as fast as the processor can draw.
  // Off-screen runs (clips) and counted runs go as fast as they can.
  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / window.RefreshRate()));
  auto nextFrame = last;
  const auto opened = last;
  int n = 0;
  Pixels frame;
  bool handing = true;  // onFrame takes frames, and every one so far could be read
  for (; !engine.quitRequested() && !(run.stop && *run.stop); ++n) {
    if (run.frames >= 0 && n >= run.frames) break;
    window.PumpEvents();
    if (engine.quitRequested()) break;
    auto now = Clock::now();
    // A stall (a long scene load, a dragged window) counts as a tenth of a second at most.
    double dt = run.frames >= 0 || run.hidden ? engine.frameTime : std::clamp(std::chrono::duration<double>(now - last).count(), 0.0, 0.1);
    last = now;
    if (run.frames >= 0 && n == run.frames - 1 && !run.screenshot.empty()) window.renderer().CaptureScreenshot(run.screenshot);
    // A frame that is read back is drawn off the window and read while the next one is drawn;
    // the one before it, read by now, is handed on.
    if (run.onFrame && !window.DrawForRead()) {
      Log::Error("No framebuffer to draw the frames to read back into");
      break;
    }
    engine.Frame(dt);
    if (run.onFrame && (!run.keepFrame || run.keepFrame()) && !window.StartRead()) break;
    if (run.onFrame && window.readsPending() > 1 && !(handing = HandOn(window, run, frame))) break;
    // Frames read back are drawn off the window: they go to onFrame alone.
    if (!run.onFrame) window.Present();
    if (run.frames < 0 && !run.hidden) {
      nextFrame += period;
      auto after = Clock::now();
      if (nextFrame < after - period) nextFrame = after;  // fell behind: start counting again
      std::this_thread::sleep_until(nextFrame);
    }
  }
  // The frames still being copied when the run ended.
  while (run.onFrame && handing && window.readsPending() > 0) handing = HandOn(window, run, frame);
  NativeFunctionalities::browser = nullptr;
  char summary[96];
  std::snprintf(summary, sizeof summary, "Window run: %d frames in %.1f s", n,
                std::chrono::duration<double>(Clock::now() - opened).count());
  Log::Info(summary);
  window.Close();
  return engine.quitCode();
}
