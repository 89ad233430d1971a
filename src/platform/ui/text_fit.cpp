/*
 * Sets a caption by trial: Fit lays out the whole text at one size, checks it against the box and
 * tries again smaller until it fits or reaches the smallest size. SetAt splits the text at line
 * breaks and Break wraps each piece, adding a line and its width together so the two lists stay in
 * step.
 */
#include "platform/ui/text_fit.h"

#include <algorithm>

namespace {

// Greedy breaking at spaces; a word wider than the box stands on a line of its own.
void Break(std::string_view paragraph, float width, float size, const TextFit::Measure& measure, bool wrap,
           FittedText& out) {
  if (!wrap) {
    out.lines.emplace_back(paragraph);
    out.widths.push_back(measure(paragraph, size));
    return;
  }
  std::string line;
  std::size_t at = 0;
  auto flush = [&] {
    out.widths.push_back(measure(line, size));
    out.lines.push_back(line);
    line.clear();
  };
  bool any = false;
  while (at <= paragraph.size()) {
    std::size_t space = paragraph.find(' ', at);
    if (space == std::string_view::npos) space = paragraph.size();
    std::string_view word = paragraph.substr(at, space - at);
    at = space + 1;
    // Repeated, leading and trailing spaces give empty words, which are dropped.
    if (word.empty()) continue;
    std::string joined = line.empty() ? std::string(word) : line + " " + std::string(word);
    // Measures the whole joined line, spaces included. At 10 units a character and a width of 50,
    // "a bb ccc" keeps "a bb" (40) and moves "ccc" down, as all three would take 80.
    if (!line.empty() && measure(joined, size) > width) {
      flush();
      line = std::string(word);
    } else {
      line = std::move(joined);
    }
    any = true;
  }
  if (any || out.lines.empty()) flush();
}

FittedText SetAt(const std::string& text, float width, float size, const TextFit::Measure& measure, bool wrap) {
  FittedText out;
  out.size = size;
  std::size_t start = 0;
  while (true) {
    std::size_t nl = text.find('\n', start);
    std::string_view paragraph(text.data() + start, (nl == std::string::npos ? text.size() : nl) - start);
    Break(paragraph, width, size, measure, wrap, out);
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return out;
}

}  // namespace

FittedText TextFit::Fit(const std::string& text, float width, float height, float size, const Measure& measure,
                        bool wrap, float minScale) {
  // The clamp keeps the floor between a twentieth of the size and the size itself.
  const float smallest = size * std::clamp(minScale, 0.05f, 1.0f);
  // A little slack: a caption exactly as wide as its box fits.
  const float slack = 0.5f;
  FittedText fitted;
  // Each try is 6% smaller, and the max makes the last one land exactly on the smallest size,
  // which ends the loop.
  for (float s = size;; s = std::max(smallest, s * 0.94f)) {
    fitted = SetAt(text, width, s, measure, wrap);
    float widest = fitted.widths.empty() ? 0 : *std::max_element(fitted.widths.begin(), fitted.widths.end());
    // Two lines at size 16 need 32, too much for a height of 30; the next try, 15.04, needs 30.08
    // and passes within the slack.
    fitted.fits = widest <= width + slack && s * fitted.lines.size() <= height + slack;
    if (fitted.fits || s <= smallest) return fitted;
  }
}
