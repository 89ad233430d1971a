#pragma once
// Keys, axes and the pointer. Back ends (the window's event loop, or the automation driver's
// scripted input) write the state; scripts read it. GetKeyDown/Up answer for the frame in which
// the key changed.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/math.h"

// One thing the player does, and the keys and pad buttons that do it. The input code reads this
// table and the help page shows it, so the two always agree. Pad buttons are key names too
// ("PadA", "PadY", "PadStart"), written by the window's game controller back end or the driver.
struct InputAction {
  std::string name;                 // "View"
  std::vector<std::string> keys;    // {"C"}
  std::vector<std::string> pad;     // {"PadY"}
  std::string what;                 // "VIEW": what the help page calls it
};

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
  // The actions the player has, in the order the help page lists them.
  static const std::vector<InputAction>& Actions();
  static const InputAction* FindAction(const std::string& name);
  // A key or pad control as the help page names it ("UpArrow" is "Up", "PadRightTrigger" "RT"),
  // and a list of them ("Up / W"; "-" for none).
  static std::string DisplayName(const std::string& key);
  static std::string DisplayNames(const std::vector<std::string>& keys);
  // Whether a key or pad button of the action went down in this frame.
  static bool GetActionDown(const std::string& name);
  // "Horizontal" and "Vertical" in [-1, 1]: a scripted value if one is set, else from the keys
  // (arrows / WASD) and a pad: its left stick steers and walks, its right trigger drives and its
  // left trigger brakes.
  static float GetAxis(const std::string& name);
  static Vector2 mousePosition();
  static bool GetMouseButton(int button);

  // Back end side.
  static void SetKey(const std::string& key, bool down);
  static void SetAxis(const std::string& name, float value);  // scripted axis value
  static void ClearAxis(const std::string& name);
  static void SetMousePosition(const Vector2& p);
  static void SetMouseButton(int button, bool down);
  // A game controller. Buttons are keys ("PadA", "PadB", "PadX", "PadY", "PadStart", "PadBack",
  // "PadLeftShoulder", "PadRightShoulder", "PadUp", "PadDown", "PadLeft", "PadRight"); B is also
  // the back key (Escape). Axes "PadLeftX", "PadLeftY" (-1 to 1, y down) and "PadLeftTrigger",
  // "PadRightTrigger" (0 to 1); a small dead zone round the stick's middle reads as 0.
  static void SetPadAxis(const std::string& name, float value);
  static float GetPadAxis(const std::string& name);
  static void SetPadConnected(bool connected);
  static bool padConnected();
  // Counts pads plugged in and pulled out, so a run sees a change it has not answered yet.
  static int padChanges();
  // A rumble of `strength` (0 to 1) for `milliseconds`, where the pad in use has one.
  static void Rumble(float strength, int milliseconds);
  static inline std::function<void(float strength, int milliseconds)> rumbler;  // the window's pad
  static float lastRumble();  // strength of the latest rumble asked for (0 when none yet)
  static void BeginFrame();  // turns this frame's key changes into "down"/"up" for one frame
  static void Reset();
};
