#pragma once
// The windowed game: opens the window, lets `start` load the first scene, and runs frames in
// real time (a shown window at most at the display's refresh rate, 60 a second where it does
// not say) until the game quits, the window closes or `stop` is set. With `frames` >= 0 it
// runs exactly that many frames at the engine's fixed frame time (repeatable pictures) and,
// with `screenshot`, saves the last one as a PNG. Without a display it says so in one line
// and answers exit status 3.
#include <atomic>
#include <functional>
#include <string>

struct Pixels;

struct WindowRun {
  int width = 1280;
  int height = 720;
  int frames = -1;
  std::string screenshot;
  const std::atomic<bool>* stop = nullptr;
  bool hidden = false;  // off-screen: the window is never shown
  // What the one line says to do where there is no display.
  std::string withoutDisplay = "run it with --headless, or under a virtual display: xvfb-run -a jexaro";
  // Called with every frame kept (see keepFrame) once it is drawn and read back, rows from the
  // bottom as OpenGL keeps them: a frame late, since a frame is read while the next is drawn, and
  // the last ones after the run has ended. It may take the pixels and leave another buffer in
  // their place (one buffer serves every frame). Answering false stops the run. A run with it
  // draws off the window and never presents a frame.
  std::function<bool(Pixels&)> onFrame;
  // Asked right after each frame is drawn, while the scene is as that frame shows it: whether
  // onFrame is to get it. Unset: every frame.
  std::function<bool()> keepFrame;
};

int RunInWindow(const WindowRun& run, const std::function<void()>& start);
