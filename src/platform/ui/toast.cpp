#include "platform/ui/toast.h"

#include <mutex>

#include "platform/core/log.h"

namespace {
std::mutex mu;
std::vector<std::string>& Shown() {
  static std::vector<std::string> shown;
  return shown;
}
}  // namespace

void Toast::Show(const std::string& text) {
  {
    std::lock_guard<std::mutex> lock(mu);
    Shown().push_back(text);
  }
  Log::Info("Toast: " + text);
}

std::vector<std::string> Toast::Since(std::size_t since) {
  std::lock_guard<std::mutex> lock(mu);
  auto& s = Shown();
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
