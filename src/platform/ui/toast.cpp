/*
 * Keeps a process-wide list of messages behind one mutex, so callers on several threads can add
 * and read; readers get copies.
 */
#include "platform/ui/toast.h"

#include <chrono>
#include <mutex>

#include "platform/core/log.h"

namespace {
std::mutex mu;
std::chrono::steady_clock::time_point lastShown;
std::vector<std::string>& Shown() {
  static std::vector<std::string> shown;
  return shown;
}
}  // namespace

void Toast::Show(const std::string& text) {
  {
    // The inner block releases the mutex before logging.
    std::lock_guard<std::mutex> lock(mu);
    Shown().push_back(text);
    lastShown = std::chrono::steady_clock::now();
  }
  Log::Info("Toast: " + text);
}

std::vector<std::string> Toast::Since(std::size_t since) {
  std::lock_guard<std::mutex> lock(mu);
  auto& s = Shown();
  // A position past the end, as after Clear, gives an empty list instead of an invalid range.
  if (since >= s.size()) return {};
  return {s.begin() + static_cast<long>(since), s.end()};
}

std::size_t Toast::Count() {
  std::lock_guard<std::mutex> lock(mu);
  return Shown().size();
}

void Toast::Clear() {
  std::lock_guard<std::mutex> lock(mu);
  Shown().clear();
}

std::optional<std::string> Toast::Current(double seconds) {
  std::lock_guard<std::mutex> lock(mu);
  // Emptiness is tested first because back() needs an element.
  if (Shown().empty() || std::chrono::steady_clock::now() - lastShown > std::chrono::duration<double>(seconds)) return std::nullopt;
  return Shown().back();
}
