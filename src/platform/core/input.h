#pragma once
// Keys, axes and the pointer. Back ends (the window's event loop, or the automation driver's
// scripted input) write the state; scripts read it. GetKeyDown/Up answer for the frame in which
// the key changed.
#include <string>

#include "platform/core/math.h"

class Input {
 public:
  // Key names: "A".."Z", "0".."9", "Space", "Escape", "Return", "LeftShift", "UpArrow",
  // "DownArrow", "LeftArrow", "RightArrow", "Tab", "Backspace", ...
  static bool GetKey(const std::string& key);
  static bool GetKeyDown(const std::string& key);
  // The key's press of this frame has been answered: GetKeyDown is false for it from here on
  // in this frame (the back key answers one page, the topmost).
  static void UseKeyDown(const std::string& key);
  static bool GetKeyUp(const std::string& key);
  // "Horizontal" and "Vertical" in [-1, 1]: a scripted value if one is set, else from the keys
  // (arrows / WASD).
  static float GetAxis(const std::string& name);
  static Vector2 mousePosition();
  static bool GetMouseButton(int button);

  // Back end side.
  static void SetKey(const std::string& key, bool down);
  static void SetAxis(const std::string& name, float value);  // scripted axis value
  static void ClearAxis(const std::string& name);
  static void SetMousePosition(const Vector2& p);
  static void SetMouseButton(int button, bool down);
  static void BeginFrame();  // turns this frame's key changes into "down"/"up" for one frame
  static void Reset();
};
