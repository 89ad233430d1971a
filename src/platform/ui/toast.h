#pragma once
// Short messages shown to the player. Every toast is logged and kept in order so tests and the
// automation driver can read what the player saw; the window draws the newest for a moment.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class Toast {
 public:
  static void Show(const std::string& text);
  static std::vector<std::string> Since(std::size_t since);
  static std::size_t Count();
  static void Clear();
  // The newest toast while it is on screen (for `seconds` of real time after it was shown).
  static std::optional<std::string> Current(double seconds = 2.5);
};
