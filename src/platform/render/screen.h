#pragma once
// The size of the screen the game draws to, in pixels. The window keeps it up to date; headless
// runs keep the default, so layouts and pointer positions mean the same in both.
class Screen {
 public:
  static inline int width = 1280;
  static inline int height = 720;
};
