#pragma once
// How a caption is set in its box: broken into lines between words only (never inside a word),
// at its own size when that fits, else at the largest smaller size down to `minScale` of it
// that does. A caption that still does not fit at the smallest size is drawn at that size and
// reported as not fitting, so a screen walk can name it.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct FittedText {
  float size = 0;                  // the size the lines are set at
  std::vector<std::string> lines;
  std::vector<float> widths;       // of each line, at `size`
  bool fits = true;                // every line within the width, all lines within the height
};

class TextFit {
 public:
  // The width of a run of text at a size (the font's advance).
  using Measure = std::function<float(std::string_view text, float size)>;
  static constexpr float kMinScale = 0.5f;

  // `wrap` false keeps the caption's own line breaks only. Lines are `size` apart.
  static FittedText Fit(const std::string& text, float width, float height, float size, const Measure& measure,
                        bool wrap = true, float minScale = kMinScale);
};
