#pragma once
// The drawing back end in use: the window's OpenGL renderer, or, headless, the null renderer,
// which draws nothing and captures the screen as a plain picture of the camera's background.
#include <string>

class Renderer {
 public:
  virtual ~Renderer() = default;
  // Saves the next finished frame to `path` (PNG, or JPEG for .jpg/.jpeg).
  virtual void CaptureScreenshot(const std::string& path) = 0;
  virtual bool isNull() const { return false; }

  static Renderer& Current();
  static void SetCurrent(Renderer* renderer);  // null: back to the null renderer
};

class ScreenCapture {
 public:
  static void CaptureScreenshot(const std::string& path) { Renderer::Current().CaptureScreenshot(path); }
};
