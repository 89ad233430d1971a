#pragma once
// How the game's window is shown, kept in the preference store: in a window or full screen (at
// the desktop's resolution), and the window's size and place on the desktop. The window reads
// them when it opens and follows a changed choice at its next frame; F11 and Alt+Enter switch
// the choice from any screen, the settings page sets it.
#include <string>

class DisplaySettings {
 public:
  static constexpr const char* kModeKey = "DisplayMode";  // 0 in a window, 1 full screen
  static constexpr const char* kWidthKey = "WindowWidth";
  static constexpr const char* kHeightKey = "WindowHeight";
  static constexpr const char* kXKey = "WindowX";
  static constexpr const char* kYKey = "WindowY";

  // The stored choice; a value other than 0 or 1 is a window (logged once per reading).
  static bool FullScreen();
  static void SetFullScreen(bool on);
  static void ToggleFullScreen();
  // Counts the changes of the choice, so the window sees one it has not followed yet.
  static int changes();

  struct Place {
    bool known = false;  // a window size and place were stored and are sound
    int x = 0, y = 0, width = 0, height = 0;
  };
  // The window's last size and place; not known while nothing sound is stored.
  static Place StoredPlace();
  static void StorePlace(int x, int y, int width, int height);

 private:
  static inline int changes_ = 0;
};
