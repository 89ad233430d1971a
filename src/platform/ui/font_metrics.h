#pragma once
// The widths of texts in the interface's own fonts, without a window: the skin's body and
// display fonts read into an atlas of their own, as the painter reads them. Lets a headless run
// tell whether a caption fits its box.
#include <string_view>

class FontMetrics {
 public:
  // Whether the skin's fonts could be read (false: widths come from a rough estimate).
  static bool Loaded();
  static float Width(std::string_view text, float size, bool display);
};
